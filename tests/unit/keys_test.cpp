// The game window's procedure: keys in each screen and the screen-state machine.
#include "fixtures.h"
#include "global.h"
#include "main.h"
#include "menu.h"
#include "modules.h"
#include "objects.h"
#include "services.h"
#include "player.h"
#include "world.h"

namespace {
// Starts every test on the intro screen, from which toMenu and play reach the other screens by key
// presses, as a player would. Tests then set globals such as menuSelection directly, press keys,
// and read the screen flags and the recorded sounds.
class KeysTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    initHeadless();
  }
  // Works from the intro only: in the menu the same Enter would choose the highlighted line.
  void toMenu() { key(keyEnter); }
  // Relies on the highlight standing on "play" and on the current level being open and not yet
  // passed. The sounds made on the way are dropped, so a test counts only its own. A failed ASSERT
  // here leaves only this helper, and the calling test runs on.
  void play() {
    toMenu();
    key(keyEnter);  // item 3, "play"
    ASSERT_TRUE(gameInProgress);
    ASSERT_FALSE(menuActive);
    log.sounds.clear();
  }
  // Fetched anew on each call, since a reference into the vector dies when the segments are
  // reallocated.
  RSegment& head() { return thePlayer.segments[0]; }
};
}  // namespace

TEST_F(KeysTest, OnlyEscapeEnterAndSpaceLeaveTheIntro) {
  for (uint32_t k : {keyW, keyP, keyC, keyLeft, keyA, keyZ}) {
    EXPECT_EQ(windowProc(messageKeyDown, k, 0), 0);
    EXPECT_TRUE(introActive) << k;
  }
  for (uint32_t k : {keyEscape, keyEnter, keySpace}) {
    // The key before has closed the intro, so it is opened again. From the second key on
    // menuActive is still set as well, and the key must act on the intro all the same.
    introActive = true;
    key(k);
    EXPECT_FALSE(introActive);
    EXPECT_TRUE(menuActive);
    EXPECT_FALSE(quitRequested) << "Escape on the intro only opens the menu";
  }
}

TEST_F(KeysTest, TheHighlightMovesAndWraps) {
  toMenu();
  // The menu has eight lines and wraps at both ends. Left, A and W act as Up, while Right, D and S
  // act as Down.
  struct Case {
    int32_t from;
    uint32_t key;
    int32_t to;
  } cases[] = {{1, keyUp, 8}, {8, keyDown, 1}, {3, keyW, 2},     {3, keyA, 2}, {3, keyLeft, 2},
               {3, keyS, 4},  {3, keyD, 4},    {3, keyRight, 4}, {3, keyC, 3}};
  for (const Case& c : cases) {
    menuSelection = c.from;
    log.sounds.clear();
    key(c.key);
    EXPECT_EQ(menuSelection, c.to) << c.from << " key " << c.key;
    // A sound belongs to a move of the highlight; a key that leaves it in place, such as C, is
    // silent.
    EXPECT_EQ(log.sounds.size(), c.to == c.from ? 0u : 1u);
  }
  EXPECT_EQ(currentLevel, 1) << "left and right never change the level";
}

