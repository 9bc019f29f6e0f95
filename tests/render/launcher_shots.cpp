// vorlix-launcher-shots: draws the launcher with SDL's software renderer on a plain surface (no window,
// no video driver) and writes its pictures as PNG files.
//   vorlix-launcher-shots DATA_DIR OUT_DIR [sizes, ignored: the launcher has one size]
// launcher.png: a new window with the start-up settings; launcher-choices.png: after clicks on "800 x 600",
// "fullscreen" and "enable music"; loading.png: after "run".
#include <SDL.h>
#include <SDL_ttf.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "global.h"
#include "launcher.h"
#include "setup.h"

namespace {
bool writePng(SDL_Surface* surface, const std::string& path) {
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
  if (!rgb) return false;
  FILE* file = std::fopen(path.c_str(), "wb");
  bool written = false;
  if (file) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (!setjmp(png_jmpbuf(png))) {
      png_init_io(png, file);
      png_set_IHDR(png, info, rgb->w, rgb->h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                   PNG_FILTER_TYPE_DEFAULT);
      png_write_info(png, info);
      for (int row = 0; row < rgb->h; ++row) png_write_row(png, static_cast<png_bytep>(rgb->pixels) + row * rgb->pitch);
      png_write_end(png, nullptr);
      written = true;
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
  }
  SDL_FreeSurface(rgb);
  return written;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: vorlix-launcher-shots DATA_DIR OUT_DIR\n");
    return 2;
  }
  const std::string out = argv[2];
  if (chdir(argv[1]) != 0) {
    std::fprintf(stderr, "cannot enter %s\n", argv[1]);
    return 1;
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 170, 316, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!renderer) {
    std::fprintf(stderr, "no software renderer: %s\n", SDL_GetError());
    return 1;
  }
  bool ok = true;
  {
    LauncherArt art(renderer);
    std::string next;
    setupWindow.create = [](int32_t, int32_t) { return true; };
    setupWindow.draw = [&](const SetupPicture& picture) {
      art.draw(picture);
      SDL_RenderPresent(renderer);
      if (!next.empty()) ok = writePng(surface, out + "/" + next) && ok;
      next.clear();
    };
    resetGlobals();
    next = "launcher.png";
    createSetupWindow(170, 316);
    setupWindowProc(messageLeftButtonDown, 0, clickAt(100, 88));
    setupWindowProc(messageLeftButtonDown, 0, clickAt(100, 128));
    next = "launcher-choices.png";
    setupWindowProc(messageLeftButtonDown, 0, clickAt(100, 245));
    runChosen = true;
    next = "loading.png";
    drawSetup();
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  TTF_Quit();
  SDL_Quit();
  return ok ? 0 : 1;
}
