// The game's ends by signal: which signals ask it to quit and which end it at once, and that every end by a
// signal comes after the keeper has put the modes back. Each case is a game of its own in a child process,
// its keeper's modes a recorder (keeper_recorder.h).
#include "ending.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>

#include "keeper.h"
#include "keeper_recorder.h"
// After gtest: Xlib's macros (None, Bool, Status) would clash with its names.
#include <X11/Xlib.h>

namespace {
volatile std::sig_atomic_t quitEvents;  // quit events the stand-in for SDL's handler queued

// What SDL's SIGTERM handler does: note a quit event for its loops, and put itself back.
void sdlStandIn(int) {
  quitEvents = quitEvents + 1;
  std::signal(SIGTERM, sdlStandIn);
}

int raiseEach(std::initializer_list<int> signals) {
  for (int signal : signals) raise(signal);
  return quitEvents;
}

int writeToReadOnlyPage() {
  void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) return 80;
  *static_cast<volatile char*>(page) = 1;
  return 81;
}

// The state letter of a thread's stat file is S while it sleeps.
bool threadSleeps(const std::string& statFile) {
  const std::string stat = readRecord(statFile);
  const size_t end = stat.rfind(')');
  return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'S';
}

// The request reaches a thread other than the main one, which meanwhile waits for events as SDL does (in
// poll): it must be woken to see the request. Returns the quit events once woken, 50 when it slept on.
int requestOnAnotherThread() {
  sigset_t requests;
  sigemptyset(&requests);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&requests, signal);
  pthread_sigmask(SIG_BLOCK, &requests, nullptr);
  int never[2];
  if (pipe(never) != 0) return 51;
  const pid_t main = gettid();
  std::thread other([&requests, main] {
    pthread_sigmask(SIG_UNBLOCK, &requests, nullptr);
    // Once the main thread sleeps in its poll: a request before the wait is no wake-up to look for.
    const std::string state = "/proc/self/task/" + std::to_string(main) + "/stat";
    for (int tries = 0; tries < 20000 && !threadSleeps(state); ++tries) usleep(1000);
    kill(getpid(), SIGHUP);
  });
  pollfd event{never[0], POLLIN, 0};
  const int polled = poll(&event, 1, 20000);
  other.join();
  return polled < 0 && errno == EINTR ? quitEvents : 50;
}

volatile int depthLimit = 1 << 30;  // never reached; keeps the recursion from being seen as endless
int deeper(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (depth >= depthLimit) return frame[0];
  return deeper(depth + 1) + frame[0];
}

struct Case {
  const char* name;
  bool sdlHandler;           // SDL turned SIGTERM into quit events (not with SDL_NO_SIGNAL_HANDLERS)
  bool hangupIgnored;        // started under nohup
  bool deaf;                 // a loop that hears no request runs (the message window)
  std::function<int()> act;  // returns the exit code when the game lives on
  int diesBy;                // the signal that ends the game, or 0
  int exitCode;              // otherwise, its exit code: the quit events queued
};

// The game of one case, in a child: it switched the modes (the keeper saved them), then meets the case.
[[noreturn]] void playCase(const Case& c, const std::string& record) {
  // The sanitizers' own handlers stand in front of the default; this game meets the plain process's.
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(signal, SIG_DFL);
  const rlimit noCore{0, 0}, stack{8 << 20, 8 << 20};
  setrlimit(RLIMIT_CORE, &noCore);
  setrlimit(RLIMIT_STACK, &stack);
  std::signal(SIGTERM, c.sdlHandler ? sdlStandIn : SIG_DFL);
  if (c.hangupIgnored) std::signal(SIGHUP, SIG_IGN);
  // A slow restore: an end that does not wait for it is seen before the record shows it.
  if (!startModeKeeper(std::make_unique<RecordedModes>(record, true, 200)) || !keeperSaveModes()) _exit(90);
  installEndings();
  if (c.deaf && !beginDeafWait()) _exit(91);
  const int code = c.act();
  // Still playing: nothing was put back yet.
  _exit(readRecord(record) == "save\n" ? code : 92);
}
}  // namespace

