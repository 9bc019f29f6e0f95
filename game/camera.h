#pragma once
// camera: the follow camera of the play screen.

#include <cstdint>

struct RCamera {
  float eye[3] = {0, 0, 0};
  float center[3] = {0, 0, 0};
  float up[3] = {0, 0, 0};
  uint16_t mode = 0;  // 0: the follow camera, the only one the game uses
};

extern RCamera theCamera;  // filled every frame of play by applyCamera

// Fills the camera from the head and multiplies viewport, perspective and look-at onto the current
// (projection) matrix, which beginFrame left at identity.
void applyCamera(RCamera& camera);
