#include "fullscreen.h"

#include "services.h"

bool setDisplayMode(int32_t width, int32_t height, int32_t bits) {
  return services.setDisplayMode && services.setDisplayMode(width, height, bits);
}

void restoreDisplayMode() {
  if (services.restoreDisplayMode) services.restoreDisplayMode();
}
