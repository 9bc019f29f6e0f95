/*
 * Follows the background cubes from birth at the head through fading in to rebirth once they stray
 * too far from it. The fixture pins the head and the light pulse, so the shared backgroundCubes,
 * read from index 1, can be compared with plain numbers.
 */
#include "background.h"

#include "fixtures.h"
#include "global.h"
#include "player.h"

namespace {
class BackgroundTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    initHeadless();
    thePlayer.segments.assign(1, RSegment{3, 40.25f, 30.5f, -90});
    thePlayer.lightPulse = 1.1f;
  }
};
}  // namespace

TEST_F(BackgroundTest, CubesAreBornAtTheHeadInvisible) {
  initBackground();
  for (int n = 1; n <= 50; ++n) {
    const RBackgroundCube& c = backgroundCubes[n];
    EXPECT_FLOAT_EQ(c.x, 40.25f);
    EXPECT_FLOAT_EQ(c.y, 30.5f);
    EXPECT_FLOAT_EQ(c.colour.a, 0);
    EXPECT_GE(c.z, -15);
    EXPECT_LE(c.z, -5);
    EXPECT_GE(c.size, 2);
    EXPECT_LT(c.size, 5.5f);
    EXPECT_GE(c.speedX, -0.002f);
    EXPECT_LT(c.speedX, 0.002f);
    // Green and blue both follow from red: a red of 0.2 goes with a green of 0.1 and a blue of
    // 0.2.
    EXPECT_NEAR(c.colour.g, c.colour.r / 2, 1e-6);
    EXPECT_NEAR(c.colour.b, 0.4f - c.colour.r, 1e-6);
  }
}

TEST_F(BackgroundTest, NearTheHeadCubesFadeInAt07PerSecond) {
  initBackground();
  updateBackground(1000);
  for (int n = 1; n <= 50; ++n) EXPECT_NEAR(backgroundCubes[n].colour.a, 0.7f, 1e-4);
  RBackgroundCube before = backgroundCubes[7];
  // A step of 0 ms must leave position, angle and alpha as they were.
  updateBackground(0);
  EXPECT_FLOAT_EQ(backgroundCubes[7].x, before.x);
  EXPECT_FLOAT_EQ(backgroundCubes[7].angleZ, before.angleZ);
  EXPECT_FLOAT_EQ(backgroundCubes[7].colour.a, before.colour.a);
}

TEST_F(BackgroundTest, ACubeOnTheWindowsEdgeStaysAndOneBeyondIsReborn) {
  initBackground();
  RBackgroundCube& edge = backgroundCubes[1];
  // The limit is 24 across and 16 up or down from the head, plus the cube's own size; exactly on
  // it a cube stays, 0.01 past it the cube is reborn.
  edge.x = 40.25f + 24 + edge.size;
  RBackgroundCube& beyond = backgroundCubes[2];
  beyond.y = 30.5f - 16 - beyond.size - 0.01f;
  renewStrayCubes();
  EXPECT_FALSE(backgroundCubes[1].bornThisFrame);
  EXPECT_TRUE(backgroundCubes[2].bornThisFrame);
  EXPECT_FLOAT_EQ(backgroundCubes[2].y, 30.5f);
  EXPECT_FLOAT_EQ(backgroundCubes[2].colour.a, 0);
}

TEST_F(BackgroundTest, SwitchedOffTheCubesDrawNoRandomNumbers) {
  backgroundEnabled = false;
  seedRandom(9);
  initBackground();
  updateBackground(100);
  renewStrayCubes();
  // This matches the first number after a fresh seed only if none of the three calls drew one.
  int32_t next = randomInt(1 << 30);
  seedRandom(9);
  EXPECT_EQ(randomInt(1 << 30), next);
}
