/*
 * Forwards display mode changes to the hooks in services: with a null hook, setting a mode reports
 * false and restoring does nothing.
 */
#include "fullscreen.h"

#include <GL/gl.h>

#include "global.h"
#include "services.h"

int32_t pictureX;
int32_t pictureY;

bool setDisplayMode(int32_t width, int32_t height, int32_t bits) {
  return services.setDisplayMode && services.setDisplayMode(width, height, bits);
}

void restoreDisplayMode() {
  if (services.restoreDisplayMode) services.restoreDisplayMode();
}

void restoreDisplay() {
  if (fullscreenMode) restoreDisplayMode();
}

void setGameViewport() { glViewport(pictureX, pictureY, screenWidth, screenHeight); }
