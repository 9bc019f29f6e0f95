// The game window's procedure: keys in each screen and the screen-state machine.
#include "fixtures.h"
#include "global.h"
#include "main.h"
#include "modules.h"
#include "objects.h"
#include "services.h"
#include "player.h"

namespace {
// Each test starts on the intro screen after a headless start-up. The helpers move on by key
// presses, not by setting flags, so a test reaches the menu or a level as a player would.
class KeysTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    initHeadless();
  }
  void toMenu() { key(keyEnter); }
  void play() {
    toMenu();
    key(keyEnter);  // item 3, "play"
    ASSERT_TRUE(gameInProgress);
    ASSERT_FALSE(menuActive);
    // Drops the sounds made on the way here, so that a test counts only its own.
    log.sounds.clear();
  }
  RSegment& head() { return thePlayer.segments[0]; }
};
}  // namespace

TEST_F(KeysTest, OnlyEscapeEnterAndSpaceLeaveTheIntro) {
  for (uint32_t k : {keyW, keyP, keyC, keyLeft, keyA, keyZ}) {
    EXPECT_EQ(windowProc(messageKeyDown, k, 0), 0);
    EXPECT_TRUE(introActive) << k;
  }
  for (uint32_t k : {keyEscape, keyEnter, keySpace}) {
    // Only the intro flag is set again, so from the second key on the menu flag is already true:
    // the intro must take the key first, or Enter would choose a menu item.
    introActive = true;
    key(k);
    EXPECT_FALSE(introActive);
    EXPECT_TRUE(menuActive);
    EXPECT_FALSE(quitRequested) << "Escape on the intro only opens the menu";
  }
}

TEST_F(KeysTest, TheHighlightMovesAndWraps) {
  toMenu();
  // The menu has eight lines and the highlight wraps at both ends. C moves nothing and so makes no
  // sound.
  struct Case {
    int32_t from;
    uint32_t key;
    int32_t to;
  } cases[] = {{1, keyUp, 8}, {8, keyDown, 1}, {3, keyW, 2}, {3, keyA, 2}, {3, keyLeft, 2},
               {3, keyS, 4}, {3, keyD, 4}, {3, keyRight, 4}, {3, keyC, 3}};
  for (const Case& c : cases) {
    menuSelection = c.from;
    log.sounds.clear();
    key(c.key);
    EXPECT_EQ(menuSelection, c.to) << c.from << " key " << c.key;
    EXPECT_EQ(log.sounds.size(), c.to == c.from ? 0u : 1u);
  }
  EXPECT_EQ(currentLevel, 1) << "left and right never change the level";
}

TEST_F(KeysTest, EnterOnTheLevelAndDifficultyLinesCyclesForwards) {
  toMenu();
  menuSelection = 1;
  // The highlight has to stay on its line, as it is set once for all five presses. Level 5 is
  // followed by 1, and the difficulty below starts from 3 and likewise wraps after 5.
  for (int32_t expected : {2, 3, 4, 5, 1}) {
    key(keyEnter);
    EXPECT_EQ(currentLevel, expected);
  }
  menuSelection = 2;
  struct Step {
    int32_t difficulty;
    float factor;
  } steps[] = {{4, 1.9f}, {5, 2.8f}, {1, 0.4f}, {2, 0.7f}, {3, 1.2f}};
  for (const Step& s : steps) {
    key(keySpace);
    EXPECT_EQ(difficulty, s.difficulty);
    EXPECT_FLOAT_EQ(difficultyFactor, s.factor);
  }
}

TEST_F(KeysTest, AnyMenuKeyKeepsTheFactorInStepWithTheDifficulty) {
  toMenu();
  difficulty = 4;
  // A factor that fits none of the five difficulties. C moves nothing in the menu, so the 1.9
  // shows that the factor is set again from the difficulty even on such a key.
  difficultyFactor = 0;
  key(keyC);
  EXPECT_FLOAT_EQ(difficultyFactor, 1.9f);
}

