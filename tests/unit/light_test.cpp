/*
 * Checks setupLight in a live GL context from two sides: the colour a lit quad really gets, read
 * back from the framebuffer, and the light parameters that GL reports. The fixture fixes the view,
 * matrices, texturing, blending and culling, so a test calls setupLight first and then draws or
 * queries. The attributes pushed in SetUp are popped in TearDown, which keeps one test's light
 * settings out of the next.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "light.h"

namespace {

// Lights quads as the game does: model-view identity, colour tracking on, light 0 enabled.
class Lighting : public ::testing::Test {
 protected:
  void SetUp() override {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glViewport(0, 0, 64, 64);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHT0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  void TearDown() override { glPopAttrib(); }

  // Colour of a full-viewport quad with one normal and colour, as a byte per channel.
  static std::array<int, 3> litColour(float nx, float ny, float nz, float c) {
    // Clearing first keeps an earlier case's colour from being read back if this quad were not
    // drawn.
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4f(c, c, c, 1);
    glNormal3f(nx, ny, nz);
    glBegin(GL_QUADS);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
    uint8_t rgba[4] = {};
    glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
  }
};

TEST_F(Lighting, FacesTowardsTheLightGetTwiceTheirColour) {
  setupLight(0);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  struct Case {
    const char* name;
    float nx, ny, nz, colour, expected;
  };
  // With white ambient and diffuse light along z and no scene ambient, a channel is colour * (1 +
  // max(0, nz)), clamped at 1. Half way up gives 0.25 * 1.6 = 0.4; a normal facing away keeps the
  // ambient 0.25.
  const Case cases[] = {
      {"facing +z", 0, 0, 1, 0.25f, 0.5f},         {"facing +z, clamped", 0, 0, 1, 0.75f, 1.0f},
      {"facing -z", 0, 0, -1, 0.25f, 0.25f},       {"sideways", 1, 0, 0, 0.25f, 0.25f},
      {"half way up", 0, 0.8f, 0.6f, 0.25f, 0.4f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::array<int, 3> got = litColour(c.nx, c.ny, c.nz, c.colour);
    for (int channel : got) EXPECT_NEAR(channel, c.expected * 255, 2);
  }
}

TEST_F(Lighting, LightZeroIsAWhiteDirectionalLightWithoutCone) {
  setupLight(0);
  GLfloat v[4] = {};
  for (GLenum colour : {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR}) {
    SCOPED_TRACE(colour);
    glGetLightfv(GL_LIGHT0, colour, v);
    EXPECT_EQ((std::array<float, 4>{v[0], v[1], v[2], v[3]}), (std::array<float, 4>{1, 1, 1, 0}));
  }
  // A fourth component of 0 makes the light directional, so the attenuation factors of 1 checked
  // below do not dim it.
  glGetLightfv(GL_LIGHT0, GL_POSITION, v);
  EXPECT_EQ((std::array<float, 4>{v[0], v[1], v[2], v[3]}), (std::array<float, 4>{0, 0, 1, 0}));
  glGetLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, v);
  EXPECT_EQ((std::array<float, 3>{v[0], v[1], v[2]}), (std::array<float, 3>{1, 1, 1}));
  glGetLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, v);
  EXPECT_EQ(v[0], 180);
  glGetLightfv(GL_LIGHT0, GL_SPOT_EXPONENT, v);
  EXPECT_EQ(v[0], 0);
  for (GLenum attenuation : {GL_CONSTANT_ATTENUATION, GL_LINEAR_ATTENUATION, GL_QUADRATIC_ATTENUATION}) {
    glGetLightfv(GL_LIGHT0, attenuation, v);
    EXPECT_EQ(v[0], 1) << attenuation;
  }
  glGetFloatv(GL_LIGHT_MODEL_AMBIENT, v);
  EXPECT_EQ((std::array<float, 4>{v[0], v[1], v[2], v[3]}), (std::array<float, 4>{0, 0, 0, 0}));
}

TEST_F(Lighting, OtherNumbersConfigureTheirOwnLightAndEightIsIgnored) {
  setupLight(3);
  GLfloat v[4] = {};
  glGetLightfv(GL_LIGHT3, GL_AMBIENT, v);
  EXPECT_EQ(v[0], 1);
  glGetLightfv(GL_LIGHT1, GL_AMBIENT, v);
  EXPECT_EQ(v[0], 0) << "light 1 untouched";
  // GL guarantees lights 0 to 7 only; a GL call for a light it does not have would set the error
  // flag read here.
  setupLight(8);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
