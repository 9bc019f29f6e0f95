// BMP bytes of any kind: an accepted bitmap holds exactly its padded rows and fits a texture's sizes.
#include <cstdint>
#include <cstdlib>

#include "textures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RBitmap bitmap = parseBitmap(data, size);
  if (bitmap.pixels.empty()) return 0;
  // loadBitmapTexture hands width and height on as 16-bit sizes with rows packed to four bytes.
  if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.width > 0xFFFF || bitmap.height > 0xFFFF) std::abort();
  const size_t stride = (static_cast<size_t>(bitmap.width) * 3 + 3) & ~static_cast<size_t>(3);
  if (bitmap.pixels.size() != stride * static_cast<size_t>(bitmap.height)) std::abort();
  return 0;
}
