// The keeper process and the game's side of their talk.
#include "keeper.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>

namespace {
// Requests (game to keeper) and answers (keeper to game), one byte each.
constexpr char requestSave = 'S', requestRestore = 'R';
constexpr char answerSaved = 's', answerNothing = 'n', answerRestored = 'r';
// How long the game waits for the keeper to save: a round trip to the display, far less on any machine.
constexpr int saveWaitMilliseconds = 3000;

int channel = -1;                       // the game's end of the socket pair; -1 without a keeper
pid_t keeperProcess = 0;                // the keeper's process id, for stopModeKeeper
volatile std::sig_atomic_t modesSaved;  // the keeper holds modes to put back; read by signal handlers

// A process whose standard streams are closed would hand their numbers to the socket pair, and the keeper
// would then point them at /dev/null.
void openStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int null = open("/dev/null", O_RDWR);
      if (null >= 0 && null != fd) close(null);
    }
  }
}

[[noreturn]] void runKeeper(int end, KeptModes& modes) {
  // A Ctrl-C at the terminal, a hangup or a kill of the game's process group must leave the keeper to restore.
  setsid();
  for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU})
    std::signal(signal, SIG_IGN);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // Holding the caller's pipes (a script reading the game's output) would keep it waiting for the keeper.
  if (const int null = open("/dev/null", O_RDWR); null >= 0) {
    for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
    if (null > 2) close(null);
  }
  if (end > 3) close_range(3, static_cast<unsigned>(end) - 1, 0);
  close_range(static_cast<unsigned>(end) + 1, ~0U, 0);

  bool saved = false;
  for (;;) {
    char request = 0;
    const ssize_t got = read(end, &request, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // The game has ended, whichever way: what it left switched goes back.
      if (saved) modes.restore();
      _exit(0);
    }
    char answer = 0;
    switch (request) {
      case requestSave:
        saved = modes.save();
        answer = saved ? answerSaved : answerNothing;
        break;
      case requestRestore:
        if (saved) modes.restore();
        saved = false;
        answer = answerRestored;
        break;
      default: break;
    }
    if (answer) send(end, &answer, 1, MSG_NOSIGNAL);
  }
}

long long nowMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Sends request and waits up to waitMilliseconds for the answer expected or answerNothing, skipping late answers
// to earlier requests. Returns the answer, or 0. Async-signal-safe.
char ask(char request, char expected, int waitMilliseconds) {
  if (channel < 0) return 0;
  ssize_t sent;
  do sent = send(channel, &request, 1, MSG_NOSIGNAL);
  while (sent < 0 && errno == EINTR);
  if (sent != 1) return 0;
  const long long deadline = nowMilliseconds() + waitMilliseconds;
  for (;;) {
    const long long left = deadline - nowMilliseconds();
    if (left <= 0) return 0;
    pollfd ready{channel, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(left));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return 0;
    char answer = 0;
    const ssize_t got = recv(channel, &answer, 1, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return 0;
    if (answer == expected || answer == answerNothing) return answer;
  }
}
}  // namespace

bool startModeKeeper(std::unique_ptr<KeptModes> modes) {
  if (channel >= 0) return true;
  if (!modes) modes = keptScreenModes();
  if (!modes) return false;
  openStandardStreams();
  int ends[2];
  // Close-on-exec: a program the game starts (the desktop's opener, a browser) must not keep the keeper waiting.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  const pid_t process = fork();
  if (process < 0) {
    close(ends[0]);
    close(ends[1]);
    return false;
  }
  if (process == 0) {
    close(ends[0]);
    runKeeper(ends[1], *modes);
  }
  close(ends[1]);
  channel = ends[0];
  keeperProcess = process;
  return true;
}

bool keeperSaveModes() {
  modesSaved = ask(requestSave, answerSaved, saveWaitMilliseconds) == answerSaved;
  return modesSaved;
}

void keeperRestoreNow(int waitMilliseconds) {
  if (!modesSaved) return;
  modesSaved = 0;
  ask(requestRestore, answerRestored, waitMilliseconds);
}

void keeperLetGo() {
  if (channel >= 0) close(channel);
  channel = -1;
  keeperProcess = 0;
  modesSaved = 0;
}

int stopModeKeeper() {
  if (channel < 0) return -1;
  close(channel);
  channel = -1;
  modesSaved = 0;
  int status = -1;
  while (waitpid(keeperProcess, &status, 0) < 0 && errno == EINTR) {
  }
  keeperProcess = 0;
  return status;
}