TEST_F(KeysTest, EnterOnTheLevelAndDifficultyLinesCyclesForwards) {
  toMenu();
  menuSelection = menuItemLevel;
  // Starting from level 1, each Enter adds one, and level 5 goes back to 1. Level 5 can thus be
  // selected here; its lock is applied only on "play".
  for (int32_t expected : {2, 3, 4, 5, 1}) {
    key(keyEnter);
    EXPECT_EQ(currentLevel, expected);
  }
  menuSelection = menuItemDifficulty;
  struct Step {
    int32_t difficulty;
    // The factor is looked up per difficulty, not scaled evenly: 1 to 5 give 0.4, 0.7, 1.2, 1.9
    // and 2.8. The first press expects 4, so the difficulty starts at 3.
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
  // A value no difficulty has. C is not a menu command, yet handling it must still set the factor
  // again from difficulty 4.
  difficultyFactor = 0;
  key(keyC);
  EXPECT_FLOAT_EQ(difficultyFactor, 1.9f);
}

TEST_F(KeysTest, EscapeInTheMenuQuitsButInPlayOpensTheMenu) {
  play();
  key(keyEscape);
  EXPECT_TRUE(menuActive);
  // The level is only suspended behind the menu, which is what lets "continue" go back to it.
  EXPECT_TRUE(gameInProgress);
  EXPECT_FALSE(quitRequested);
  key(keyEscape);
  EXPECT_TRUE(quitRequested);
}

TEST_F(KeysTest, MenuItemsDoWhatTheySay) {
  toMenu();
  // The items run in turn on one open menu, so none before the last may start a level or quit.
  menuSelection = menuItemContinue;
  key(keyEnter);
  EXPECT_TRUE(menuActive) << "continue without a level in progress does nothing";
  menuSelection = menuItemHelp;
  key(keyEnter);
  menuSelection = menuItemHomepage;
  key(keyEnter);
  EXPECT_EQ(log.shellRequests, (std::vector<std::string>{"help.html", homePageAddress}));
  // Progress and lives are moved off their starting values first, otherwise the reset would have
  // nothing to show.
  levelPassed[2] = true;
  levelsPassed = 1;
  thePlayer.lives = 1;
  menuSelection = menuItemReset;
  key(keyEnter);
  EXPECT_FALSE(levelPassed[2]);
  EXPECT_EQ(levelsPassed, 0);
  EXPECT_EQ(thePlayer.lives, 3);
  menuSelection = menuItemExit;
  key(keyEnter);
  EXPECT_TRUE(quitRequested);
}

TEST_F(KeysTest, PlayOnAPassedLevelOnlyClicks) {
  toMenu();
  // levelPassed is indexed by the level number, counted from 1, so this marks the level "play"
  // would start.
  levelPassed[1] = true;
  log.sounds.clear();
  key(keyEnter);
  EXPECT_TRUE(menuActive);
  EXPECT_FALSE(gameInProgress);
  EXPECT_EQ(log.sounds, std::vector<std::string>{"menu_click"});
}

TEST_F(KeysTest, ContinueReturnsToTheRunningLevel) {
  play();
  // A marker: a fresh start would set the count back to 0.
  thePlayer.targetsCollected = 4;
  key(keyEscape);
  menuSelection = menuItemContinue;
  key(keyEnter);
  EXPECT_FALSE(menuActive);
  EXPECT_EQ(thePlayer.targetsCollected, 4);
}

TEST_F(KeysTest, TurnsGoOntoTheOtherAxisOncePer200Ms) {
  play();
  // turnTime holds the milliseconds since the last turn. Exactly 200 is enough, and a turn that is
  // taken sets it back to 0.
  thePlayer.turnTime = 200;
  key(keyLeft);
  EXPECT_EQ(head().direction, 1);
  EXPECT_FLOAT_EQ(head().yaw, 0);
  EXPECT_FLOAT_EQ(thePlayer.turnTime, 0);
  EXPECT_EQ(log.sounds, std::vector<std::string>{"change_side"});
  thePlayer.turnTime = 150;
  key(keyUp);
  EXPECT_EQ(head().direction, 1) << "150 ms after the last turn";
  // Long enough for a turn, so only the axis rule can refuse Right while the snake heads left.
  thePlayer.turnTime = 300;
  key(keyRight);
  EXPECT_EQ(head().direction, 1) << "no reversing";
  key(keyA);
  EXPECT_EQ(log.sounds.size(), 1u) << "a key for the current axis plays nothing";
  // turnTime is not set again here: the refused Right and A left it at 300, so this turn is still
  // allowed. Only a turn that is taken uses up the wait.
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
  // Set by hand, as no frames run here to let the time pass.
  thePlayer.turnTime = 500;
  key(keyLeft);
  EXPECT_EQ(head().direction, 1) << "a turn while paused is taken at once";
}

// Starting a level does not clear the pause flag: P pressed in level 1 still holds when level 2
// begins.
TEST_F(KeysTest, PausingThenPlayingFromTheMenuStartsPaused) {
  play();
  key(keyP);
  key(keyEscape);
  menuSelection = menuItemLevel;
  key(keyEnter);  // level 2
  menuSelection = menuItemPlay;
  key(keyEnter);
  EXPECT_TRUE(gameInProgress);
  EXPECT_FALSE(menuActive);
  EXPECT_TRUE(paused);
  EXPECT_EQ(currentLevel, 2);
}

// C clears the field, bonuses and target alike, and a new target follows at once as at a level start: one
// live target on a free cell away from the snake, which the arrow points to and which counts when reached.
TEST_F(KeysTest, TheClearKeyLeavesANewLiveTarget) {
  const struct Case {
    const char* what;
    int bonuses;
    bool paused;
  } cases[] = {{"the target alone", 0, false}, {"with bonuses about", 3, false}, {"while paused", 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from scratch, so no objects or pause are carried over from the case before.
    resetGlobals();
    initHeadless();
    play();
    for (int n = 0; n < c.bonuses; ++n) spawnRandomObject(static_cast<uint16_t>(1 + n % 4));
    paused = c.paused;
    log.sounds.clear();
    key(keyC);
    EXPECT_EQ(log.sounds, std::vector<std::string>{"progress"});
    int live = 0;
    const TObject* target = nullptr;
    // Slots count from 1 up to objectCount, and a slot may be dead, so objectAlive is checked
    // before its object is used.
    for (int32_t slot = 1; slot <= objectCount; ++slot)
      if (objectAlive[slot]) {
        ++live;
        if (fieldObjects[slot]->isTarget) target = fieldObjects[slot].get();
      }
    EXPECT_EQ(live, 1) << "the bonuses are gone";
    // Must stop the test here, because the lines below read through the pointer.
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(currentTarget.x, target->x);
    EXPECT_EQ(currentTarget.y, target->y);
    EXPECT_EQ(cellKindAt(target->x, target->y), 0) << "on floor where items may lie";
    EXPECT_EQ(thePlayer.targetsCollected, 0);
    EXPECT_TRUE(gameInProgress);
    // Reached, it counts.
    paused = false;
    // The head is put straight on the target's cell, so the check does not depend on steering
    // there past walls.
    head().x = static_cast<float>(target->x);
    head().y = static_cast<float>(target->y);
    updateObjects(10);
    EXPECT_EQ(thePlayer.targetsCollected, 1);
  }
}

// Escape in play leaves "continue" highlighted: Enter or Space goes on with the very same snake, and "play",
// one step up, starts the level afresh.
TEST_F(KeysTest, EscapeLeavesContinueHighlighted) {
  const struct Case {
    const char* what;
    std::vector<uint32_t> keys;
    bool goesOn;
  } cases[] = {{"Enter", {keyEnter}, true},
               {"Space", {keySpace}, true},
               {"Up to play, Enter", {keyUp, keyEnter}, false},
               {"Left to play, Space", {keyLeft, keySpace}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetGlobals();
    initHeadless();
    play();
    // Moves the snake away from its start, and the growth below makes it longer than a fresh one,
    // so a restarted level cannot be mistaken for the old one.
    playFrames(30, 16);
    thePlayer.targetsCollected = 4;
    thePlayer.grow(6);
    // A copy, since the key presses below may change the live segments.
    const std::vector<RSegment> snake = thePlayer.segments;
    const int32_t lives = thePlayer.lives;
    key(keyEscape);
    ASSERT_TRUE(menuActive);
    EXPECT_EQ(menuSelection, menuItemContinue);
    for (uint32_t k : c.keys) key(k);
    EXPECT_FALSE(menuActive);
    EXPECT_TRUE(gameInProgress);
    // Holds on both paths: neither going on nor starting afresh costs a life.
    EXPECT_EQ(thePlayer.lives, lives);
    if (c.goesOn) {
      EXPECT_EQ(thePlayer.targetsCollected, 4);
      // Asserted so that the loop never indexes past the end of the shorter snake.
      ASSERT_EQ(thePlayer.segments.size(), snake.size());
      for (size_t k = 0; k < snake.size(); ++k) {
        EXPECT_EQ(thePlayer.segments[k].x, snake[k].x) << k;
        EXPECT_EQ(thePlayer.segments[k].y, snake[k].y) << k;
        EXPECT_EQ(thePlayer.segments[k].direction, snake[k].direction) << k;
      }
    } else {
      EXPECT_EQ(thePlayer.targetsCollected, 0) << "the level starts afresh";
      EXPECT_EQ(thePlayer.segments.size(), 3u);
    }
  }
}

// "play" on the locked fifth level says why in the menu, and the next key, whichever, takes the notice away;
// once four levels are passed it plays.
TEST_F(KeysTest, PlayOnTheLockedLevelSaysWhy) {
  const struct Case {
    const char* what;
    int32_t passed;
    bool starts;
  } cases[] = {{"none passed", 0, false}, {"three passed", 3, false}, {"four passed", 4, true}};
  for (const Case& c : cases) {
    // A notice can be dismissed only once, so each following key needs its own fresh run up to the
    // refused "play".
    for (uint32_t next : {keyDown, keyC, keyEnter}) {
      SCOPED_TRACE(std::string(c.what) + ", then key " + std::to_string(next));
      resetGlobals();
      initHeadless();
      toMenu();
      for (int32_t level = 1; level <= c.passed; ++level) levelPassed[level] = true;
      levelsPassed = c.passed;
      // The passed levels are set by hand instead of being won, so the fifth level's name is
      // filled in by hand too.
      if (c.passed == 4) levelNames[5] = levelFileNames[5];
      currentLevel = 5;
      log.sounds.clear();
      key(keyEnter);
      EXPECT_EQ(gameInProgress, c.starts);
      EXPECT_EQ(menuActive, !c.starts);
      if (c.starts) {
        EXPECT_TRUE(menuNotice.empty());
        // The level is running now, so the following key would go to the game and not to a notice.
        break;
      }
      EXPECT_EQ(menuNotice, lockedLevelNotice);
      EXPECT_EQ(log.sounds, std::vector<std::string>{"menu_click"});
      key(next);
      // Enter on "play" again says it again; any other key leaves the menu quiet.
      EXPECT_EQ(menuNotice, next == keyEnter ? lockedLevelNotice : "");
      EXPECT_FALSE(gameInProgress);
    }
  }
}

TEST_F(KeysTest, CloseAndEndOfSessionRestoreTheDisplayThenRelease) {
  for (uint32_t message : {messageClose, messageEndSession}) {
    quitRequested = false;
    fullscreenMode = true;
    log = ServiceLog{};
    std::vector<std::string> order;
    // Both services write to one list, which shows their order: the display mode must come back
    // before the GL context is released.
    services.restoreDisplayMode = [&] { order.push_back("restore"); };
    services.releaseGLContext = [&] { order.push_back("release"); };
    play();
    windowProc(message, 0, 0);
    EXPECT_TRUE(quitRequested);
    EXPECT_EQ(order, (std::vector<std::string>{"restore", "release"}));
    // Run by hand so that the second message also starts from the intro, which play needs. It
    // happens inside the loop body because the two lambdas refer to order, which ends with it.
    TearDown();
    SetUp();
  }
}

TEST_F(KeysTest, OtherMessagesAreLeftAlone) {
  EXPECT_EQ(windowProc(messagePaint, 0, 0), 0);
  // Escape going down would close the intro; coming up it must do nothing.
  EXPECT_EQ(windowProc(messageKeyUp, keyEscape, 0), 0);
  EXPECT_TRUE(introActive);
  EXPECT_FALSE(quitRequested);
}

TEST_F(KeysTest, GamepadAAndStartChooseInIntroAndMenuAndStartPausesInPlay) {
  for (uint32_t button : {keyGamepadA, keyGamepadStart}) {
    // The first button has closed the intro, so it is opened again for the second.
    introActive = true;
    key(button);
    EXPECT_FALSE(introActive) << "leaves the intro like Enter";
    EXPECT_TRUE(menuActive);
    EXPECT_FALSE(quitRequested);
  }
  menuSelection = menuItemLevel;
  key(keyGamepadA);
  EXPECT_EQ(currentLevel, 2) << "chooses the highlighted line like Enter";
  // Exactly one sound in the record, so leaving the intro with either button added none.
  EXPECT_EQ(log.sounds, std::vector<std::string>{"menu_click"});
  menuSelection = menuItemPlay;
  // The press above moved the choice on to level 2; this puts it back to level 1.
  currentLevel = 1;
  key(keyGamepadStart);
  ASSERT_TRUE(gameInProgress) << "Start on \"play\" plays";
  ASSERT_FALSE(menuActive);
  log.sounds.clear();

  key(keyGamepadStart);
  EXPECT_TRUE(paused) << "Start in play pauses like P";
  key(keyGamepadStart);
  EXPECT_FALSE(paused);
  // Kept to compare after A, which chooses in the intro and menu but must not steer, pause or open
  // the menu in play.
  const uint16_t direction = head().direction;
  key(keyGamepadA);
  EXPECT_FALSE(paused);
  EXPECT_FALSE(menuActive);
  EXPECT_EQ(head().direction, direction) << "A does nothing in play";
  // The record was cleared once the level had started, so pausing and resuming with Start are
  // silent as well.
  EXPECT_TRUE(log.sounds.empty());
}
