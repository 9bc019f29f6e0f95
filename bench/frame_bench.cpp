// frame_bench: frames per second of the play screen (the autopilot steering) and of the menu, drawn on
// the current SDL video driver, at 1024 x 768 unless a size is given.
//   frame_bench DATA_DIR [FRAMES [WxH]]   e.g. under Xvfb: xvfb-run -a build/bench/frame_bench build/data 2000
// Prints, per screen, frames per second and the median and 99th-percentile frame times.

#include <SDL.h>
#include <unistd.h>

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "autopilot.h"
#include "global.h"
#include "main.h"
#include "modules.h"
#include "services.h"

namespace {
uint32_t gameClock = 1000;

void report(const char* screen, std::vector<double>& ms) {
  std::sort(ms.begin(), ms.end());
  double total = 0;
  for (double m : ms) total += m;
  double median = ms[ms.size() / 2];
  double p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  std::printf("%-5s %6zu frames  %8.1f fps  median %6.2f ms  p99 %6.2f ms\n", screen, ms.size(),
              1000.0 * ms.size() / total, median, p99);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: frame_bench DATA_DIR [FRAMES [WxH]]\n");
    return 2;
  }
  int frames = argc > 2 ? std::atoi(argv[2]) : 1000;
  screenWidth = 1024;
  screenHeight = 768;
  if (argc > 3 && (std::sscanf(argv[3], "%dx%d", &screenWidth, &screenHeight) != 2 || screenWidth < 64 ||
                   screenHeight < 48)) {
    std::fprintf(stderr, "frame_bench: size %s is not WxH of at least 64x48\n", argv[3]);
    return 2;
  }
  if (chdir(argv[1]) != 0) {
    std::fprintf(stderr, "frame_bench: no data folder %s\n", argv[1]);
    return 2;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "frame_bench: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* window =
      SDL_CreateWindow("frame_bench", 0, 0, screenWidth, screenHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "frame_bench: no GL context: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetSwapInterval(0);  // measure drawing, not the display's refresh
  std::printf("driver %s, renderer %s\n", SDL_GetCurrentVideoDriver(),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  services.tick = [] { return gameClock; };
  services.swapBuffers = [window] { SDL_GL_SwapWindow(window); };
  startGame();
  seedRandom(7);

  Autopilot pilot;
  std::vector<double> menu, play;
  windowProc(messageKeyDown, keyEnter, 0);  // the intro gives way to the menu
  for (int i = 0; i < frames; ++i) {
    auto start = std::chrono::steady_clock::now();
    gameClock += 16;
    runFrame();
    glFinish();
    menu.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    SDL_PumpEvents();
  }
  while (play.size() < static_cast<size_t>(frames)) {
    if (uint32_t key = pilot.decide(16)) windowProc(messageKeyDown, key, 0);
    bool playing = !introActive && !menuActive;
    auto start = std::chrono::steady_clock::now();
    gameClock += 16;
    runFrame();
    glFinish();
    if (playing)
      play.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    SDL_PumpEvents();
  }
  report("menu", menu);
  report("play", play);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
