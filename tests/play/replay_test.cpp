// A recorded game played back: seed, key-down messages at given frames and uneven frame times in; the
// final score, targets, lives, length and head position out, compared with the stored outcome.
// Any drift in the simulation or in the order of its random draws shows here.
// To record anew after an intended change: VORLIX_RECORD_REPLAY=1 build/tests/play_tests --gtest_filter='Replay*'
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "autopilot.h"
#include "fixtures.h"
#include "global.h"
#include "player.h"

namespace {
const std::string replayDir = std::string(VORLIX_SOURCE_DIR) + "/tests/play/replay/";
constexpr uint64_t replaySeed = 42;
constexpr int replayFrames = 12000;

// Uneven frame times, as a real machine gives them.
float frameTimeOf(int frame) { return static_cast<float>(12 + (frame * 7) % 11 + (frame % 97 == 0 ? 40 : 0)); }

std::string outcome() {
  char text[256];
  const RSegment& head = thePlayer.segments.at(0);
  std::snprintf(text, sizeof text, "score %.9g targets %d lives %d segments %zu head %.9g %.9g level %d passed %d\n",
                thePlayer.score, thePlayer.targetsCollected, thePlayer.lives, thePlayer.segments.size(), head.x,
                head.y, currentLevel, levelsPassed);
  return text;
}

class ReplayTest : public GameTest {};
}  // namespace

TEST_F(ReplayTest, TheRecordedGameEndsAsRecorded) {
  initHeadless(replaySeed);
  if (std::getenv("VORLIX_RECORD_REPLAY")) {
    Autopilot pilot;
    std::ofstream script(replayDir + "keys.txt");
    for (int frame = 0; frame < replayFrames; ++frame) {
      if (uint32_t k = pilot.decide(frameTimeOf(frame))) {
        script << frame << ' ' << k << '\n';
        key(k);
      }
      playFrames(1, frameTimeOf(frame));
    }
    std::ofstream(replayDir + "outcome.txt") << outcome();
    GTEST_SKIP() << "recorded";
  }
  std::ifstream script(replayDir + "keys.txt");
  ASSERT_TRUE(script) << "missing " << replayDir << "keys.txt";
  int nextFrame = -1;
  uint32_t nextKey = 0;
  script >> nextFrame >> nextKey;
  for (int frame = 0; frame < replayFrames; ++frame) {
    while (script && nextFrame == frame) {
      key(nextKey);
      if (!(script >> nextFrame >> nextKey)) nextFrame = -1;
    }
    playFrames(1, frameTimeOf(frame));
  }
  std::ifstream expected(replayDir + "outcome.txt");
  std::stringstream text;
  text << expected.rdbuf();
  EXPECT_EQ(outcome(), text.str());
}
