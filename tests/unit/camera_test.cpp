/*
 * Checks the camera in two steps: updateCamera works out eye, centre, up and projection from the
 * head's segment, and applyCamera loads that projection into GL. The tests place the head, or run
 * game frames, then read theCamera and GL's state back. The head, aspect ratio, picture offsets
 * and GL matrices are shared globals, so each test sets what it needs before the update.
 */
#include "camera.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <array>

#include "fixtures.h"
#include "fullscreen.h"
#include "global.h"
#include "modules.h"
#include "player.h"

namespace {
class CameraTest : public GameTest {};

// Where a world point lands in normalised device coordinates under a projection.
void project(const RMatrix& m, float x, float y, float z, float& nx, float& ny) {
  // Matrices are column-major as GL keeps them, so x takes elements 0, 4, 8 and 12. With m[12] = 3
  // on an otherwise identity matrix, x = 1 lands at 4. Depth (2, 6, 10, 14) is not needed; the
  // point must not give a w of zero.
  float cx = m[0] * x + m[4] * y + m[8] * z + m[12];
  float cy = m[1] * x + m[5] * y + m[9] * z + m[13];
  float cw = m[3] * x + m[7] * y + m[11] * z + m[15];
  nx = cx / cw;
  ny = cy / cw;
}

// GL answers this query whatever the current matrix mode is.
RMatrix currentProjection() {
  RMatrix m{};
  glGetFloatv(GL_PROJECTION_MATRIX, m.data());
  return m;
}
}  // namespace

TEST_F(CameraTest, TheCameraHangsAboveAndBehindTheHeadLookingAtIt) {
  initHeadless();
  thePlayer.segments.assign(1, RSegment{directionUp, 12.5f, 7.25f, -90});
  updateCamera(theCamera);
  EXPECT_FLOAT_EQ(theCamera.eye[0], 12.5f);
  // Two units behind the head: 7.25 - 2 = 5.25.
  EXPECT_FLOAT_EQ(theCamera.eye[1], 5.25f);
  EXPECT_FLOAT_EQ(theCamera.eye[2], 7);
  EXPECT_FLOAT_EQ(theCamera.center[1], 7.25f);
  EXPECT_FLOAT_EQ(theCamera.up[1], 1);
  float nx, ny;
  project(theCamera.projection, 12.5f, 7.25f, 0, nx, ny);
  EXPECT_NEAR(nx, 0, 1e-5) << "the head is in the middle of the screen";
  EXPECT_NEAR(ny, 0, 1e-5);
  float rx, ry, ux, uy;
  project(theCamera.projection, 13.5f, 7.25f, 0, rx, ry);
  project(theCamera.projection, 12.5f, 8.25f, 0, ux, uy);
  EXPECT_GT(rx, 0) << "+x is to the right";
  EXPECT_GT(uy, 0) << "+y is up the screen";
}

// The picture is drawn from the projection worked out here: it must be the one GLU and GL make, to the bit,
// wherever the head is and whatever the screen's shape.
TEST_F(CameraTest, TheProjectionIsTheOneGluPerspectiveAndGluLookAtMake) {
  initHeadless();
  struct Case {
    float x, y, aspect;
  } cases[] = {
      {12.5f, 7.25f, 4.0f / 3}, {0, 0, 4.0f / 3},        {-0.4f, 61.37f, 4.0f / 3}, {499.9f, 499.9f, 4.0f / 3},
      {1.1f, 2.2f, 1.25f},      {250.0001f, 3.3f, 1.6f}, {37.61f, 0.08f, 1},        {-3.7f, -12.9f, 16.0f / 9},
  };
  glMatrixMode(GL_PROJECTION);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " at aspect " << c.aspect);
    // Must come before updateCamera, whose projection depends on it.
    aspectRatio = c.aspect;
    thePlayer.segments.assign(1, RSegment{directionUp, c.x, c.y, -90});
    updateCamera(theCamera);
    const RCamera& cam = theCamera;
    // Both GLU calls multiply onto the current matrix, so it has to start from identity, with the
    // perspective first.
    glLoadIdentity();
    gluPerspective(fieldOfView, aspectRatio, nearPlane, farPlane);
    gluLookAt(cam.eye[0], cam.eye[1], cam.eye[2], cam.center[0], cam.center[1], cam.center[2], cam.up[0], cam.up[1],
              cam.up[2]);
    const RMatrix gl = currentProjection();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(cam.projection[i], gl[i]) << "element " << i;
  }
  glLoadIdentity();
}

// The update runs where there is no GL context (headless play, the soak); the drawing loads what it worked out.
TEST_F(CameraTest, APlayFrameLeavesGLAloneAndTheDrawingLoadsItsCamera) {
  initHeadless();
  currentLevel = 1;
  startLevel();
  // A matrix no camera would give, so any load during the update shows.
  const RMatrix marker = translation(3, 4, 5);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(marker.data());
  glViewport(1, 2, 3, 4);
  updateGame(16);
  // Taken after one frame, so the difference below comes from the head's movement and not from the
  // first update.
  const RCamera before = theCamera;
  updateGame(16);
  EXPECT_EQ(currentProjection(), marker);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 1) << "the viewport is the drawing's to set";
  EXPECT_NE(theCamera.projection, before.projection) << "the camera follows the head that moved";

  pictureX = 16;
  pictureY = 9;
  // Starts in the other mode, so the check below proves that applyCamera switches it.
  glMatrixMode(GL_MODELVIEW);
  applyCamera(theCamera);
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_PROJECTION) << "the world's transforms go onto the projection";
  EXPECT_EQ(currentProjection(), theCamera.projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  const std::array<GLint, 4> picture{viewport[0], viewport[1], viewport[2], viewport[3]};
  EXPECT_EQ(picture, (std::array<GLint, 4>{16, 9, screenWidth, screenHeight}));
  // The offsets are globals, put back by hand; the identity goes to the projection, still the
  // current mode.
  pictureX = pictureY = 0;
  glLoadIdentity();
}
