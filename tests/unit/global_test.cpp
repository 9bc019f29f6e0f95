/*
 * Checks the numeric helpers, the light formula, the file test and the OpenGL helpers declared in
 * global.h against worked values. The numeric tests compare a returned or changed value. The
 * drawing tests set GL state, call one helper and read state or pixels back, so they need a
 * current GL context. Some tests write shared globals such as thePlayer and the cell texture
 * names, so each sets the values it depends on first.
 */
#include "global.h"

#include <GL/gl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <limits>

#include "fixtures.h"
#include "player.h"

namespace {
class GlobalTest : public GameTest {};
}  // namespace

// A step that would pass the target is refused, not shortened: 0.95 plus 0.1 would be 1.05, beyond
// 1, so the value stays 0.95.
TEST_F(GlobalTest, ApproachNeverLandsOnOrPassesItsTarget) {
  struct Case {
    float value;
    // In these rows mode 0 moves either way, 1 only up, 2 only down and 3 not at all: 1.5 towards
    // 1 by 0.3 becomes 1.2 in modes 0 and 2 but stays 1.5 in mode 1.
    uint16_t mode;
    float target, step, expected;
  } cases[] = {
      {0.95f, 0, 1, 0.1f, 0.95f}, {1.5f, 1, 1, 0.3f, 1.5f}, {1.5f, 0, 1, 0.3f, 1.2f}, {1.5f, 2, 1, 0.3f, 1.2f},
      {0.5f, 0, 1, 0.3f, 0.8f},   {0.5f, 2, 1, 0.3f, 0.5f}, {0.5f, 1, 1, 0.3f, 0.8f}, {0.5f, 3, 1, 0.3f, 0.5f},
      {0.5f, 0, 1, 0.0f, 0.5f},   {1, 0, 1, 0.3f, 1},       {0, 0, -1, 0.5f, -0.5f},
  };
  for (const Case& c : cases) {
    float v = c.value;
    approach(v, c.mode, c.target, c.step);
    EXPECT_FLOAT_EQ(v, c.expected) << c.value << " mode " << c.mode << " to " << c.target << " by " << c.step;
  }
}

TEST_F(GlobalTest, NumbersAndAngles) {
  EXPECT_EQ(intToText(-7), "-7");
  EXPECT_EQ(intToText(0), "0");
  EXPECT_EQ(intToText(2147483647), "2147483647");
  EXPECT_NEAR(static_cast<double>(arcSin(1)), M_PI / 2, 1e-12);
  EXPECT_NEAR(static_cast<double>(radToDeg(arcSin(0.5))), 30, 1e-6);
  // Both signs count: the quotient alone is 1, which would give 45 degrees instead of -135.
  EXPECT_NEAR(static_cast<double>(radToDeg(arcTan2(-1, -1))), -135, 1e-9);
  // Halves go to the even neighbour, so 2.5 falls to 2 while 3.5 rises to 4.
  struct Rounding {
    double value;
    int32_t expected;
  } roundings[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {0.49, 0}, {16.5, 16}, {9.5, 10}};
  for (const Rounding& r : roundings) EXPECT_EQ(roundEven(r.value), r.expected) << r.value;
}

TEST_F(GlobalTest, RandomDrawsStayInRangeAndFollowTheSeed) {
  seedRandom(3);
  int32_t first = randomInt(100);
  bool seen[7] = {};
  for (int i = 0; i < 1000; ++i) {
    int32_t v = randomInt(7);
    // Asserted, not just expected, because v indexes seen below.
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 7);
    seen[v] = true;
    double r = randomReal();
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 1);
  }
  for (bool s : seen) EXPECT_TRUE(s);
  EXPECT_EQ(randomInt(0), 0);
  // The same seed must replay the same sequence, however many draws came between.
  seedRandom(3);
  EXPECT_EQ(randomInt(100), first);
}

// With lightPulse 1 the factor is 2000 / d^4, d being the distance to the head at (10, 10). Point
// (4, 2) is 6 and 8 away, so d is 10 and the factor 2000 / 10000 = 0.2. At the head itself the
// result is infinity.
TEST_F(GlobalTest, LightFallsWithTheFourthPowerOfDistance) {
  thePlayer.segments.assign(1, RSegment{3, 10, 10, -90});
  thePlayer.lightPulse = 1;
  EXPECT_FLOAT_EQ(lightFactor(11, 10), 2000);
  EXPECT_FLOAT_EQ(lightFactor(10, 5), 3.2f);
  EXPECT_FLOAT_EQ(lightFactor(4, 2), 0.2f);
  EXPECT_EQ(lightFactor(10, 10), std::numeric_limits<float>::infinity());
  thePlayer.lightPulse = 1.1f;
  // The pulse enters by its fourth power too: 1.1^4 is 1.4641, giving about 2928.2.
  EXPECT_NEAR(lightFactor(11, 10), 2000 * std::pow(1.1, 4), 0.1);
}

