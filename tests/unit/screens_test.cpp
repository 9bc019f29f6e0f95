// The timers of the intro, the message screen and the menu.
#include "fixtures.h"
#include "global.h"
#include "menu.h"
#include "splash.h"

namespace {
class ScreensTest : public GameTest {};
}  // namespace

TEST_F(ScreensTest, TheIntroRisesTurnsAndFallsIntoTheMenu) {
  ASSERT_TRUE(introActive);
  ASSERT_TRUE(introMessage.empty());
  int frames = 0;
  // Each 10 ms frame adds 2, so 550 frames reach exactly 1100; the turn needs more and comes with
  // frame 551, at 1102.
  while (!introFadingOut) {
    updateIntro(10);
    ++frames;
  }
  EXPECT_EQ(frames, 551) << "about 5.5 s to pass 1100";
  frames = 0;
  // Each frame now takes off 8: from 1102, 137 frames leave 6 and the next one passes zero.
  while (introActive) {
    updateIntro(10);
    ++frames;
  }
  EXPECT_NEAR(frames, 138, 1) << "about 1.4 s to fall below 0";
  EXPECT_TRUE(menuActive);
}

TEST_F(ScreensTest, ABigFrameTurnsTheTimerAndTheFirstFallSubtractsFourFifths) {
  introTime = 1000;
  // A fifth of 600 ms adds 120 and sets the flag in the same call; falling starts with the next
  // one.
  updateIntro(600);
  EXPECT_FLOAT_EQ(introTime, 1120);
  EXPECT_TRUE(introFadingOut);
  updateIntro(100);
  EXPECT_FLOAT_EQ(introTime, 1040);
}

TEST_F(ScreensTest, ShowMessageRestartsTheTimerRising) {
  // Timer, fading and intro flags start opposite to what is expected, so showMessage itself must
  // set them.
  introTime = 900;
  introFadingOut = true;
  introActive = false;
  menuActive = false;
  showMessage("YOU WIN!");
  EXPECT_TRUE(introActive);
  EXPECT_FALSE(menuActive) << "the menu waits for the message";
  EXPECT_FLOAT_EQ(introTime, 0);
  EXPECT_FALSE(introFadingOut);
  EXPECT_EQ(introMessage, "YOU WIN!");
}

TEST_F(ScreensTest, TheMenuClockGrowsByAFifthOfTheFrameTime) {
  updateMenu(50);
  updateMenu(0);
  EXPECT_FLOAT_EQ(menuTime, 10);
}
