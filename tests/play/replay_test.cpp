// A recorded game played back: seed, key-down messages at given frames and uneven frame times in; the
// final score, targets, lives, length and head position out, compared with the stored outcome.
// Any drift in the simulation or in the order of its random draws shows here.
// To record anew after an intended change: VORLIX_RECORD_REPLAY=1 build/tests/play_tests --gtest_filter='Replay*'
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "autopilot.h"
#include "background.h"
#include "camera.h"
#include "fixtures.h"
#include "global.h"
#include "main.h"
#include "menu.h"
#include "modules.h"
#include "objects.h"
#include "player.h"
#include "splash.h"
#include "world.h"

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
                thePlayer.score, thePlayer.targetsCollected, thePlayer.lives, thePlayer.segments.size(), head.x, head.y,
                currentLevel, levelsPassed);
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

namespace {
// What a run leaves in the modules that the next one could see, a level start aside.
std::string leftovers() {
  std::ostringstream s;
  s << "intro '" << introMessage << "' " << introTime << ' ' << introFadingOut << " menu " << menuTime << " objects "
    << objectCount << " target " << currentTarget.x << ',' << currentTarget.y << " field " << fieldMaxX << 'x'
    << fieldMaxY << ' ' << fieldCells[0][5] << " cube " << backgroundCubes[7].x << " camera " << theCamera.eye[1]
    << " file '" << levelFileInPlay << "' snake " << thePlayer.segments.size() << " clock " << frameTick << ' '
    << fpsFrames << " shown " << introActive << menuActive << paused << singleLevel << " slow " << slowMotion;
  return s.str();
}
}  // namespace

// What a run leaves behind must not reach the next: tests and benchmarks start every run from resetGame and
// count on the same seed playing the same game.
TEST_F(ReplayTest, AGameAfterAResetPlaysAsTheFirstWhateverCameBefore) {
  auto playFromTheStart = [this] {
    const std::string fresh = leftovers();
    initHeadless(9);
    Autopilot pilot;
    for (int frame = 0; frame < 3000; ++frame) {
      if (uint32_t k = pilot.decide(frameTimeOf(frame))) key(k);
      playFrames(1, frameTimeOf(frame));
    }
    return fresh + "\n" + outcome();
  };
  const std::string first = playFromTheStart();

  // Another run that leaves a different mark on every module: a level of its own played alone, slow motion on,
  // a bonus out, the menu and a message shown, the game paused and the next game's first frame far off.
  writeFile("levels/own.lvl", "30\r\n20\r\n4\r\n10\r\n-1\r\n");
  playLevelFile("levels/own.lvl");
  slowMotion = 1;
  spawnRandomObject(2);
  playFrames(500, 16);
  menuActive = true;
  playFrames(20, 16);
  showMessage("YOU WIN!");
  playFrames(20, 16);
  key(keyP);
  clock += 123456;

  resetGame();
  clock = 1000;
  resetFrameClock();
  EXPECT_EQ(playFromTheStart(), first);
}