TEST_F(GlobalTest, FileExistsOnlyForReadableFiles) {
  writeFile("present.txt", "x");
  mkdir("folder", 0755);
  // Asserted because a pipe that was never made would also count as absent and prove nothing.
  ASSERT_EQ(mkfifo("pipe.lvl", 0644), 0);
  EXPECT_TRUE(fileExists("present.txt"));
  EXPECT_FALSE(fileExists("absent.txt"));
  EXPECT_FALSE(fileExists("folder"));
  EXPECT_FALSE(fileExists(""));
  // A named pipe is no file to load, and looking at it must not wait for a writer: the alarm ends a child
  // that waits.
  EXPECT_EXIT(
      {
        alarm(5);
        _exit(fileExists("pipe.lvl") ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(GlobalTest, BlendSwitchesLeaveBlendingItselfAlone) {
  // Blending starts off, so a helper that switched it on would show below.
  glDisable(GL_BLEND);
  setAdditiveBlend(true);
  GLint dst = 0;
  glGetIntegerv(GL_BLEND_DST, &dst);
  EXPECT_EQ(dst, GL_ONE);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  setAdditiveBlend(false);
  glGetIntegerv(GL_BLEND_DST, &dst);
  EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
}

namespace {
// Draws a full-viewport quad at normalised depth z (-1 near, 1 far) and returns the colour of its centre.
std::array<int, 3> drawAtDepth(float z, float r, float g, float b) {
  glColor4f(r, g, b, 1);
  glBegin(GL_QUADS);
  glVertex3f(-1, -1, z);
  glVertex3f(1, -1, z);
  glVertex3f(1, 1, z);
  glVertex3f(-1, 1, z);
  glEnd();
  uint8_t rgb[3] = {};
  // Pixel (4, 4) lies in the middle of the 8 by 8 viewport that the calling test sets.
  glReadPixels(4, 4, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  return {rgb[0], rgb[1], rgb[2]};
}
}  // namespace

// Additive drawing must act as if the depth test were off: it passes behind anything and leaves no depth.
TEST_F(GlobalTest, AdditiveDrawsPassEveryDepthAndWriteNone) {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glViewport(0, 0, 8, 8);
  glMatrixMode(GL_PROJECTION);
  // With both matrices at identity, the quad's coordinates are already normalised device
  // coordinates.
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glClearColor(0, 0, 0, 1);
  // glClear obeys the depth mask, so with writes off the depth buffer would keep its old contents.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  struct Step {
    const char* what;
    bool additive;
    float z, r, g, b;
    std::array<int, 3> expected;
  } steps[] = {
      {"additive, near: adds and leaves the depth cleared", true, -0.5f, 0, 0.5f, 0, {0, 128, 0}},
      {"alpha, behind the additive one: passes", false, 0, 1, 0, 0, {255, 0, 0}},
      {"additive, behind the alpha one: still adds", true, 0.5f, 0, 0, 1, {255, 0, 255}},
      {"alpha, behind the alpha one: hidden", false, 0.25f, 0, 1, 0, {255, 0, 255}},
      {"alpha, in front: drawn", false, -0.25f, 0, 1, 0, {0, 255, 0}},
  };
  // The steps share one buffer, so their order matters: each expected colour builds on the one
  // before. Alpha is 1, so an alpha draw that passes replaces the colour, while an additive one
  // adds to it.
  for (const Step& s : steps) {
    setAdditiveBlend(s.additive);
    EXPECT_EQ(drawAtDepth(s.z, s.r, s.g, s.b), s.expected) << s.what;
  }
  glPopAttrib();
}

TEST_F(GlobalTest, CellTexturesBindByKindAndOtherKindsKeepTheBinding) {
  GLuint names[6];
  glGenTextures(6, names);
  // Listed in the order of the cell kinds: 1 to 3 are the free textures, 4 to 6 the walls.
  uint32_t* globals[] = {&texFree1, &texFree2, &texFree3, &texWall1, &texWall2, &texWall3};
  for (int i = 0; i < 6; ++i) {
    glBindTexture(GL_TEXTURE_2D, names[i]);
    *globals[i] = names[i];
  }
  for (int16_t kind = 1; kind <= 6; ++kind) {
    bindCellTexture(kind);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), names[kind - 1]);
  }
  // The loop above ended on kind 6, so names[5] must still be bound after each of these.
  for (int16_t kind : {0, 7, -1}) {
    bindCellTexture(kind);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), names[5]) << kind;
  }
  glDeleteTextures(6, names);
  texFree1 = texFree2 = texFree3 = texWall1 = texWall2 = texWall3 = 0;
}

TEST_F(GlobalTest, OrthoPutsTheOriginTopLeftAndEndOrthoRestoresBothMatrices) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The offsets land in elements 12 to 14 of the column-major matrix and mark it, so its return
  // can be recognised after endOrtho.
  glTranslatef(1, 2, 3);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  beginOrtho();
  GLfloat projection[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  // x 0 maps to -1 and y 0 to +1 (the top); one pixel is 2 / width
  EXPECT_FLOAT_EQ(projection[0], 2.0f / screenWidth);
  // Negative because y grows downwards: y = screenHeight maps to -2 + 1 = -1, the bottom edge.
  EXPECT_FLOAT_EQ(projection[5], -2.0f / screenHeight);
  EXPECT_FLOAT_EQ(projection[12], -1);
  EXPECT_FLOAT_EQ(projection[13], 1);
  endOrtho();
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  EXPECT_FLOAT_EQ(projection[12], 1);
  EXPECT_FLOAT_EQ(projection[14], 3);
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
}
