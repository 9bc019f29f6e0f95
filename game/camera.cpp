#include "camera.h"

#include <GL/gl.h>

#include <cmath>

#include "fullscreen.h"
#include "global.h"
#include "player.h"

RCamera theCamera;

namespace {
// The products, quotients and roundings below are those of GLU and GL on the way to the same matrix, step by
// step, so the picture drawn from this projection is the one gluPerspective and gluLookAt gave.

// gluPerspective's matrix: worked out in double, held in float as GL takes it.
RMatrix perspective(double fovy, double aspect, double zNear, double zFar) {
  const double radians = fovy / 2 * matrixPi / 180;
  const double deltaZ = zFar - zNear;
  const double sine = std::sin(radians);
  // GLU leaves the matrix alone for a view that has no extent.
  if (deltaZ == 0 || sine == 0 || aspect == 0) return identityMatrix();
  const double cotangent = std::cos(radians) / sine;
  RMatrix m = identityMatrix();
  m[0] = static_cast<float>(cotangent / aspect);
  m[5] = static_cast<float>(cotangent);
  m[10] = static_cast<float>(-(zFar + zNear) / deltaZ);
  m[11] = -1;
  m[14] = static_cast<float>(-2 * zNear * zFar / deltaZ);
  m[15] = 0;
  return m;
}

void normalize(float v[3]) {
  const float r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (r == 0) return;
  v[0] /= r;
  v[1] /= r;
  v[2] /= r;
}

void cross(const float a[3], const float b[3], float result[3]) {
  result[0] = a[1] * b[2] - a[2] * b[1];
  result[1] = a[2] * b[0] - a[0] * b[2];
  result[2] = a[0] * b[1] - a[1] * b[0];
}

// gluLookAt's rotation, in float as GLU works it out; the move of the eye to the origin follows apart.
RMatrix lookAtRotation(const RCamera& camera) {
  float forward[3], side[3], up[3];
  for (int i = 0; i < 3; ++i) {
    forward[i] = static_cast<float>(static_cast<double>(camera.center[i]) - camera.eye[i]);
    up[i] = camera.up[i];
  }
  normalize(forward);
  cross(forward, up, side);
  normalize(side);
  cross(side, forward, up);
  RMatrix m = identityMatrix();
  for (int i = 0; i < 3; ++i) {
    m[i * 4] = side[i];
    m[i * 4 + 1] = up[i];
    m[i * 4 + 2] = -forward[i];
  }
  return m;
}

// glTranslatef onto m: GL changes the last column alone, in this order.
void translate(RMatrix& m, float x, float y, float z) {
  for (int row = 0; row < 4; ++row) m[12 + row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
}
}  // namespace

void updateCamera(RCamera& camera) {
  if (camera.mode == 0 && !thePlayer.segments.empty()) {
    const RSegment& head = thePlayer.segments[0];
    camera.eye[0] = head.x;
    camera.eye[1] = head.y - 2;
    camera.eye[2] = 7;
    camera.center[0] = head.x;
    camera.center[1] = head.y;
    camera.center[2] = 0;
    camera.up[0] = 0;
    camera.up[1] = 1;
    camera.up[2] = 0;
  }
  camera.projection = identityMatrix() * perspective(fieldOfView, aspectRatio, nearPlane, farPlane);
  camera.projection = camera.projection * lookAtRotation(camera);
  translate(camera.projection, -camera.eye[0], -camera.eye[1], -camera.eye[2]);
}

void applyCamera(const RCamera& camera) {
  setGameViewport();
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(camera.projection.data());
}
