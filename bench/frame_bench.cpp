// frame_bench: frames per second of the play screen (the autopilot steering) and of the menu, drawn on
// the current SDL video driver, at 1024 x 768 unless a size is given.
//   frame_bench DATA_DIR [FRAMES [WxH]] [--stages] [--segments N[,N...]] [--objects K] [--shots DIR]
//   e.g. under Xvfb: xvfb-run -a -s '-screen 0 1024x768x24' build/bench/frame_bench build/data 600 --stages
// Prints, per screen, frames per second and the median and 99th-percentile frame times.
//   --stages        then plays FRAMES more frames with glFinish between the drawing stages and prints the
//                   median time of each stage (the sum exceeds a plain frame: every stage ends in a flush),
//                   with the fragments it drew past the depth test and the time each fragment took
//   --segments N    then plays FRAMES frames with the snake held at N segments and K objects (default 10)
//                   lying in view, for each N of the list
//   --shots DIR     writes every 25th play frame to DIR as a PPM picture, to compare two builds' pictures
// Every run is deterministic (fixed seed and clock), so two builds given the same arguments draw the same frames.

#include <SDL.h>
#include <time.h>
#include <unistd.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "autopilot.h"
#include "platform/glwindow.h"
#include "drawing.h"
#include "global.h"
#include "main.h"
#include "modules.h"
#include "objects.h"
#include "player.h"
#include "services.h"
#include "world.h"

namespace {
using Clock = std::chrono::steady_clock;
uint32_t gameClock = 1000;

double since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Processor time of all the process's threads (the GL driver's rasterizer threads included), in ms.
double processMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}
std::vector<double> frameCpu;  // processor time of each timed frame, filled beside the wall times

