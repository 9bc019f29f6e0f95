// The course of a game: level start and its guards, the end of a level, progress and the play frame.
#include "modules.h"

#include <unistd.h>

#include <cstdio>

#include "fixtures.h"
#include "global.h"
#include "main.h"
#include "objects.h"
#include "player.h"
#include "splash.h"
#include "world.h"

namespace {
// Gives each test a headless game that is past the intro but has no level running; a test starts
// one itself or sets the globals that endLevel works from.
class ModulesTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    initHeadless();
    // Random bonuses are held back while the intro shows, so it has to be off before play is
    // tested.
    introActive = false;
  }
};
}  // namespace

TEST_F(ModulesTest, StartLevelPreparesTheSnakeAndTheField) {
  // Odd values are put in first so that the checks below prove that startLevel sets both fields.
  thePlayer.score = 77;
  thePlayer.speed = 1;
  startLevel();
  ASSERT_TRUE(gameInProgress);
  EXPECT_FALSE(menuActive);
  const RSegment& head = thePlayer.segments[0];
  EXPECT_EQ(head.direction, 3);
  EXPECT_FLOAT_EQ(head.yaw, -90);
  EXPECT_EQ(thePlayer.segments.size(), 3u);
  EXPECT_FLOAT_EQ(thePlayer.score, 0);
  EXPECT_FLOAT_EQ(thePlayer.speed, 0.002f);
  EXPECT_EQ(objectCount, 1);
  // Object slots count from 1, so the single object of a fresh level, its target, sits in slot 1.
  EXPECT_TRUE(fieldObjects[1]->isTarget);
  EXPECT_EQ(log.sounds, std::vector<std::string>{"progress"});
  EXPECT_EQ(thePlayer.lives, 3) << "lives are untouched";
}

TEST_F(ModulesTest, StartLevelRefusesSilently) {
  struct Case {
    const char* name;
    int32_t level;
    bool passed;
    int32_t levelsPassed;
  } cases[] = {
      {"passed level", 2, true, 1},
      {"fifth level locked with three passed", 5, false, 3},
  };
  for (const Case& c : cases) {
    // Running the fixture down and up again gives each case untouched globals and an empty sound
    // log.
    TearDown();
    SetUp();
    // The fifth level has its real name here, yet is still refused: the lock goes by levelsPassed,
    // and three is one too few.
    levelNames[5] = "right now!";
    currentLevel = c.level;
    levelPassed[c.level] = c.passed;
    levelsPassed = c.levelsPassed;
    startLevel();
    EXPECT_FALSE(gameInProgress) << c.name;
    EXPECT_TRUE(menuActive) << c.name;
    EXPECT_TRUE(log.sounds.empty()) << c.name;
  }
}

TEST_F(ModulesTest, WinningCountsPassedLevelsAndUnlocksTheFifthAfterFour) {
  for (int32_t level : {2, 3, 1}) {
    // endLevel credits levelInPlay, so setting it is enough and no level has to be started. The
    // order 2, 3, 1 shows that the number of levels passed counts, not their sequence.
    levelInPlay = level;
    endLevel(true);
    EXPECT_EQ(introMessage, "YOU WIN!");
    EXPECT_TRUE(introActive);
    EXPECT_FALSE(gameInProgress);
    EXPECT_EQ(levelNames[5], "<locked>");
  }
  EXPECT_EQ(levelsPassed, 3);
  currentLevel = 5;
  startLevel();
  EXPECT_FALSE(gameInProgress) << "still locked";
  levelInPlay = 4;
  endLevel(true);
  EXPECT_EQ(levelsPassed, 4);
  EXPECT_EQ(levelNames[5], "right now!");
  currentLevel = 5;
  startLevel();
  EXPECT_TRUE(gameInProgress) << "read from levels/right now!.lvl";
}

// Losing clears the passed flags and their count, which locks the fifth level again although its
// name stays. The 500 points are added on a loss as well: 10 + 500 = 510.
TEST_F(ModulesTest, LosingResetsProgressButKeepsTheFifthLevelsName) {
  levelNames[5] = "right now!";
  levelPassed[2] = levelPassed[3] = true;
  levelsPassed = 2;
  thePlayer.lives = 0;
  thePlayer.score = 10;
  endLevel(false);
  EXPECT_EQ(introMessage, "You lose");
  EXPECT_EQ(thePlayer.lives, 3);
  EXPECT_FLOAT_EQ(thePlayer.segmentSize, 1.3f);
  EXPECT_EQ(levelsPassed, 0);
  EXPECT_FALSE(levelPassed[2] || levelPassed[3]);
  EXPECT_EQ(levelNames[5], "right now!");
  EXPECT_FLOAT_EQ(thePlayer.score, 510);
}

