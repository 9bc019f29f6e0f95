#include "textures.h"

#include "global.h"

// Placeholder until the BMP reader lands: every texture stays 0 (untextured).
void loadTextures() {}
uint32_t loadBitmapTexture(const std::string&) { return 0; }
uint32_t createTexture(uint16_t, uint16_t, const uint8_t*) { return 0; }
void swapRedBlue(uint8_t* pixels, int32_t count) {
  for (int32_t i = 0; i < count; ++i) std::swap(pixels[3 * i], pixels[3 * i + 2]);
}
