// vorlix-screenshots: draws the game's screens on an offscreen GL context and writes them as PNG files.
//   vorlix-screenshots DATA_DIR OUT_DIR [WIDTHxHEIGHT ...]   (default 1024x768)
// Every scene is deterministic: a fixed seed, a fixed clock and scripted keys.

#include <SDL.h>
#include <png.h>
#include <unistd.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "global.h"
#include "main.h"
#include "menu.h"
#include "modules.h"
#include "objects.h"
#include "platform/glwindow.h"
#include "player.h"
#include "services.h"
#include "splash.h"

namespace {
// The clock in milliseconds that the game reads once main has put it behind services.tick.
// frames() moves it on and freshGame() sets it back to 1000, so time passes only as frames are
// run, however long drawing takes.
uint32_t fakeTick = 1000;

// Reads the back buffer of the current GL context, so it must run after a scene's last frame and
// before the window closes. False when the file can't be opened or libpng reports an error.
bool writePng(const std::string& path, int width, int height) {
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
  // Rows must come tightly packed to fit the buffer. With GL's default alignment of 4, a width of
  // 1023 would take 3072 bytes a row instead of 3069 and write past its end.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here with a nonzero value, so this one branch cleans
  // up for every png call below.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // GL rows run bottom-up.
  for (int row = height - 1; row >= 0; --row) png_write_row(png, pixels.data() + static_cast<size_t>(row) * width * 3);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  return true;
}

// Runs frames of a fixed length; the last one stays in the back buffer for reading.
void frames(int count, uint32_t ms = 16) {
  for (int i = 0; i < count; ++i) {
    // The clock moves before the frame is drawn, so even the first frame sees time pass.
    fakeTick += ms;
    runFrame();
  }
}

// Calls the game's window procedure directly, without an SDL event; no key release follows.
void key(uint32_t code) { windowProc(messageKeyDown, code, 0); }

struct Scene {
  const char* name;
  std::function<void()> setUp;
};

// Starts the game afresh at the current resolution, as start-up does after the launcher.
void freshGame() {
  // The size is carried over the reset, so startGame() sees the one main chose for this picture.
  int width = screenWidth, height = screenHeight;
  resetGlobals();
  screenWidth = width;
  screenHeight = height;
  clearObjects();
  introMessage.clear();
  introTime = 0;
  introFadingOut = false;
  menuTime = 0;
  fakeTick = 1000;
  startGame();
  // Seeded after startGame(), so a scene's random numbers begin at the same point whatever
  // start-up has drawn.
  seedRandom(2024);
}

// Each setUp starts from freshGame(), so no scene depends on the one before, and must end with
// frames() to leave its picture in the back buffer.
const Scene scenes[] = {
    {"intro", [] { frames(344); }},  // the timer near its top: every line shown
    {"message",
     [] {
       key(keyEnter);
       showMessage("YOU WIN!");
       frames(90);
     }},
    {"menu",
     [] {
       key(keyEnter);
       frames(60);
     }},
    {"menu-level5",
     [] {
       key(keyEnter);
       key(keyUp);
       key(keyUp);
       for (int i = 0; i < 4; ++i) key(keyEnter);
       frames(60);
     }},
    {"menu-locked",  // "play" on the fifth level before the other four are passed
     [] {
       key(keyEnter);
       key(keyUp);
       key(keyUp);
       for (int i = 0; i < 4; ++i) key(keyEnter);
       key(keyDown);
       key(keyDown);
       key(keyEnter);
       frames(60);
     }},
    {"play",
     [] {
       key(keyEnter);
       key(keyEnter);
       frames(40);
     }},
    {"play-paused",
     [] {
       key(keyEnter);
       key(keyEnter);
       frames(90);
       thePlayer.turnTime = 200;
       key(keyLeft);
       frames(30);
       messageText = "slo-mo";
       messageTime = 3000;
       slowMotion = 0.6f;
       // Two more frames, so that the picture shows the state after this key.
       key(keyP);
       frames(2);
     }},
};
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: vorlix-screenshots DATA_DIR OUT_DIR [WIDTHxHEIGHT ...]\n");
    return 2;
  }
  std::string outDir = argv[2];
  // Made absolute before the chdir below, which would otherwise move a relative folder: "shots"
  // started from /work becomes /work/shots.
  if (outDir[0] != '/') outDir = std::string(getenv("PWD") ? getenv("PWD") : ".") + "/" + outDir;
  std::vector<std::pair<int, int>> sizes;
  for (int i = 3; i < argc; ++i) {
    int w = 0, h = 0;
    if (std::sscanf(argv[i], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) {
      std::fprintf(stderr, "vorlix-screenshots: bad size \"%s\"\n", argv[i]);
      return 2;
    }
    sizes.push_back({w, h});
  }
  if (sizes.empty()) sizes.push_back({1024, 768});
  if (chdir(argv[1]) != 0) {
    std::fprintf(stderr, "vorlix-screenshots: no data folder %s\n", argv[1]);
    return 2;
  }
  if (!startGLVideo("vorlix-screenshots")) return 1;
  services.tick = [] { return fakeTick; };
  int status = 0;
  for (auto [w, h] : sizes) {
    GLWindow gl = openGLWindow("vorlix-screenshots", w, h);
    if (!gl.context) return 1;
    for (const Scene& scene : scenes) {
      screenWidth = w;
      screenHeight = h;
      freshGame();
      scene.setUp();
      std::string path = outDir + "/" + scene.name + "-" + std::to_string(w) + "x" + std::to_string(h) + ".png";
      if (!writePng(path, w, h)) {
        std::fprintf(stderr, "vorlix-screenshots: cannot write %s\n", path.c_str());
        // A failed picture only marks the exit status; the remaining scenes and sizes are still
        // drawn.
        status = 1;
      } else {
        std::printf("%s\n", path.c_str());
      }
    }
    closeGLWindow(gl);
  }
  SDL_Quit();
  return status;
}
