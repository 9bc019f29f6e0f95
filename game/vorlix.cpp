// The game program: start-up, the main loop and the way out.
#include <cstdio>
#include <string>

#include "audio.h"
#include "global.h"
#include "launcher.h"
#include "main.h"
#include "platform.h"
#include "services.h"
#include "setup.h"
#include "sound.h"

namespace {
int fail(const std::string& what) {
  std::fprintf(stderr, "vorlix: %s\n", what.c_str());
  // Started from the desktop there is no terminal to read the line in.
  if (services.showError) services.showError(what);
  return 1;
}
}  // namespace

int main() {
  // Otherwise a start from another folder would find no textures and no font rules, and draw symbols for text.
  enterDataFolder(programFolder());
  std::string error;
  if (!startPlatform(error)) return fail(error);
  // Before the launcher, which starts the music; without a device the game stays silent.
  installAudioServices();
  loadSounds();
  installLauncherServices();
  if (!runSetup()) {
    restoreDisplay();
    if (!launcherError().empty()) return fail(launcherError());
    return 0;
  }
  if (!createGameWindow(screenWidth, screenHeight, error)) return fail(error);
  if (!createGLContext(error)) return fail(error);
  startGame();
  // The first frame is drawn while the window is hidden and shown the moment it maps: never an empty window.
  drawFrame();
  showGameWindow();
  endFrame();
  while (!quitRequested) {
    // Key presses and the close message reach the window procedure here, never during a frame.
    drainMessages(windowProc);
    if (quitRequested) {
      restoreDisplay();
      break;
    }
    if (gameWindowOutOfSight()) {
      // Minimised: the clock and the play go on as ever, but nothing is drawn and the processor is given back.
      runUndrawnFrame();
      waitForMessages(10);
      continue;
    }
    runFrame();
    // No frame cap: vsync paces the swaps; where there is none, a frame under 1 ms yields 1 ms.
    paceFrame();
  }
  // The window, the context and SDL go in the platform's exit handler.
  return 0;
}
