// The frame clock, fed by the fixture's tick, turned by hand.
#include "main.h"

#include <cstdint>
#include <string>
#include <vector>

#include "background.h"
#include "fixtures.h"
#include "global.h"
#include "modules.h"
#include "player.h"
#include "services.h"

namespace {
const char* screenName(Screen screen) {
  switch (screen) {
    case Screen::intro: return "intro";
    case Screen::menu: return "menu";
    default: return "game";
  }
}
}  // namespace

class FrameClockTest : public GameTest {
 protected:
  // Puts the game on a screen; play starts the first level so the game frame has a snake to move.
  void enter(Screen screen) {
    introActive = screen == Screen::intro;
    menuActive = screen == Screen::menu;
    if (screen == Screen::game) {
      initHeadless();
      startLevel();
      ASSERT_FALSE(thePlayer.segments.empty()) << "the first level did not start";
      introActive = menuActive = false;
    }
  }

  // One frame that ends ms after the previous one.
  void frameAfter(uint32_t ms) {
    clock += ms;
    runFrame();
  }
};

TEST_F(FrameClockTest, FirstFrameMeasuresFromTheEndOfStartUp) {
  // A clock left over from long ago must not show up as one huge first frame.
  lastFrameTick = fpsTick = 0;
  fpsFrames = 77;
  gameTime = 1234;
  clock = 90000;
  startGame();
  frameAfter(16);
  EXPECT_FLOAT_EQ(frameTime, 16);
  EXPECT_EQ(fpsFrames, 1);
  EXPECT_FLOAT_EQ(gameTime, 0);
  EXPECT_TRUE(introActive);
}

TEST_F(FrameClockTest, PausedFrameTimeIsZeroOnEveryScreenWhileTheClockRuns) {
  for (Screen screen : {Screen::intro, Screen::menu, Screen::game}) {
    SCOPED_TRACE(screenName(screen));
    enter(screen);
    resetFrameClock();
    fpsText = "";
    paused = true;
    for (int i = 0; i < 5; ++i) {
      frameAfter(250);
      EXPECT_FLOAT_EQ(frameTime, 0);
    }
    // Counting frames and the once-per-second tick go on while paused.
    EXPECT_EQ(fpsText, "fps: 4");
    EXPECT_EQ(fpsFrames, 1);
    paused = false;
    frameAfter(30);
    EXPECT_FLOAT_EQ(frameTime, 30);
  }
}

TEST_F(FrameClockTest, StalledFrameFiresTheSecondTickOnThreeFrames) {
  enter(Screen::menu);
  clock = 5000;
  resetFrameClock();
  struct Step {
    uint32_t after;       // ms since the previous frame
    const char* fpsText;  // text the frame sets when the tick fires ("-": it does not fire)
  };
  const std::vector<Step> steps = {
      {10, "-"},      {10, "-"}, {10, "-"}, {3500, "fps: 4"},  // 3530 ms after the reset: the first second caught up
      {10, "fps: 1"},                                          // 3540: the second
      {10, "fps: 1"},                                          // 3550: the third
      {10, "-"},                                               // 3560: 560 ms since the last caught-up second
      {430, "-"},                                              // 3990
      {10, "fps: 3"},  // 4000: the fourth second, counted the ordinary way again
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    fpsText = "-";
    frameAfter(steps[i].after);
    EXPECT_EQ(fpsText, steps[i].fpsText) << "frame " << i;
    EXPECT_FLOAT_EQ(frameTime, static_cast<float>(steps[i].after)) << "frame " << i;
  }
}

TEST_F(FrameClockTest, SlowMotionScalesPlayForItsRealTimeButNeverTheMenu) {
  struct Case {
    Screen screen;
    float slowMs;  // ms of frames with timeScale 0.4
  };
  for (Case c : {Case{Screen::game, 2500}, Case{Screen::menu, 0}, Case{Screen::intro, 0}}) {
    SCOPED_TRACE(screenName(c.screen));
    enter(c.screen);
    resetFrameClock();
    slowMotion = 0.5f;
    float slowMs = 0, firstScale = 0;
    float overMs = -1;  // ms until slow motion has worn off
    for (int elapsed = 10; elapsed <= 4000; elapsed += 10) {
      frameAfter(10);
      if (elapsed == 10) firstScale = timeScale;
      if (timeScale == 0.4f) slowMs += 10;
      else EXPECT_FLOAT_EQ(timeScale, 1);
      if (overMs < 0 && slowMotion <= 0) overMs = static_cast<float>(elapsed);
    }
    EXPECT_NEAR(slowMs, c.slowMs, 10);
    EXPECT_FLOAT_EQ(firstScale, c.slowMs > 0 ? 0.4f : 1);
    // Wearing off takes real time on every screen: 0.5 at 0.0002 per ms.
    EXPECT_NEAR(overMs, 2500, 10);
    EXPECT_GT(slowMotion, -1);
  }
}

TEST_F(FrameClockTest, SlowMotionHoldsWhilePaused) {
  enter(Screen::game);
  resetFrameClock();
  slowMotion = 0.5f;
  paused = true;
  for (int i = 0; i < 100; ++i) frameAfter(50);
  EXPECT_FLOAT_EQ(slowMotion, 0.5f);
}

TEST_F(FrameClockTest, TickWrapDisturbsNeitherFrameTimeNorTheSecondTick) {
  enter(Screen::menu);
  clock = UINT32_MAX - 499;  // 500 ms before the counter wraps to 0
  resetFrameClock();
  fpsText = "";
  for (int frame = 1; frame <= 12; ++frame) {
    frameAfter(100);
    EXPECT_FLOAT_EQ(frameTime, 100) << "frame " << frame;
    // One second after the reset is the frame at tick 500 past the wrap.
    EXPECT_EQ(fpsText, frame < 10 ? "" : "fps: 10") << "frame " << frame << " at tick " << clock;
  }
  EXPECT_EQ(fpsTick, 500u);
}

TEST_F(FrameClockTest, DrawnAndUndrawnFramesKeepOneRandomSequence) {
  // Through the intro, the menu and play, with a cube sent out of view so that one is reborn; a random
  // number drawn while drawing would part the drawn run from the undrawn one that tests and replays use.
  struct Outcome {
    int32_t next;
    float headX, headY, cubeX;
  };
  auto run = [this](bool drawn) {
    initHeadless(31);
    introActive = true;
    menuActive = false;
    resetFrameClock();
    auto frames = [&](int n) {
      for (int i = 0; i < n; ++i) {
        clock += 16;
        drawn ? runFrame() : runUndrawnFrame();
      }
    };
    frames(5);
    key(keyEnter);
    frames(5);
    key(keyEnter);  // play
    frames(5);
    backgroundCubes[9].x += 1000;
    frames(60);
    return Outcome{randomInt(1 << 30), thePlayer.segments[0].x, thePlayer.segments[0].y, backgroundCubes[9].x};
  };
  Outcome undrawn = run(false);
  TearDown();  // the second run from the same start-up state
  SetUp();
  Outcome drawn = run(true);
  ASSERT_TRUE(gameInProgress);
  EXPECT_LT(undrawn.cubeX, 500) << "the cube was reborn at the head";
  EXPECT_EQ(drawn.next, undrawn.next);
  EXPECT_FLOAT_EQ(drawn.headX, undrawn.headX);
  EXPECT_FLOAT_EQ(drawn.headY, undrawn.headY);
  EXPECT_FLOAT_EQ(drawn.cubeX, undrawn.cubeX);
}