double median(std::vector<double> ms) {
  if (ms.empty()) return 0;
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

// Beside the wall times, the median processor time of a frame (all threads): a measure of work that the
// machine's load moves less.
void report(const std::string& screen, std::vector<double> ms) {
  double cpu = median(frameCpu);
  frameCpu.clear();
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  double total = 0;
  for (double m : ms) total += m;
  double p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  std::printf("%-12s %6zu frames  %8.1f fps  median %6.2f ms  p99 %6.2f ms  cpu %6.2f ms/frame\n", screen.c_str(),
              ms.size(), 1000.0 * ms.size() / total, median(ms), p99, cpu);
}

// Stage timing: the time from one stage mark to the next, after a glFinish, goes to the earlier stage.
constexpr size_t stageCount = static_cast<size_t>(DrawStage::count) + 2;
constexpr size_t stageUpdate = static_cast<size_t>(DrawStage::count);  // clearing and the simulation
constexpr size_t stageSwap = stageUpdate + 1;
const char* const stageNames[stageCount] = {
    "background cubes",   "field",     "snake and glow",   "trail",      "objects",
    "HUD bars and arrow", "HUD texts", "clear and update", "buffer swap"};
std::array<double, stageCount> stageTime;
std::array<double, stageCount> stageFragments;  // fragments past the depth test, from an occlusion query
size_t currentStage = stageUpdate;
Clock::time_point stageStart;

// The occlusion query's entry points; null where the driver has none, and then no fragment counts.
PFNGLGENQUERIESPROC genQueries;
PFNGLBEGINQUERYPROC beginQuery;
PFNGLENDQUERYPROC endQuery;
PFNGLGETQUERYOBJECTUIVPROC queryResult;
GLuint fragmentQuery;
bool counting = false;

void loadQueries() {
  genQueries = reinterpret_cast<PFNGLGENQUERIESPROC>(SDL_GL_GetProcAddress("glGenQueries"));
  beginQuery = reinterpret_cast<PFNGLBEGINQUERYPROC>(SDL_GL_GetProcAddress("glBeginQuery"));
  endQuery = reinterpret_cast<PFNGLENDQUERYPROC>(SDL_GL_GetProcAddress("glEndQuery"));
  queryResult = reinterpret_cast<PFNGLGETQUERYOBJECTUIVPROC>(SDL_GL_GetProcAddress("glGetQueryObjectuiv"));
  if (genQueries && beginQuery && endQuery && queryResult) genQueries(1, &fragmentQuery);
}

void enterStage(size_t stage) {
  glFinish();
  auto now = Clock::now();
  stageTime[currentStage] += std::chrono::duration<double, std::milli>(now - stageStart).count();
  if (counting) {
    endQuery(GL_SAMPLES_PASSED);
    GLuint fragments = 0;
    queryResult(fragmentQuery, GL_QUERY_RESULT, &fragments);
    stageFragments[currentStage] += fragments;
    counting = false;
  }
  // The swap and the clear lie outside the query: a query may not span the end of a frame.
  if (fragmentQuery != 0 && stage != stageSwap && stage != stageUpdate) {
    beginQuery(GL_SAMPLES_PASSED, fragmentQuery);
    counting = true;
  }
  stageStart = Clock::now();
  currentStage = stage;
}

std::string shotDir;
int shotCount = 0;
bool shootThisFrame = false;

void writeShot() {
  std::vector<unsigned char> pixels(static_cast<size_t>(screenWidth) * screenHeight * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, screenWidth, screenHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  char name[64];
  std::snprintf(name, sizeof name, "/play-%04d.ppm", shotCount++);
  if (FILE* file = std::fopen((shotDir + name).c_str(), "wb")) {
    std::fprintf(file, "P6\n%d %d\n255\n", screenWidth, screenHeight);
    // GL rows run bottom-up.
    for (int row = screenHeight - 1; row >= 0; --row)
      std::fwrite(pixels.data() + static_cast<size_t>(row) * screenWidth * 3, 1, static_cast<size_t>(screenWidth) * 3,
                  file);
    std::fclose(file);
  }
}

// Keeps the snake at `segments` and `objects` bonuses alive on free cells within view of the head.
std::mt19937 placement(11);
void holdLoad(size_t segments, int objects) {
  if (thePlayer.segments.empty()) return;
  thePlayer.lives = 3;  // the run never ends in the menu
  if (thePlayer.segments.size() < segments) thePlayer.grow(static_cast<int32_t>(segments - thePlayer.segments.size()));
  if (thePlayer.segments.size() > segments) thePlayer.grow(-static_cast<int32_t>(thePlayer.segments.size() - segments));
  int alive = 0;
  const RSegment& head = thePlayer.segments[0];
  int32_t hx = roundEven(head.x), hy = roundEven(head.y);
  for (int32_t slot = 1; slot <= objectCount; ++slot)
    if (objectAlive[slot] && std::abs(fieldObjects[slot]->x - hx) <= viewRadiusX &&
        std::abs(fieldObjects[slot]->y - hy) <= viewRadiusY)
      ++alive;
  static uint16_t kind = objectTarget;
  for (int attempt = 0; alive < objects && attempt < 200; ++attempt) {
    int32_t x = hx + static_cast<int32_t>(placement() % (2 * viewRadiusX + 1)) - viewRadiusX;
    int32_t y = hy + static_cast<int32_t>(placement() % (2 * viewRadiusY + 1)) - viewRadiusY;
    if (std::abs(x - hx) + std::abs(y - hy) < 3 || cellKindAt(x, y) != 0) continue;
    bool taken = false;
    for (int32_t slot = 1; slot <= objectCount; ++slot)
      taken = taken || (objectAlive[slot] && fieldObjects[slot]->x == x && fieldObjects[slot]->y == y);
    if (taken) continue;
    // Score and life bonuses only: they neither shorten the snake nor slow the clock.
    kind = kind == objectScore ? objectLife : objectScore;
    spawnObject(x, y, kind);
    ++alive;
  }
}

struct Options {
  const char* dataDir = nullptr;
  int frames = 1000;
  bool stages = false;
  std::vector<size_t> segments;
  int objects = 10;
};

bool parseOptions(int argc, char** argv, Options& options) {
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool hasValue = i + 1 < argc;
    if (arg == "--stages") {
      options.stages = true;
    } else if (arg == "--segments" && hasValue) {
      std::string list = argv[++i];
      for (size_t pos = 0; pos <= list.size();) {
        size_t comma = std::min(list.find(',', pos), list.size());
        int n = std::atoi(list.substr(pos, comma - pos).c_str());
        if (n < 1) return false;
        options.segments.push_back(static_cast<size_t>(n));
        pos = comma + 1;
      }
    } else if (arg == "--objects" && hasValue) {
      options.objects = std::atoi(argv[++i]);
    } else if (arg == "--shots" && hasValue) {
      shotDir = argv[++i];
    } else if (arg.rfind("--", 0) == 0) {
      return false;
    } else if (positional == 0) {
      options.dataDir = argv[i];
      ++positional;
    } else if (positional == 1) {
      options.frames = std::atoi(argv[i]);
      ++positional;
    } else if (positional == 2) {
      if (std::sscanf(argv[i], "%dx%d", &screenWidth, &screenHeight) != 2 || screenWidth < 64 || screenHeight < 48) {
        std::fprintf(stderr, "frame_bench: size %s is not WxH of at least 64x48\n", argv[i]);
        return false;
      }
      ++positional;
    } else {
      return false;
    }
  }
  return options.dataDir && options.frames > 0;
}

Autopilot pilot;

// Plays until `frames` play frames are timed; `before` runs ahead of each play frame, `after` after it.
template <typename Before, typename After>
std::vector<double> play(int frames, Before before, After after) {
  std::vector<double> times;
  int idle = 0;
  while (times.size() < static_cast<size_t>(frames)) {
    if (++idle > 20000) {
      std::fprintf(stderr, "frame_bench: the game never reached play (are the levels in the data folder?)\n");
      std::exit(1);
    }
    if (uint32_t key = pilot.decide(16)) windowProc(messageKeyDown, key, 0);
    bool playing = !introActive && !menuActive;
    if (playing) before();
    playing = !introActive && !menuActive;
    shootThisFrame = playing && !shotDir.empty() && times.size() % 25 == 0;
    auto start = Clock::now();
    double cpuStart = processMs();
    gameClock += 16;
    runFrame();
    glFinish();
    if (playing) {
      idle = 0;
      times.push_back(since(start));
      frameCpu.push_back(processMs() - cpuStart);
      after();
    }
    SDL_PumpEvents();
  }
  return times;
}
// Plays `frames` more frames with glFinish between the stages and prints each stage's median time.
void stageTable(int frames, const std::string& label, const std::function<void()>& load) {
  std::array<std::vector<double>, stageCount> stages, fragments;
  drawStageHook = [](DrawStage stage) { enterStage(static_cast<size_t>(stage)); };
  std::string dir = shotDir;
  shotDir.clear();  // the stage run draws the same pictures; keep its timing clean
  std::vector<double> times = play(
      frames,
      [&load] {
        load();
        stageTime.fill(0);
        stageFragments.fill(0);
        currentStage = stageUpdate;
        stageStart = Clock::now();
      },
      [&stages, &fragments] {
        enterStage(stageUpdate);  // closes the buffer swap
        for (size_t s = 0; s < stageCount; ++s) {
          stages[s].push_back(stageTime[s]);
          fragments[s].push_back(stageFragments[s]);
        }
      });
  drawStageHook = nullptr;
  frameCpu.clear();
  shotDir = dir;
  std::printf("stages of %s, median of %d frames, each stage ended by glFinish:\n", label.c_str(), frames);
  double sum = 0;
  for (size_t s :
       {stageUpdate, size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{4}, size_t{5}, size_t{6}, stageSwap}) {
    double m = median(stages[s]);
    sum += m;
    double f = median(fragments[s]) / 1000;
    if (fragmentQuery != 0 && f > 0)
      std::printf("  %-20s %7.2f ms  %7.0f k fragments  %5.1f ns each\n", stageNames[s], m, f, m * 1000 / f);
    else std::printf("  %-20s %7.2f ms\n", stageNames[s], m);
  }
  std::printf("  %-20s %7.2f ms  (frame median with the flushes %.2f ms)\n", "sum of medians", sum, median(times));
}
}  // namespace

