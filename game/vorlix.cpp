// The game program: start-up, the main loop and the way out.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "audio.h"
#include "fullscreen.h"
#include "global.h"
#include "keeper.h"
#include "launcher.h"
#include "main.h"
#include "modules.h"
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

const char* const usage = "usage: vorlix [--help | --version | --play-level FILE.lvl [--activation-on-stdin]]";

// A path as given on the command line, made absolute: the game works in its data folder.
std::string fromStartFolder(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  char* folder = getcwd(nullptr, 0);
  if (!folder) return path;
  std::string absolute = std::string(folder) + "/" + path;
  std::free(folder);
  return absolute;
}

// --help and --version answer and end the program; --play-level FILE names a level to play alone
// (levelFile), and --activation-on-stdin after it has the game take activation tokens on standard input
// (tokensOnInput); anything else on the command line is refused. Returns the exit code, or -1 when the game
// is to start.
int commandLine(int argc, char** argv, std::string& levelFile, bool& tokensOnInput) {
  if (argc <= 1) return -1;
  const std::string option = argv[1];
  if (argc == 2 && option == "--help") {
    std::printf(
        "%s\nStarts the game's launcher, then the game. With --play-level, plays that level file at once\n"
        "in a window at the launcher's first settings, and ends when the level does or on Escape.\n"
        "With --activation-on-stdin as well, each line on standard input is a Wayland activation token that\n"
        "brings the game's window to the front, as a level editor that started the game sends them.\n"
        "See vorlix(6).\n",
        usage);
    return 0;
  }
  const bool withTokens = argc == 4 && std::strcmp(argv[3], "--activation-on-stdin") == 0;
  if ((argc == 3 || withTokens) && option == "--play-level" && argv[2][0] != '\0') {
    levelFile = fromStartFolder(argv[2]);
    tokensOnInput = withTokens;
    return -1;
  }
  if (option == "--play-level") {
    std::fprintf(stderr, "vorlix: --play-level needs one level file\n%s\n", usage);
    return 2;
  }
  if (argc == 2 && option == "--version") {
    std::printf("vorlix %s\n", VORLIX_VERSION);
    return 0;
  }
  std::fprintf(stderr, "vorlix: unknown %s \"%s\"\n%s\n", argc == 2 ? "option" : "arguments", option.c_str(), usage);
  return 2;
}

// VORLIX_TRACE_SCREENS=FILE: a line is appended to FILE each time another screen shows ("intro", "menu",
// "game" or "paused"), once its first frame is on screen, followed by what brought it: "start", "key" (a key
// or gamepad button) or "self" (the game moved on by itself, as the intro does after a few seconds).
// Scripts that drive the game wait for these lines instead of guessing with pauses.
class ScreenTrace {
 public:
  ScreenTrace() {
    const char* path = std::getenv("VORLIX_TRACE_SCREENS");
    if (!path || !*path) return;
    file = std::fopen(path, "a");
    if (!file) std::fprintf(stderr, "vorlix: cannot write the screen trace %s: %s\n", path, std::strerror(errno));
  }
  ~ScreenTrace() {
    if (file) std::fclose(file);
  }
  ScreenTrace(const ScreenTrace&) = delete;
  ScreenTrace& operator=(const ScreenTrace&) = delete;

  // Before the messages are handled: a change from here to the frame's screen came from a key.
  void beforeMessages() { beforeKeys = current(); }
  // Before the frame: the screen it draws (an update within the frame shows only in the next one).
  void beforeFrame() { drawn = current(); }
  // After that frame has been swapped.
  void shown() {
    if (!file || drawn == last) return;
    const char* cause = !last ? "start" : drawn != beforeKeys ? "key" : "self";
    last = drawn;
    if (std::fprintf(file, "%s %s\n", drawn, cause) < 0 || std::fflush(file) != 0) {
      std::fprintf(stderr, "vorlix: cannot write the screen trace: %s\n", std::strerror(errno));
      std::fclose(file);
      file = nullptr;
    }
  }

 private:
  // The screen the next frame draws; the same rule as updateScreen's, with a paused game told apart.
  static const char* current() {
    if (introActive) return "intro";
    if (menuActive) return "menu";
    return paused ? "paused" : "game";
  }
  std::FILE* file = nullptr;
  const char* last = nullptr;
  const char* beforeKeys = nullptr;
  const char* drawn = nullptr;
};
}  // namespace

int main(int argc, char** argv) {
  std::string levelFile;
  bool tokensOnInput = false;
  if (const int code = commandLine(argc, argv, levelFile, tokensOnInput); code >= 0) return code;
  takeActivationTokens(tokensOnInput);
  // Otherwise a start from another folder would find no textures and no font rules, and draw symbols for text.
  enterDataFolder(programFolder());
  // Before SDL and its threads: the keeper is a copy of this process.
  startModeKeeper();
  std::string error;
  if (!startPlatform(error)) return fail(error);
  // Before the launcher, which starts the music; without a device the game stays silent.
  installAudioServices();
  loadSounds();
  installLauncherServices();
  if (!levelFile.empty()) {
    // The launcher's first settings, as if "run" had been chosen at once.
    playMusic(0);
  } else if (!runSetup()) {
    restoreDisplay();
    if (!launcherError().empty()) return fail(launcherError());
    return 0;
  }
  if (!createGameWindow(screenWidth, screenHeight, error)) return fail(error);
  if (!createGLContext(error)) return fail(error);
  startGame();
  if (!levelFile.empty()) playLevelFile(levelFile);
  ScreenTrace trace;
  // The first frame is drawn while the window is hidden and shown the moment it maps: never an empty window.
  trace.beforeMessages();
  trace.beforeFrame();
  useGameContext();
  drawFrame();
  showGameWindow();
  hideLauncher();
  endFrame();
  trace.shown();
  while (!quitRequested) {
    trace.beforeMessages();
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
    trace.beforeFrame();
    useGameContext();
    runFrame();
    trace.shown();
    // No frame cap: vsync paces the swaps; where there is none, a frame under 1 ms yields 1 ms.
    paceFrame();
  }
  // A quit from within a frame (a level played alone ends) leaves the loop here.
  restoreDisplay();
  // The window, the context and SDL go in the platform's exit handler.
  return 0;
}