TEST_F(ModulesTest, ThePlayFrameDecaysScoreAndMessageAndCountsTime) {
  startLevel();
  gameTime = 1000;
  messageTime = 3000;
  thePlayer.score = 100;
  // The score falls by 0.0005 per ms, so a frame of 1000 ms costs 0.5 points.
  updateGame(1000);
  EXPECT_FLOAT_EQ(gameTime, 2000);
  EXPECT_FLOAT_EQ(thePlayer.score, 99.5f);
  EXPECT_FLOAT_EQ(messageTime, 2999);
  // A second start clears the message but lets the play time run on.
  startLevel();
  EXPECT_FLOAT_EQ(gameTime, 2000) << "a level start does not reset the play time";
  EXPECT_FLOAT_EQ(messageTime, 0);
}

TEST_F(ModulesTest, AtTheEndTheScoreIsPickupsMinusDecayPlus500) {
  startLevel();
  thePlayer.score = 0;
  updateGame(4000);                                                             // -2
  // The score may drop below zero in between: -2 + 8.33 = 6.33 rounds to 6, and the end of the
  // level adds 500.
  thePlayer.score = static_cast<float>(roundEven(thePlayer.score + 10 / 1.2));  // a target's pickup
  endLevel(true);
  EXPECT_FLOAT_EQ(thePlayer.score, 506);
}

TEST_F(ModulesTest, RandomBonusesAppearOnlyInPlay) {
  startLevel();
  struct Case {
    bool paused, menu, intro;
  } blocked[] = {{true, false, false}, {false, true, false}, {false, false, true}};
  for (const Case& c : blocked) {
    paused = c.paused;
    menuActive = c.menu;
    introActive = c.intro;
    int32_t before = objectCount;
    // At one chance in seven, 200 tries without a bonus would happen by luck about 4 times in
    // 10^14, so an unchanged count shows that the guard holds.
    for (int i = 0; i < 200; ++i) tryRandomBonus();
    EXPECT_EQ(objectCount, before);
  }
  paused = menuActive = introActive = false;
  int32_t before = objectCount;
  for (int i = 0; i < 700; ++i) tryRandomBonus();
  // 700 tries give 100 on average with a standard deviation of about 9, so 30 either way leaves
  // more than three deviations.
  EXPECT_NEAR(objectCount - before, 100, 30) << "one chance in seven";
  // New objects are appended, so the bonuses are the slots after the old count.
  for (int32_t slot = before + 1; slot <= objectCount; ++slot) {
    EXPECT_GE(fieldObjects[slot]->kind, 1);
    EXPECT_LE(fieldObjects[slot]->kind, 4);
  }
}

TEST_F(ModulesTest, AWonLevelReturnsToTheMenuWithoutContinue) {
  startLevel();
  // One below the first level's 15 targets, so the next one wins.
  thePlayer.targetsCollected = 14;
  thePlayer.addTargets(1);
  EXPECT_TRUE(introActive);
  EXPECT_FALSE(menuActive);
  // 600 frames of 16 ms are 9.6 seconds, enough for the win message to run out and give way to the
  // menu.
  playFrames(600, 16);
  EXPECT_FALSE(introActive);
  EXPECT_TRUE(menuActive);
  // With no game in progress, Continue must do nothing, so the menu stays.
  menuSelection = menuItemContinue;
  key(keyEnter);
  EXPECT_TRUE(menuActive);
}

