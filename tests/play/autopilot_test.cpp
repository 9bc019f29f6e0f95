// The whole game played through key-down messages at 16 ms frames, as a person at the keyboard would.
#include <cstdio>

#include "autopilot.h"
#include "fixtures.h"
#include "global.h"
#include "main.h"
#include "player.h"
#include "splash.h"

namespace {
constexpr float frameMs = 16;

class AutopilotTest : public GameTest, public ::testing::WithParamInterface<uint64_t> {
 protected:
  // Plays until every level is passed or the frame budget is spent; counts the lives lost on the way.
  void playRun(int maxFrames) {
    Autopilot pilot;
    int lastLives = thePlayer.lives;
    int targetsBefore = 0;
    size_t segmentsBefore = 0;
    for (int frame = 0; frame < maxFrames && levelsPassed < 5; ++frame) {
      if (uint32_t k = pilot.decide(frameMs)) key(k);
      playFrames(1, frameMs);
      if (thePlayer.lives < lastLives) {
        ++livesLost;
        std::printf("  life lost on level %d after %d targets, %zu segments\n", currentLevel, targetsBefore,
                    segmentsBefore);
      }
      targetsBefore = thePlayer.targetsCollected;
      segmentsBefore = thePlayer.segments.size();
      lastLives = thePlayer.lives;
      if (introMessage == "You lose") break;
      framesPlayed = frame;
    }
  }
  int livesLost = 0;
  int framesPlayed = 0;
};
}  // namespace

TEST_P(AutopilotTest, WinsEveryLevelAtDifficultyThree) {
  initHeadless(GetParam());
  ASSERT_EQ(difficulty, 3);
  playRun(400000);
  std::printf("seed %llu: %d frames, %d lives lost\n", static_cast<unsigned long long>(GetParam()), framesPlayed,
              livesLost);
  EXPECT_NE(introMessage, "You lose");
  for (int n = 1; n <= 5; ++n) EXPECT_TRUE(levelPassed[n]) << "level " << n;
  EXPECT_EQ(levelNames[5], "right now!");
}

INSTANTIATE_TEST_SUITE_P(Seeds, AutopilotTest, ::testing::Values(1u, 2u, 3u));

TEST_F(GameTest, SteeringIntoTheWallLosesEveryLifeAndResetsProgress) {
  initHeadless(7);
  key(keyEnter);  // intro to menu
  levelPassed[2] = true;
  levelsPassed = 1;
  key(keyEnter);  // "play" on level 1
  ASSERT_TRUE(gameInProgress);
  int frames = 0;
  // Hold the snake on its way up into the top wall; every restart sends it up again.
  while (!introActive && frames < 100000) {
    playFrames(1, frameMs);
    ++frames;
  }
  EXPECT_EQ(introMessage, "You lose");
  EXPECT_FALSE(gameInProgress);
  EXPECT_EQ(thePlayer.lives, 3);
  EXPECT_EQ(levelsPassed, 0);
  EXPECT_FALSE(levelPassed[2]);
  int losses = 0;
  for (const std::string& s : log.sounds) losses += s == "dec_lifes";
  EXPECT_EQ(losses, 3);
}