TEST_F(KeysTest, EscapeInTheMenuQuitsButInPlayOpensTheMenu) {
  play();
  key(keyEscape);
  EXPECT_TRUE(menuActive);
  EXPECT_TRUE(gameInProgress);
  EXPECT_FALSE(quitRequested);
  key(keyEscape);
  EXPECT_TRUE(quitRequested);
}

TEST_F(KeysTest, MenuItemsDoWhatTheySay) {
  toMenu();
  menuSelection = 4;
  key(keyEnter);
  EXPECT_TRUE(menuActive) << "continue without a level in progress does nothing";
  menuSelection = 6;
  key(keyEnter);
  menuSelection = 7;
  key(keyEnter);
  EXPECT_EQ(log.shellRequests, (std::vector<std::string>{"help.html", homePageAddress}));
  // Gives item 5 something to reset, so that the values checked after it cannot be mere leftovers
  // from set-up.
  levelPassed[2] = true;
  levelsPassed = 1;
  thePlayer.lives = 1;
  menuSelection = 5;
  key(keyEnter);
  EXPECT_FALSE(levelPassed[2]);
  EXPECT_EQ(levelsPassed, 0);
  EXPECT_EQ(thePlayer.lives, 3);
  menuSelection = 8;
  key(keyEnter);
  EXPECT_TRUE(quitRequested);
}

TEST_F(KeysTest, PlayOnAPassedLevelOnlyClicks) {
  toMenu();
  // Level 1 is the current one, so item 3 would start it but for this flag.
  levelPassed[1] = true;
  log.sounds.clear();
  key(keyEnter);
  EXPECT_TRUE(menuActive);
  EXPECT_FALSE(gameInProgress);
  EXPECT_EQ(log.sounds, std::vector<std::string>{"menu_click"});
}

TEST_F(KeysTest, ContinueReturnsToTheRunningLevel) {
  play();
  thePlayer.targetsCollected = 4;
  key(keyEscape);
  menuSelection = 4;
  key(keyEnter);
  EXPECT_FALSE(menuActive);
  EXPECT_EQ(thePlayer.targetsCollected, 4);
}

// A turn needs two things: a key for the axis the head is not on, and at least 200 ms on the
// timer, which the turn then sets back to 0. Directions 1 to 4 are left, right, up and down, with
// yaws 0, 180, -90 and 90.
TEST_F(KeysTest, TurnsGoOntoTheOtherAxisOncePer200Ms) {
  play();
  thePlayer.turnTime = 200;
  key(keyLeft);
  EXPECT_EQ(head().direction, 1);
  EXPECT_FLOAT_EQ(head().yaw, 0);
  EXPECT_FLOAT_EQ(thePlayer.turnTime, 0);
  EXPECT_EQ(log.sounds, std::vector<std::string>{"change_side"});
  thePlayer.turnTime = 150;
  key(keyUp);
  EXPECT_EQ(head().direction, 1) << "150 ms after the last turn";
  thePlayer.turnTime = 300;
  key(keyRight);
  EXPECT_EQ(head().direction, 1) << "no reversing";
  key(keyA);
  EXPECT_EQ(log.sounds.size(), 1u) << "a key for the current axis plays nothing";
  // The refused keys left the timer at 300, so this turn needs no new wait.
  key(keyS);
  EXPECT_EQ(head().direction, 4);
  EXPECT_FLOAT_EQ(head().yaw, 90);
  thePlayer.turnTime = 300;
  key(keyD);
  EXPECT_EQ(head().direction, 2);
  EXPECT_FLOAT_EQ(head().yaw, 180);
  thePlayer.turnTime = 300;
  key(keyW);
  EXPECT_EQ(head().direction, 3);
  EXPECT_FLOAT_EQ(head().yaw, -90);
}

