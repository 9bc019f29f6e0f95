// startup_bench: the time from the launcher's "run" to the first drawn intro frame, step by step, along
// the program's own path (music, game window, GL context, textures, models, fonts, first frame), and the
// resident memory after it. Run it from anywhere; the steps read the data folder given.
//   startup_bench DATA_DIR [RUNS]   e.g. SDL_AUDIODRIVER=disk xvfb-run -a build/bench/startup_bench build/data 5
// Prints the median of each step over the runs (one process per run, so every run starts cold in-process).

#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "audio.h"
#include "font.h"
#include "global.h"
#include "light.h"
#include "main.h"
#include "models.h"
#include "modules.h"
#include "platform.h"
#include "services.h"
#include "sound.h"
#include "textures.h"

namespace {
using Clock = std::chrono::steady_clock;

const char* const stepNames[] = {"music started", "game window", "GL context",    "textures",
                                 "models",        "fonts",       "rest of start", "first intro frame"};
constexpr int stepCount = sizeof stepNames / sizeof stepNames[0];

long residentKb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "VmRSS:") {
      status >> value;
      return value;
    }
    status.ignore(256, '\n');
  }
  return 0;
}

long residentAt[stepCount];  // kB after each step, in the child

// One start in this process; writes the step times in ms to times.
bool startOnce(double times[stepCount], long& residentAfter) {
  std::string error;
  if (!startPlatform(error)) {
    std::fprintf(stderr, "startup_bench: %s\n", error.c_str());
    return false;
  }
  installAudioServices();
  // What the launcher does while it waits for the player.
  if (services.prepareGraphics) services.prepareGraphics();
  auto mark = Clock::now();
  auto lap = [&mark, times](double& slot) {
    auto now = Clock::now();
    slot = std::chrono::duration<double, std::milli>(now - mark).count();
    residentAt[&slot - times] = residentKb();
    mark = Clock::now();
  };
  // "run" in the launcher: the music starts, then the game window and its context.
  playMusic(0);
  lap(times[0]);
  if (!createGameWindow(screenWidth, screenHeight, error)) return false;
  lap(times[1]);
  if (!createGLContext(error)) return false;
  lap(times[2]);
  // startGame's own steps, timed apart; then the rest of initGame as it runs there.
  loadTextures();
  lap(times[3]);
  loadModels();
  lap(times[4]);
  createFonts("impact", roundEven(screenWidth * 0.029296875), roundEven(screenHeight * (22.0 / 768.0)));
  lap(times[5]);
  initSimulation();
  glEnable(GL_BLEND);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_COLOR_MATERIAL);
  glCullFace(GL_FRONT);
  setupLight(0);
  resetFrameClock();
  showGameWindow();
  lap(times[6]);
  runFrame();
  glFinish();
  lap(times[7]);
  residentAfter = residentKb();
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: startup_bench DATA_DIR [RUNS]\n");
    return 2;
  }
  int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  if (chdir(argv[1]) != 0) {
    std::fprintf(stderr, "startup_bench: no data folder %s\n", argv[1]);
    return 2;
  }
  std::vector<std::vector<double>> steps(2 * stepCount + 1);  // times, total, then resident MB after each
  std::vector<long> resident;
  for (int run = 0; run < runs; ++run) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return 1;
    pid_t child = fork();
    if (child == 0) {
      close(pipeEnds[0]);
      double times[stepCount] = {};
      long kb = 0;
      bool ok = startOnce(times, kb);
      if (ok && write(pipeEnds[1], times, sizeof times) == sizeof times && write(pipeEnds[1], &kb, sizeof kb)) {
      }
      if (ok && write(pipeEnds[1], residentAt, sizeof residentAt)) {
      }
      std::_Exit(ok ? 0 : 1);
    }
    close(pipeEnds[1]);
    double times[stepCount] = {};
    long kb = 0;
    long kbAt[stepCount] = {};
    bool ok = read(pipeEnds[0], times, sizeof times) == sizeof times &&
              read(pipeEnds[0], &kb, sizeof kb) == sizeof kb && read(pipeEnds[0], kbAt, sizeof kbAt) == sizeof kbAt;
    for (int s = 0; s < stepCount; ++s) steps[stepCount + 1 + s].push_back(kbAt[s] / 1024.0);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!ok) {
      std::fprintf(stderr, "startup_bench: run %d failed\n", run + 1);
      return 1;
    }
    double total = 0;
    for (int s = 0; s < stepCount; ++s) {
      steps[s].push_back(times[s]);
      total += times[s];
    }
    steps[stepCount].push_back(total);
    resident.push_back(kb);
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::printf("start-up from \"run\" to the first intro frame, median of %d runs:\n", runs);
  for (int s = 0; s < stepCount; ++s)
    std::printf("  %-20s %8.1f ms   resident after it %6.1f MB\n", stepNames[s], median(steps[s]),
                median(steps[stepCount + 1 + s]));
  std::printf("  %-20s %8.1f ms\n", "total", median(steps[stepCount]));
  std::sort(resident.begin(), resident.end());
  std::printf("resident memory after the first frame: %.1f MB\n", resident[resident.size() / 2] / 1024.0);
  return 0;
}
