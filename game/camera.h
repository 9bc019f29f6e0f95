#pragma once
// camera: the follow camera of the play screen, worked out in the update and loaded by the drawing.

#include <cstdint>

#include "matrix.h"

struct RCamera {
  float eye[3] = {0, 0, 0};
  float center[3] = {0, 0, 0};
  float up[3] = {0, 0, 0};
  uint16_t mode = 0;  // 0: the follow camera, the only one the game uses
  // The perspective of the view settings times the look-at from eye to center, as GL's projection matrix
  // holds it once gluPerspective and gluLookAt have gone onto an identity (updateCamera).
  RMatrix projection{};
};

extern RCamera theCamera;  // worked out every frame of play by updateCamera, loaded by applyCamera

// Once per frame of play, after the snake and the objects have moved: mode 0 sets the eye 7 above and 2
// behind the head, looking at it with +y up the screen; then works out the projection. Calls no GL.
void updateCamera(RCamera& camera);
// The play screen's drawing: sets the viewport to the game picture and loads the camera's projection onto
// the projection matrix, which stays current.
void applyCamera(const RCamera& camera);
