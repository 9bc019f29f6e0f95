// Signals and the lost display: every end of the game that the process itself can see.
#include "ending.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <wayland-client.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "keeper.h"

namespace {
// How long a signal's end waits for the keeper: it answers in milliseconds, unless the display hangs.
constexpr int restoreWaitMilliseconds = 3000;
// A lost display must end the game within two seconds, whatever the keeper meets on its own connection.
constexpr int lostDisplayWaitMilliseconds = 1000;

constexpr int quitSignals[] = {SIGTERM, SIGINT, SIGHUP};
// The other signals whose default is to end the process; SIGTRAP and SIGPROF stay with debuggers and profilers.
constexpr int fatalSignals[] = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT,   SIGQUIT, SIGSYS,   SIGXCPU,
                                SIGXFSZ, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPWR,  SIGSTKFLT};

bool installed;                         // installEndings has run
struct sigaction quitRequest;           // SDL's SIGTERM handler, which queues a quit event; none when SDL has none
struct sigaction onQuit;                // ours for the three requests
struct sigaction before[NSIG];          // each fatal signal's action before ours: the default, or a sanitizer's
volatile std::sig_atomic_t quitAsked;   // a request has been handed on; the next one ends the game at once
volatile std::sig_atomic_t deafWait;    // a loop that hears no request runs
pid_t mainThread;                       // the thread that runs the game's loops and waits for events
pid_t gameProcess;                      // the game's process id, which a process it forks checks its parent against
volatile int displayConnection = -1;    // the socket of SDL's connection to the X server; -1 before a window
wl_display* waylandDisplay;             // SDL's connection to the Wayland compositor; null on other drivers
char lostDisplayLine[256];              // what stderr is told when that connection is lost; set at install
alignas(16) char signalStack[1 << 16];  // the handlers' stack, so that an overflowed one still restores

bool canHandOn(const struct sigaction& action) {
  return !(action.sa_flags & SA_SIGINFO) && action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
}

// Has the keeper restore the modes, then lets the signal take action then, as soon as the handler returns.
void endBySignal(int signal, const struct sigaction& then) {
  keeperRestoreNow(restoreWaitMilliseconds);
  sigaction(signal, &then, nullptr);
  raise(signal);
}

void quitSignal(int signal) {
  if (deafWait || quitAsked || !canHandOn(quitRequest)) {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    endBySignal(signal, byDefault);
    return;
  }
  quitAsked = 1;
  const int savedErrno = errno;
  quitRequest.sa_handler(SIGTERM);
  // SDL's handler puts itself back on SIGTERM: a second request must meet ours.
  sigaction(SIGTERM, &onQuit, nullptr);
  // SDL looks for the request when its wait for events is interrupted: one that reached another thread
  // interrupts the main thread's with a signal that does nothing else.
  if (gettid() != mainThread) tgkill(getpid(), mainThread, SIGPIPE);
  errno = savedErrno;
}

void ignorePipe(int) {}

// Ends the game as the display's loss: the line, the keeper, _exit. Async-signal-safe.
[[noreturn]] void endForLostDisplay() {
  if (write(STDERR_FILENO, lostDisplayLine, std::strlen(lostDisplayLine)) < 0) {
    // Nobody to tell.
  }
  // Where the server lives on and only this connection went, the keeper restores the modes on one of its own.
  keeperRestoreNow(lostDisplayWaitMilliseconds);
  _exit(1);
}

