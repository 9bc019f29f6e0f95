/*
 * Derives the view from the head on each call: the eye sits 2 behind it in y and 7 above its
 * plane, which tilts the picture slightly.
 */
#include "camera.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "fullscreen.h"
#include "global.h"
#include "player.h"

RCamera theCamera;

void applyCamera(RCamera& camera) {
  setGameViewport();
  gluPerspective(fieldOfView, aspectRatio, nearPlane, farPlane);
  // Otherwise the vectors already stored in the camera are used unchanged.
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
  gluLookAt(camera.eye[0], camera.eye[1], camera.eye[2], camera.center[0], camera.center[1], camera.center[2],
            camera.up[0], camera.up[1], camera.up[2]);
}