// The menu's level line may move while a level runs (Escape, then Enter on the line): the level that was
// started stays the one continued, restarted, counted and credited.
TEST_F(ModulesTest, TheLevelInPlayOutlivesTheMenusLevelLine) {
  // These are the ways a level can go on after the menu visit. Continuing, restarting and
  // crediting each have to use levelInPlay; reading currentLevel instead would go wrong in a
  // different way for each.
  enum class Action { resume, loseLife, win };
  struct Case {
    const char* name;
    Action action;
    int32_t shownLevel;  // 1 passed, 5 locked, 3 open
  } cases[] = {
      {"continue, line on a passed level", Action::resume, 1},
      {"continue, line on the locked level", Action::resume, 5},
      {"continue, line on an open level", Action::resume, 3},
      {"lost life, line on a passed level", Action::loseLife, 1},
      {"lost life, line on the locked level", Action::loseLife, 5},
      {"lost life, line on an open level", Action::loseLife, 3},
      {"win, line on a passed level", Action::win, 1},
      {"win, line on the locked level", Action::win, 5},
      {"win, line on an open level", Action::win, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    initHeadless();
    introActive = false;
    // With level 1 passed and only one level counted, startLevel would refuse both 1 and 5.
    // Restarting or continuing through the menu's line would therefore fail on those cases.
    levelPassed[1] = true;
    levelsPassed = 1;
    currentLevel = 2;
    menuSelection = menuItemPlay;
    key(keyEnter);  // play "a little disadvantage": 26 x 18 inside the border
    ASSERT_TRUE(gameInProgress);
    const int32_t playedWidth = fieldMaxX;
    // The border adds one to the inner width of 26, and the value marks the field as level 2's.
    ASSERT_EQ(playedWidth, 27);
    // Escape opens the menu without ending the game, so Continue is available below.
    key(keyEscape);
    menuSelection = menuItemLevel;
    while (currentLevel != c.shownLevel) key(keyEnter);
    menuSelection = menuItemContinue;
    key(keyEnter);  // continue
    ASSERT_FALSE(menuActive);
    EXPECT_EQ(levelInPlay, 2);

    switch (c.action) {
      case Action::resume:
        EXPECT_EQ(fieldMaxX, playedWidth) << "the same field";
        // One target short of level 2's own count, so the game ends here only if another level's
        // smaller count were used.
        thePlayer.addTargets(levelTargets[2] - 1);
        EXPECT_TRUE(gameInProgress) << "the played level's count is not yet reached";
        break;
      case Action::loseLife:
        thePlayer.loseLife(1);
        // A restart that was refused or taken for a lost game would cost more than this life or
        // reset the progress checked below.
        EXPECT_EQ(thePlayer.lives, 2) << "one life, not all of them";
        EXPECT_TRUE(gameInProgress);
        EXPECT_FALSE(introActive);
        EXPECT_EQ(fieldMaxX, playedWidth) << "the played level restarts";
        EXPECT_TRUE(levelPassed[1]) << "progress stays";
        EXPECT_EQ(thePlayer.targetsCollected, 0);
        break;
      case Action::win:
        thePlayer.addTargets(levelTargets[2]);
        EXPECT_EQ(introMessage, "YOU WIN!");
        EXPECT_TRUE(levelPassed[2]) << "the played level is credited";
        // One level was passed before and the win adds one; the loop below makes sure that the
        // level on the menu's line gets no credit.
        EXPECT_EQ(levelsPassed, 2);
        for (int32_t n : {3, 4, 5}) EXPECT_FALSE(levelPassed[n]) << "level " << n;
        break;
    }
    EXPECT_EQ(currentLevel, c.shownLevel) << "the menu's line is left as the player set it";
  }
}

TEST_F(ModulesTest, PlayStartsTheLevelTheMenuShows) {
  startLevel();
  key(keyEscape);
  menuSelection = menuItemLevel;
  // Enter on the level line steps from level 1 to 2. Play then replaces the running game, where
  // Continue would have kept level 1.
  key(keyEnter);
  menuSelection = menuItemPlay;
  key(keyEnter);
  EXPECT_EQ(levelInPlay, 2);
  EXPECT_EQ(fieldMaxX, 27);
}

TEST_F(ModulesTest, ALostLifeAfterAResetStillRestartsTheLockedFifthLevel) {
  levelNames[5] = "right now!";
  for (int32_t n = 1; n <= 4; ++n) levelPassed[n] = true;
  levelsPassed = 4;
  currentLevel = 5;
  startLevel();
  ASSERT_TRUE(gameInProgress);
  resetProgress();  // the menu's "reset" while the level runs locks the fifth level again
  thePlayer.lives = 2;
  // Restarting after a lost life skips the checks that startLevel makes, so a level already under
  // way survives a lock set meanwhile.
  thePlayer.loseLife(1);
  EXPECT_TRUE(gameInProgress);
  EXPECT_EQ(thePlayer.lives, 1);
  EXPECT_EQ(levelInPlay, 5);
}

// "play" on a level that is not there, or is no level, says so and ends the game, as any data error does.
TEST_F(ModulesTest, PlayOnAMissingOrEmptyLevelIsADataError) {
  // Says how the file is prepared: written as given, removed again, or stretched to a gigabyte.
  enum Make { text, missing, sparseGigabyte };
  struct Case {
    const char* name;
    Make make;
    std::string text;
    int code;
    const char* message;
  } cases[] = {
      {"missing", missing, "", 2, "levels/intro.lvl: cannot be read: No such file or directory \\(I/O error 2\\)"},
      {"empty", text, "", 100,
       "levels/intro.lvl, line 1: holds no level: the text ends before the width and height \\(I/O error 100\\)"},
      {"blank lines only", text, "\r\n \r\n\r\n", 100, "levels/intro.lvl, line 4: holds no level"},
      {"width without height", text, "12\r\n", 100, "levels/intro.lvl, line 2: holds no level"},
      {"a page of NUL bytes", text, std::string(4096, '\0'), 106,
       "levels/intro.lvl, line 1: \"(\\\\x00){32}\" is not a number \\(I/O error 106\\)"},
      {"a gigabyte of NUL bytes", sparseGigabyte, "", 100,
       "levels/intro.lvl: cannot be read: larger than 64 MiB \\(I/O error 100\\)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file is written in every case, so each one replaces what the case before it left, and
    // the missing case has a file to remove.
    writeFile("levels/intro.lvl", c.text);
    if (c.make == missing) std::remove("levels/intro.lvl");
    if (c.make == sparseGigabyte) {
      // truncate extends the file to 2^30 bytes that read as zeros, without writing them out. It
      // is far above the 64 MiB limit and must be refused for its size, not for its contents.
      ASSERT_EQ(truncate("levels/intro.lvl", off_t{1} << 30), 0);
    }
    // Both ways into a level read the file and must report the same error. Each runs in a child
    // process, so its exit leaves the globals here as they were for the next run.
    for (void (*play)() : {startLevel, restartLevel}) {
      EXPECT_EXIT(
          {
            limitChild();
            play();
          },
          ::testing::ExitedWithCode(c.code), c.message);
    }
  }
}

TEST_F(ModulesTest, TheLockedLevelHasNoFileAndStaysSilent) {
  currentLevel = 5;
  ASSERT_EQ(levelNames[5], "<locked>");
  // Had startLevel tried to open a file before testing the lock, it would have ended the program
  // with the missing-file error.
  startLevel();
  EXPECT_FALSE(gameInProgress);
  EXPECT_TRUE(menuActive);
}

// A game level played alone is won by its own target count, not the first level's, and counted as passed.
TEST_F(ModulesTest, AGameLevelPlayedAloneIsWonByItsOwnTargets) {
  // The level is played by its path, yet it is recognised as the game's third: 24 targets win it
  // and levelPassed[3] is set.
  playLevelFile(scratch + "/levels/claustrophobia.lvl");
  thePlayer.addTargets(23);
  EXPECT_TRUE(gameInProgress) << "23 targets end the first level, not this one";
  thePlayer.addTargets(1);
  EXPECT_FALSE(gameInProgress);
  EXPECT_EQ(introMessage, "YOU WIN!");
  EXPECT_TRUE(levelPassed[3]);
  EXPECT_FALSE(levelPassed[1]);
}

// A level played alone (vorlix --play-level): play at once, and where the menu would show the game ends
// instead; a lost life reads the same file again, wherever it lies.
TEST_F(ModulesTest, ALevelPlayedAloneEndsWhereTheMenuWouldShow) {
  // The first two numbers are the width and height. With the border added they become the 10 and
  // 13 expected of fieldMaxX and fieldMaxY.
  writeFile("own.lvl", "9\r\n12\r\n4\r\n10\r\n-1\r\n");
  enum Leave { escape, won, lost };
  const std::pair<const char*, Leave> cases[] = {
      {"Escape in play", escape},
      {"the level won, its message seen out", won},
      {"the last life lost, a key on the message", lost},
  };
  for (const auto& [name, leave] : cases) {
    SCOPED_TRACE(name);
    // Only the globals are reset between cases, so own.lvl, written once above, serves all three.
    resetGlobals();
    initHeadless();
    introActive = true;  // as the program starts
    playLevelFile("own.lvl");
    EXPECT_FALSE(introActive);
    EXPECT_FALSE(menuActive);
    EXPECT_TRUE(gameInProgress);
    EXPECT_EQ(fieldMaxX, 10);
    thePlayer.lives = 3;
    // Two lives remain after this, so the level restarts and no quit is requested; the request
    // checked at the end can then come only from the way of leaving.
    thePlayer.loseLife(1);
    EXPECT_EQ(fieldMaxY, 13) << "a lost life starts the same file";
    EXPECT_FALSE(quitRequested);
    switch (leave) {
      case escape: key(keyEscape); break;
      case won:
        endLevel(true);
        // As after a normal win, the message runs out by itself, but the quit request takes the
        // menu's place.
        playFrames(600, 16);
        break;
      case lost:
        // Losing the last life ends the game with a message, and the key press then dismisses it.
        thePlayer.lives = 1;
        thePlayer.loseLife(1);
        ASSERT_TRUE(introActive);
        key(keyEnter);
        break;
    }
    EXPECT_TRUE(quitRequested);
    EXPECT_FALSE(menuActive);
  }
}
