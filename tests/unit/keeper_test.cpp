// The keeper: what it puts back, and when, as the game it keeps for ends each way. Its modes are a recorder
// here, so no display is needed; the X screen's own are tested under Xvfb (tests/e2e/game_end_xvfb.sh).
#include "keeper.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "keeper_recorder.h"

extern char** environ;

namespace {
constexpr auto patience = std::chrono::seconds(20);  // far beyond a loaded machine's slowest keeper

// Waits until the record reads want; returns what it read last.
std::string waitForRecord(const std::string& path, const std::string& want) {
  const auto end = std::chrono::steady_clock::now() + patience;
  std::string now;
  while ((now = readRecord(path)) != want && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return now;
}
}  // namespace

TEST(ModeKeeper, RestoresWhatTheGameLeftSwitched) {
  struct Case {
    const char* name;
    bool displayHasModes;  // false: no display to save from
    bool save;             // the game switches the modes
    bool restoreNow;       // a signal's end asks for the restore before the game ends
    const char* record;    // what the keeper did, in order, once the game has ended
  };
  const Case cases[] = {
      {"never switched", true, false, false, ""},
      {"switched, then ended", true, true, false, "save\nrestore\n"},
      {"switched, restored at a signal, then ended", true, true, true, "save\nrestore\n"},
      {"no display to save from", false, true, true, "save\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RecordFile record;
    ASSERT_TRUE(startModeKeeper(std::make_unique<RecordedModes>(record.path, c.displayHasModes)));
    if (c.save) {
      EXPECT_EQ(keeperSaveModes(), c.displayHasModes);
    }
    if (c.restoreNow) {
      keeperRestoreNow(20000);
      // Restored before keeperRestoreNow returns: a signal's end counts on it.
      EXPECT_EQ(readRecord(record.path), c.displayHasModes ? "save\nrestore\n" : "save\n");
    }
    const int status = stopModeKeeper();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "keeper status " << status;
    EXPECT_EQ(readRecord(record.path), c.record);
  }
}

TEST(ModeKeeper, OutlivesAGameKilledWithSigkill) {
  const RecordFile record;
  const pid_t game = fork();
  ASSERT_GE(game, 0);
  if (game == 0) {
    if (!startModeKeeper(std::make_unique<RecordedModes>(record.path)) || !keeperSaveModes()) _exit(1);
    raise(SIGKILL);
    _exit(2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(game, &status, 0), game);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "game status " << status;
  EXPECT_EQ(waitForRecord(record.path, "save\nrestore\n"), "save\nrestore\n");
}

TEST(ModeKeeper, AProgramTheGameStartsDoesNotKeepItWaiting) {
  const RecordFile record;
  ASSERT_TRUE(startModeKeeper(std::make_unique<RecordedModes>(record.path)));
  ASSERT_TRUE(keeperSaveModes());
  // As the desktop's opener would, a program that lives on after the game.
  pid_t lingering = 0;
  char sleepProgram[] = "sleep", forAWhile[] = "60";
  char* arguments[] = {sleepProgram, forAWhile, nullptr};
  ASSERT_EQ(posix_spawnp(&lingering, "sleep", nullptr, nullptr, arguments, environ), 0);
  const auto start = std::chrono::steady_clock::now();
  stopModeKeeper();
  const auto took = std::chrono::steady_clock::now() - start;
  kill(lingering, SIGKILL);
  waitpid(lingering, nullptr, 0);
  EXPECT_LT(took, std::chrono::seconds(30)) << "the keeper waited for the other program to end";
  EXPECT_EQ(readRecord(record.path), "save\nrestore\n");
}

TEST(ModeKeeper, OutlivesTheSignalsOfTheGamesProcessGroup) {
  const RecordFile record;
  const pid_t game = fork();
  ASSERT_GE(game, 0);
  if (game == 0) {
    setpgid(0, 0);
    if (!startModeKeeper(std::make_unique<RecordedModes>(record.path)) || !keeperSaveModes()) _exit(1);
    // A Ctrl-C or a hangup reaches the terminal's whole process group, kill -TERM 0 a script's, and a
    // timeout's SIGKILL the group it started.
    for (int signal : {SIGINT, SIGHUP, SIGTERM}) {
      std::signal(signal, SIG_IGN);
      kill(0, signal);
    }
    kill(0, SIGKILL);
    _exit(2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(game, &status, 0), game);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "game status " << status;
  EXPECT_EQ(waitForRecord(record.path, "save\nrestore\n"), "save\nrestore\n");
}
