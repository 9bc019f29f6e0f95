// BMP bytes of any kind as the window icon or a launcher box: a picture the bounds let through reaches SDL's
// own reader, and whatever SDL makes of it stays within those bounds.
#include <SDL.h>

#include <cstdint>
#include <cstdlib>

#include "layer.h"
#include "textures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!bitmapFits(data, size, pictureSideLimit)) return 0;
  SDL_Surface* picture = SDL_LoadBMP_RW(SDL_RWFromConstMem(data, static_cast<int>(size)), 1);
  if (!picture) return 0;
  if (picture->w <= 0 || picture->h <= 0 || picture->w > pictureSideLimit || picture->h > pictureSideLimit)
    std::abort();
  SDL_FreeSurface(picture);
  return 0;
}
