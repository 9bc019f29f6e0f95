/*
 * Applies the camera for a known head position, then checks both the vectors it stored and where
 * world points land through the projection matrix it left in GL.
 */
#include "camera.h"

#include <GL/gl.h>

#include "fixtures.h"
#include "global.h"
#include "player.h"

namespace {
class CameraTest : public GameTest {};

// Where a world point lands in normalised device coordinates under the current projection matrix.
void project(float x, float y, float z, float& nx, float& ny) {
  GLfloat m[16];
  glGetFloatv(GL_PROJECTION_MATRIX, m);
  // GL keeps matrices column by column, so a row is every fourth element; the z row is skipped
  // because only the screen position matters.
  float cx = m[0] * x + m[4] * y + m[8] * z + m[12];
  float cy = m[1] * x + m[5] * y + m[9] * z + m[13];
  float cw = m[3] * x + m[7] * y + m[11] * z + m[15];
  nx = cx / cw;
  ny = cy / cw;
}
}  // namespace

TEST_F(CameraTest, TheCameraHangsAboveAndBehindTheHeadLookingAtIt) {
  initHeadless();
  thePlayer.segments.assign(1, RSegment{3, 12.5f, 7.25f, -90});
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  applyCamera(theCamera);
  // The eye keeps the head's x, sits 2 lower in y (7.25 - 2 = 5.25) and 7 above the field.
  EXPECT_FLOAT_EQ(theCamera.eye[0], 12.5f);
  EXPECT_FLOAT_EQ(theCamera.eye[1], 5.25f);
  EXPECT_FLOAT_EQ(theCamera.eye[2], 7);
  EXPECT_FLOAT_EQ(theCamera.center[1], 7.25f);
  EXPECT_FLOAT_EQ(theCamera.up[1], 1);
  float nx, ny;
  project(12.5f, 7.25f, 0, nx, ny);
  EXPECT_NEAR(nx, 0, 1e-5) << "the head is in the middle of the screen";
  EXPECT_NEAR(ny, 0, 1e-5);
  float rx, ry, ux, uy;
  project(13.5f, 7.25f, 0, rx, ry);
  project(12.5f, 8.25f, 0, ux, uy);
  EXPECT_GT(rx, 0) << "+x is to the right";
  EXPECT_GT(uy, 0) << "+y is up the screen";
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], screenWidth);
  EXPECT_EQ(viewport[3], screenHeight);
  glLoadIdentity();
}