TEST(GameEnding, EachSignalAsksToQuitOrEndsTheGameAfterTheModesAreBack) {
  const Case cases[] = {
      {"SIGTERM asks to quit", true, false, false, [] { return raiseEach({SIGTERM}); }, 0, 1},
      {"SIGINT asks to quit", true, false, false, [] { return raiseEach({SIGINT}); }, 0, 1},
      {"SIGHUP asks to quit", true, false, false, [] { return raiseEach({SIGHUP}); }, 0, 1},
      {"a second request ends the game", true, false, false,
       [] {
         return raiseEach({SIGTERM, SIGHUP});
       },
       SIGHUP, 0},
      {"a request after SIGTERM's is SIGTERM's own again", true, false, false,
       [] {
         return raiseEach({SIGINT, SIGTERM});
       },
       SIGTERM, 0},
      {"SIGTERM while the message window shows", true, false, true, [] { return raiseEach({SIGTERM}); }, SIGTERM, 0},
      {"SIGINT while the message window shows", true, false, true, [] { return raiseEach({SIGINT}); }, SIGINT, 0},
      {"SIGHUP while the message window shows", true, false, true, [] { return raiseEach({SIGHUP}); }, SIGHUP, 0},
      {"SIGTERM without SDL's handler", false, false, false, [] { return raiseEach({SIGTERM}); }, SIGTERM, 0},
      {"a request that reaches another thread", true, false, false, requestOnAnotherThread, 0, 1},
      {"a hangup under nohup", true, true, false, [] { return raiseEach({SIGHUP}); }, 0, 0},
      {"a request before the message window skips it", true, false, false,
       [] { return raiseEach({SIGTERM}) + (beginDeafWait() ? 10 : 20); }, 0, 21},
      {"SIGSEGV sent", true, false, false, [] { return raiseEach({SIGSEGV}); }, SIGSEGV, 0},
      {"a write to a read-only page", true, false, false, writeToReadOnlyPage, SIGSEGV, 0},
      {"a stack overflow", true, false, false, [] { return deeper(0); }, SIGSEGV, 0},
      {"abort()", true, false, false,
       [] {
         std::abort();
         return 0;
       },
       SIGABRT, 0},
      {"SIGBUS sent", true, false, false, [] { return raiseEach({SIGBUS}); }, SIGBUS, 0},
      {"SIGFPE sent", true, false, false, [] { return raiseEach({SIGFPE}); }, SIGFPE, 0},
      {"SIGQUIT", true, false, false, [] { return raiseEach({SIGQUIT}); }, SIGQUIT, 0},
      {"SIGUSR1", true, false, false, [] { return raiseEach({SIGUSR1}); }, SIGUSR1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RecordFile record;
    const pid_t game = fork();
    ASSERT_GE(game, 0);
    if (game == 0) playCase(c, record.path);
    int status = 0;
    ASSERT_EQ(waitpid(game, &status, 0), game);
    if (c.diesBy) {
      ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
      EXPECT_EQ(WTERMSIG(status), c.diesBy);
      // Put back before the game's end was seen.
      EXPECT_EQ(readRecord(record.path), "save\nrestore\n");
    } else {
      ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
      EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
    }
    // However it ended, its keeper puts the modes back once, and is done before the record goes.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (readRecord(record.path) != "save\nrestore\n" && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(readRecord(record.path), "save\nrestore\n");
  }
}

namespace {
// Exit status of a game whose exit handlers ran: Xlib's own error handler calls exit, and the platform's
// handlers then wait for a display that is going.
constexpr int exitHandlersRan = 7;
constexpr int noXServer = 77;

// A game with a window on the X server meets an X error, its stderr in errors: BadWindow after another client
// destroyed its window, as a server tearing down does, or else BadAtom, a request the server refuses. Its
// connection is its own, not one SDL in the test's process may have opened before the fork.
[[noreturn]] void meetXError(bool teardown, const std::string& errors) {
  const int file = open(errors.c_str(), O_WRONLY | O_TRUNC);
  if (file < 0 || dup2(file, STDERR_FILENO) < 0) _exit(93);
  Display* display = XOpenDisplay(nullptr);
  if (!display) _exit(noXServer);
  installEndings();
  // Registered last, so it runs first: none of the test process's own handlers runs in this copy of it.
  std::atexit([] { _exit(exitHandlersRan); });
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 64, 64, 0, 0, 0);
  XSync(display, False);
  if (teardown) {
    Display* server = XOpenDisplay(nullptr);
    if (!server) _exit(95);
    XDestroyWindow(server, window);
    XSync(server, False);
    XMapWindow(display, window);
  } else {
    XGetAtomName(display, 0x7fffffff);
  }
  XSync(display, False);
  _exit(96);
}
}  // namespace

TEST(GameEndingX11, AnXErrorEndsTheGameWithOneLineAndNothingMoreSaidToTheDisplay) {
  struct XCase {
    const char* name;
    bool teardown;
    std::string line;  // stderr's one line, up to its end or up to "..."
  };
  const char* display = std::getenv("DISPLAY");
  const XCase cases[] = {
      {"the game's window destroyed under it", true,
       std::string("vorlix: lost the connection to the display ") + (display ? display : "") + "\n"},
      {"a request refused", false, "vorlix: the display refused a request (X error 5, request 17.0)\n"},
  };
  for (const XCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RecordFile errors;
    const pid_t game = fork();
    ASSERT_GE(game, 0);
    if (game == 0) meetXError(c.teardown, errors.path);
    int status = 0;
    ASSERT_EQ(waitpid(game, &status, 0), game);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    if (WEXITSTATUS(status) == noXServer) GTEST_SKIP() << "no X server";
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(readRecord(errors.path), c.line);
  }
}
