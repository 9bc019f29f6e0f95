// The small BMP pictures of the desktop side: the window icon and the launcher's boxes.
#include <SDL.h>

#include "datafile.h"
#include "layer.h"
#include "textures.h"

SDL_Surface* loadPicture(const std::string& path) {
  std::string bytes;
  // SDL sizes its surface from the header before reading a pixel: a 64-byte file could claim gigabytes.
  if (readFileText(path, bytes, pictureFileLimit) != 0) return nullptr;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  if (!bitmapFits(data, bytes.size(), pictureSideLimit)) return nullptr;
  return SDL_LoadBMP_RW(SDL_RWFromConstMem(data, static_cast<int>(bytes.size())), 1);
}
