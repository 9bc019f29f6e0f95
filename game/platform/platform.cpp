// Start and end of the platform layer, the tick and the loop's pacing.
#include <SDL.h>

#include <cstdlib>
#include <filesystem>

#include "audio.h"
#include "ending.h"
#include "layer.h"
#include "platform.h"

namespace {
Uint64 lastTurnEnd;  // performance counter at the end of the previous paceFrame

void stopPlatform() {
  stopWindow();
  closeGamepads();
  // The mixer lets go of its effects and tracks while the device still exists.
  closeAudio();
  SDL_Quit();
}
}  // namespace

bool enterDataFolder(const std::string& programFolder) {
  namespace fs = std::filesystem;
  std::error_code error;
  // A working folder with levels is the game's data on purpose: the editor plays its board from one.
  if (programFolder.empty() || fs::is_directory("levels", error)) return false;
  if (!fs::is_directory(fs::path(programFolder) / "levels", error)) return false;
  fs::current_path(programFolder, error);
  return !error;
}

std::string programFolder() {
  std::string folder;
  if (char* path = SDL_GetBasePath()) {
    folder = path;
    SDL_free(path);
  }
  return folder;
}

bool startPlatform(std::string& error) {
  // Every window of the game is borderless: no decorations to draw, and without libdecor's plugins installed
  // it would say so on stderr.
  SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("cannot start the video system: ") + SDL_GetError();
    return false;
  }
  // At once: from here on a lost display is the game's to report, and a signal's end puts the modes back.
  installEndings();
  // Without the controller subsystem the game simply sees no gamepads.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  // Every way out, a return from main, exit() or a fatal data error, restores the display.
  std::atexit(stopPlatform);
  installPlatformServices();
  return true;
}

void installPlatformServices() {
  services.tick = [] { return static_cast<uint32_t>(SDL_GetTicks()); };
  installShellService(services);
  installWindowServices(services);
}

bool videoHasScreen() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && SDL_strcmp(driver, "offscreen") != 0 && SDL_strcmp(driver, "dummy") != 0;
}

void paceFrame() {
  Uint64 now = SDL_GetPerformanceCounter();
  if (lastTurnEnd != 0 && now - lastTurnEnd < SDL_GetPerformanceFrequency() / 1000) {
    // Swaps that do not wait for the display (no vsync) would spin the loop; give the core back.
    SDL_Delay(1);
  }
  lastTurnEnd = SDL_GetPerformanceCounter();
}

void waitForMessages(uint32_t milliseconds) { SDL_WaitEventTimeout(nullptr, static_cast<int>(milliseconds)); }
