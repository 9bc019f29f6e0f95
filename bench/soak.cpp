// soak: the autopilot plays a long headless game with random extra key presses (turns, pause, menu, clear,
// reset), through level starts, wins, losses and bonuses, and reports what a long run does to the game.
//   soak DATA_DIR [FRAMES]      default 1 000 000 frames
// Reports the peak and the resident memory over the run, any position that is not finite, and the
// largest object slot count seen in one level. Exit status 1 when a position went bad. It opens no window and
// needs no GL: any video driver does, SDL_VIDEODRIVER=dummy too.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "autopilot.h"
#include "background.h"
#include "global.h"
#include "main.h"
#include "modules.h"
#include "objects.h"
#include "splash.h"
#include "player.h"
#include "services.h"

namespace {
uint32_t gameClock = 1000;

long residentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

bool finitePositions() {
  for (const RSegment& s : thePlayer.segments)
    if (!std::isfinite(s.x) || !std::isfinite(s.y)) return false;
  for (int n = 1; n <= 50; ++n)
    if (!std::isfinite(backgroundCubes[n].x) || !std::isfinite(backgroundCubes[n].y)) return false;
  return std::isfinite(thePlayer.score);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: soak DATA_DIR [FRAMES]\n");
    return 2;
  }
  long frames = argc > 2 ? std::atol(argv[2]) : 1000000;
  if (chdir(argv[1]) != 0) {
    std::fprintf(stderr, "soak: no data folder %s\n", argv[1]);
    return 2;
  }
  // Headless: no window and no GL context, as a minimised game plays on.
  resetGame();
  services.tick = [] { return gameClock; };
  initSimulation();
  seedRandom(99);

  Autopilot pilot;
  std::mt19937 hands(1234);  // the player's own whims, apart from the game's random sequence
  const uint32_t extraKeys[] = {keyLeft, keyRight, keyUp, keyDown, keyP, keyEscape, keyC, keyEnter};
  long residentAfterFirstLevel = 0, residentMax = 0, badFrames = 0;
  int32_t slotsMax = 0, wins = 0, losses = 0, livesLost = 0, bonuses = 0;
  bool wasShowingMessage = false;
  services.playWave = [&](const std::string& path) {
    if (path == "sounds/dec_lifes.wav") ++livesLost;
    if (path == "sounds/bonus.wav") ++bonuses;
  };
  for (long frame = 0; frame < frames; ++frame) {
    uint32_t key = pilot.decide(16);
    if (hands() % 400 == 0) key = extraKeys[hands() % 8];
    // Now and then the player resets progress from the menu.
    if (menuActive && !introActive && hands() % 5000 == 0) {
      menuSelection = menuItemReset;
      key = keyEnter;
    }
    if (key) windowProc(messageKeyDown, key, 0);
    if (quitRequested) quitRequested = false;  // an Escape in the menu would end the run
    gameClock += 16;
    runUndrawnFrame();

    bool showingMessage = introActive && !introMessage.empty();
    if (showingMessage && !wasShowingMessage) {
      (introMessage == "YOU WIN!" ? wins : losses) += 1;
      if (residentAfterFirstLevel == 0) residentAfterFirstLevel = residentKb();
    }
    wasShowingMessage = showingMessage;
    slotsMax = std::max(slotsMax, objectCount);
    if (!finitePositions()) ++badFrames;
    if (frame % 10000 == 0) {
      long resident = residentKb();
      residentMax = std::max(residentMax, resident);
    }
  }
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  long residentEnd = residentKb();
  std::printf("frames %ld: %d levels won, %d games lost, %d lives lost, %d bonuses\n", frames, wins, losses, livesLost,
              bonuses);
  std::printf("peak memory %ld KB; resident after the first level %ld KB, largest %ld KB, at the end %ld KB\n",
              usage.ru_maxrss, residentAfterFirstLevel, residentMax, residentEnd);
  std::printf("largest object slot count in a level %d; frames with a position that is not finite %ld\n", slotsMax,
              badFrames);
  return badFrames == 0 ? 0 : 1;
}