int main(int argc, char** argv) {
  screenWidth = 1024;
  screenHeight = 768;
  Options options;
  if (!parseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: frame_bench DATA_DIR [FRAMES [WxH]] [--stages] [--segments N[,N...]] [--objects K] "
                 "[--shots DIR]\n");
    return 2;
  }
  if (!shotDir.empty() && shotDir[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) shotDir = std::string(cwd) + "/" + shotDir;
  }
  if (chdir(options.dataDir) != 0) {
    std::fprintf(stderr, "frame_bench: no data folder %s\n", options.dataDir);
    return 2;
  }
  // On the current video driver, in a window that shows: what a player's machine draws.
  if (!startGLVideo("frame_bench", false)) return 1;
  GLWindow gl = openGLWindow("frame_bench", screenWidth, screenHeight, SDL_WINDOW_BORDERLESS);
  if (!gl.context) return 1;
  SDL_Window* window = gl.window;
  SDL_GL_SetSwapInterval(0);  // measure drawing, not the display's refresh
  loadQueries();
  std::printf("driver %s, renderer %s, %dx%d\n", SDL_GetCurrentVideoDriver(),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)), screenWidth, screenHeight);
  services.tick = [] { return gameClock; };
  services.swapBuffers = [window] {
    if (shootThisFrame) writeShot();
    if (drawStageHook) enterStage(stageSwap);
    SDL_GL_SwapWindow(window);
  };
  startGame();
  seedRandom(7);

  std::vector<double> menu;
  windowProc(messageKeyDown, keyEnter, 0);  // the intro gives way to the menu
  for (int i = 0; i < options.frames; ++i) {
    auto start = Clock::now();
    double cpuStart = processMs();
    gameClock += 16;
    runFrame();
    glFinish();
    menu.push_back(since(start));
    frameCpu.push_back(processMs() - cpuStart);
    SDL_PumpEvents();
  }
  report("menu", menu);
  const auto nothing = [] {};
  report("play", play(options.frames, nothing, nothing));
  std::fflush(stdout);

  if (options.stages) stageTable(options.frames, "play", [] {});
  for (size_t n : options.segments) {
    auto load = [n, &options] { holdLoad(n, options.objects); };
    report("segments " + std::to_string(n), play(options.frames, load, [] {}));
    if (options.stages) stageTable(options.frames, "segments " + std::to_string(n), load);
  }
  closeGLWindow(gl);
  SDL_Quit();
  return 0;
}