TEST_F(KeysTest, PauseTogglesOnEveryRepeatAndSteeringStillWorks) {
  play();
  key(keyP);
  EXPECT_TRUE(paused);
  key(keyP);
  EXPECT_FALSE(paused);
  key(keyPause);
  EXPECT_TRUE(paused);
  thePlayer.turnTime = 500;
  key(keyLeft);
  EXPECT_EQ(head().direction, 1) << "a turn while paused is taken at once";
}

TEST_F(KeysTest, PausingThenPlayingFromTheMenuStartsPaused) {
  play();
  key(keyP);
  key(keyEscape);
  menuSelection = 1;
  key(keyEnter);  // level 2
  menuSelection = 3;
  key(keyEnter);
  EXPECT_TRUE(gameInProgress);
  EXPECT_FALSE(menuActive);
  // Neither opening the menu nor starting another level clears the pause.
  EXPECT_TRUE(paused);
  EXPECT_EQ(currentLevel, 2);
}

TEST_F(KeysTest, TheClearKeyTakesTheTargetToo) {
  play();
  EXPECT_GT(objectCount, 0);
  key(keyC);
  EXPECT_EQ(objectCount, 0);
}

TEST_F(KeysTest, CloseAndEndOfSessionRestoreTheDisplayThenRelease) {
  for (uint32_t message : {messageClose, messageEndSession}) {
    quitRequested = false;
    fullscreenMode = true;
    log = ServiceLog{};
    std::vector<std::string> order;
    // Both hooks write to one list, because two separate records could not show which call came
    // first.
    services.restoreDisplayMode = [&] { order.push_back("restore"); };
    services.releaseGLContext = [&] { order.push_back("release"); };
    play();
    windowProc(message, 0, 0);
    EXPECT_TRUE(quitRequested);
    EXPECT_EQ(order, (std::vector<std::string>{"restore", "release"}));
    // Run by hand so that the second message meets a fresh game; the last SetUp is matched by the
    // framework's own TearDown.
    TearDown();
    SetUp();
  }
}

TEST_F(KeysTest, OtherMessagesAreLeftAlone) {
  EXPECT_EQ(windowProc(messagePaint, 0, 0), 0);
  // Escape would leave the intro as a key-down; its release must not.
  EXPECT_EQ(windowProc(messageKeyUp, keyEscape, 0), 0);
  EXPECT_TRUE(introActive);
  EXPECT_FALSE(quitRequested);
}

TEST_F(KeysTest, GamepadAAndStartChooseInIntroAndMenuAndStartPausesInPlay) {
  for (uint32_t button : {keyGamepadA, keyGamepadStart}) {
    introActive = true;
    key(button);
    EXPECT_FALSE(introActive) << "leaves the intro like Enter";
    EXPECT_TRUE(menuActive);
    EXPECT_FALSE(quitRequested);
  }
  menuSelection = 1;
  key(keyGamepadA);
  EXPECT_EQ(currentLevel, 2) << "chooses the highlighted line like Enter";
  // The log was not cleared before, so the single click also shows that leaving the intro made no
  // sound.
  EXPECT_EQ(log.sounds, std::vector<std::string>{"menu_click"});
  menuSelection = 3;
  currentLevel = 1;
  key(keyGamepadStart);
  ASSERT_TRUE(gameInProgress) << "Start on \"play\" plays";
  ASSERT_FALSE(menuActive);
  log.sounds.clear();

  key(keyGamepadStart);
  EXPECT_TRUE(paused) << "Start in play pauses like P";
  key(keyGamepadStart);
  EXPECT_FALSE(paused);
  const uint16_t direction = head().direction;
  key(keyGamepadA);
  EXPECT_FALSE(paused);
  EXPECT_FALSE(menuActive);
  EXPECT_EQ(head().direction, direction) << "A does nothing in play";
  // This covers the two Start presses as well: pausing and resuming are silent.
  EXPECT_TRUE(log.sounds.empty());
}