// The X server has closed the game's connection. Async-signal-safe.
bool displayHungUp() {
  if (displayConnection < 0) return false;
  pollfd connection{displayConnection, POLLRDHUP, 0};
  return poll(&connection, 1, 0) > 0 && (connection.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

// Xlib's handler for an error the server reports. Xlib's own prints and calls exit, whose handlers then close
// windows on a display that is going and wait for it for good. A server tearing down (weston's Xwayland)
// destroys the game's windows before it closes the connection: BadWindow and BadDrawable on them mean the
// display is going, as a connection hung up does. Any other error ends the game as Xlib's would, without the
// exit handlers. Either way nothing talks to the display again.
int displayError(Display*, XErrorEvent* error) {
  if (displayHungUp() || error->error_code == BadWindow || error->error_code == BadDrawable) endForLostDisplay();
  char line[160];
  const int length = std::snprintf(line, sizeof line,
                                   "vorlix: the display refused a request (X error %d, request %d.%d)\n",
                                   error->error_code, error->request_code, error->minor_code);
  if (length > 0 && write(STDERR_FILENO, line, std::min(static_cast<size_t>(length), sizeof line - 1)) < 0) {
    // Nobody to tell.
  }
  keeperRestoreNow(lostDisplayWaitMilliseconds);
  _exit(1);
}

// Xlib's handler for a connection that is gone. It must not return (Xlib would exit and run the exit handlers,
// which close windows on the dead connection and wait for it for good) and must not call Xlib or SDL's video.
int displayLost(Display*) { endForLostDisplay(); }

// In a process forked while a loop that hears no request runs: that loop's helper (SDL's message window on X11
// is such a copy of the game, its Wayland one starts zenity). It ends with the game, whatever ends the game,
// and neither holds the keeper nor answers the game's signals as the game would.
void forkedInDeafWait() {
  if (!deafWait) return;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The game may have gone between the fork and the line above.
  if (getppid() != gameProcess) _exit(1);
  keeperLetGo();
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  for (int signal : quitSignals) {
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    // A hangup that nohup had ignored stays ignored here too.
    if ((now.sa_flags & SA_SIGINFO) || now.sa_handler != SIG_IGN) sigaction(signal, &byDefault, nullptr);
  }
  for (int signal : fatalSignals) sigaction(signal, &before[signal], nullptr);
  deafWait = 0;
  quitAsked = 0;
}

void fatalSignal(int signal, siginfo_t* info, void*) {
  if (displayHungUp()) endForLostDisplay();
  keeperRestoreNow(restoreWaitMilliseconds);
  sigaction(signal, &before[signal], nullptr);
  // A fault happens again as the handler returns and so takes its course with its own address and context;
  // a signal that was sent is sent again.
  const bool fault = info && info->si_code > 0 &&
                     (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL);
  if (!fault) raise(signal);
}
}  // namespace

void installEndings() {
  if (installed) return;
  installed = true;
  mainThread = gettid();
  gameProcess = getpid();
  // The display the game's windows show on: the compositor's socket where SDL talks Wayland.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool wayland = driver && SDL_strcmp(driver, "wayland") == 0;
  const char* name = std::getenv(wayland ? "WAYLAND_DISPLAY" : "DISPLAY");
  if (wayland && (!name || !*name)) name = "wayland-0";
  std::snprintf(lostDisplayLine, sizeof lostDisplayLine, "vorlix: lost the connection to the display%s%s\n",
                name && *name ? " " : "", name ? name : "");
  stack_t stack{};
  stack.ss_sp = signalStack;
  stack.ss_size = sizeof signalStack;
  sigaltstack(&stack, nullptr);
  sigset_t during;
  sigemptyset(&during);
  for (int signal : quitSignals) sigaddset(&during, signal);
  for (int signal : fatalSignals) sigaddset(&during, signal);

  onQuit.sa_handler = quitSignal;
  onQuit.sa_mask = during;
  onQuit.sa_flags = SA_ONSTACK | SA_RESTART;
  for (int signal : quitSignals) {
    struct sigaction old {};
    sigaction(signal, nullptr, &old);
    // nohup's wish: a hangup stays ignored. An interrupt is heard even where a script's & ignored it: nobody
    // expects a game to play on after Ctrl-C.
    if (signal == SIGHUP && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) continue;
    sigaction(signal, &onQuit, nullptr);
    if (signal == SIGTERM) quitRequest = old;
  }

  struct sigaction onFatal {};
  onFatal.sa_sigaction = fatalSignal;
  onFatal.sa_mask = during;
  onFatal.sa_flags = SA_SIGINFO | SA_ONSTACK;
  for (int signal : fatalSignals) {
    sigaction(signal, nullptr, &before[signal]);
    if (!(before[signal].sa_flags & SA_SIGINFO) && before[signal].sa_handler == SIG_IGN) continue;
    sigaction(signal, &onFatal, nullptr);
  }

  // A write to a lost display fails with EPIPE, and Xlib then reports the loss, instead of a silent death by
  // SIGPIPE. A handler, not SIG_IGN, so that programs the game starts get the default back.
  struct sigaction onPipe {};
  onPipe.sa_handler = ignorePipe;
  sigaction(SIGPIPE, &onPipe, nullptr);

  XSetIOErrorHandler(displayLost);
  pthread_atfork(nullptr, nullptr, forkedInDeafWait);
  XSetErrorHandler(displayError);
}

void watchDisplayOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display)
    displayConnection = ConnectionNumber(info.info.x11.display);
  if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_WAYLAND)
    waylandDisplay = info.info.wl.display;
}

void endIfDisplayLost() {
  // SDL turns a compositor's going into a quit request, as if the player had asked for it.
  if (waylandDisplay && wl_display_get_error(waylandDisplay) != 0) endForLostDisplay();
}

bool beginDeafWait() {
  deafWait = 1;
  if (!quitAsked) return true;
  deafWait = 0;
  return false;
}

void endDeafWait() { deafWait = 0; }
