// The game's sound on a real sound server: a PulseAudio server of the test's own, with a null sink whose
// monitor is recorded (parec). The server is killed and started again while effects play; the effects must
// be heard again.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio.h"

namespace fs = std::filesystem;

namespace {

const std::string dataDir = VORLIX_DATA_DIR;
constexpr int loud = 200;  // a sample above this is sound

bool onPath(const std::string& program) {
  for (const char* folder : {"/usr/bin", "/bin", "/usr/local/bin"})
    if (access((std::string(folder) + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

// Starts a program with its stdout and stderr in files; its process id.
pid_t startProgram(const std::vector<std::string>& args, const std::string& out, const std::string& err) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "a", stderr)) _exit(126);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

void endProgram(pid_t& pid, int signal = SIGTERM) {
  if (pid <= 0) return;
  kill(pid, signal);
  int status = 0;
  waitpid(pid, &status, 0);
  pid = 0;
}

// Samples above loud in a recording of 16-bit samples.
long loudSamples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  long count = 0;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const int16_t sample =
        static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
    if (std::abs(static_cast<int>(sample)) > loud) ++count;
  }
  return count;
}

class SoundServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(onPath("pulseaudio") && onPath("parec") && onPath("pactl"))
        << "pulseaudio and pulseaudio-utils are not installed (scripts/setup installs them)";
    char pattern[] = "/tmp/vorlix-server-XXXXXX";
    scratch = mkdtemp(pattern);
    fs::create_directories(scratch + "/run");
    fs::create_directories(scratch + "/home");
    fs::permissions(scratch + "/run", fs::perms::owner_all);
    socket = scratch + "/run/native";
    // The server's one sink is a null sink, and its one way in a socket of the test's own.
    std::ofstream(scratch + "/server.pa") << "load-module module-null-sink sink_name=out rate=44100 channels=2\n"
                                             "set-default-sink out\n"
                                             "load-module module-native-protocol-unix auth-anonymous=1 socket="
                                          << socket << "\n";
    // A client finding no server never starts one of its own.
    std::ofstream(scratch + "/client.conf") << "autospawn = no\n";
    setenv("XDG_RUNTIME_DIR", (scratch + "/run").c_str(), 1);
    setenv("HOME", (scratch + "/home").c_str(), 1);
    setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
    setenv("PULSE_CLIENTCONFIG", (scratch + "/client.conf").c_str(), 1);
    // SDL picks its driver itself, as a player's game does.
    unsetenv("SDL_AUDIODRIVER");
  }
  void TearDown() override {
    closeAudio();
    endProgram(recorder);
    endProgram(server);
    for (const char* name : {"XDG_RUNTIME_DIR", "PULSE_SERVER", "PULSE_CLIENTCONFIG"}) unsetenv(name);
    if (home) setenv("HOME", home->c_str(), 1);
    if (!scratch.empty()) fs::remove_all(scratch);
  }

  // The server, up once it answers.
  void startServer() {
    server = startProgram({"pulseaudio", "-n", "-F", scratch + "/server.pa", "--exit-idle-time=-1", "--daemonize=no",
                           "--log-target=stderr"},
                          "/dev/null", scratch + "/server.log");
    ASSERT_TRUE(until(20000, [&] { return std::system(("pactl info >/dev/null 2>&1")) == 0; }))
        << "the sound server did not start";
  }
  // The null sink's monitor recorded into file.
  void record(const std::string& file) {
    recorder = startProgram({"parec", "-d", "out.monitor", "--raw", "--format=s16le", "--rate=44100", "--channels=2",
                             "--latency-msec=50"},
                            file, scratch + "/parec.log");
  }
  // Plays the effect every half second, the frames between handing the device a turn, until the recording
  // holds a tenth of a second of sound.
  bool heard(const std::string& file, Uint32 milliseconds) {
    Uint32 lastPlayed = 0;
    return until(milliseconds, [&] {
      keepAudio();
      if (lastPlayed == 0 || SDL_GetTicks() - lastPlayed >= 500) {
        playWaveFile(dataDir + "/sounds/progress.wav");
        lastPlayed = SDL_GetTicks();
      }
      return loudSamples(file) >= 44100 / 10 * 2;
    });
  }
  template <typename Done>
  static bool until(Uint32 milliseconds, Done done) {
    for (Uint32 start = SDL_GetTicks(); SDL_GetTicks() - start < milliseconds; SDL_Delay(10))
      if (done()) return true;
    return done();
  }

  std::string scratch, socket;
  std::optional<std::string> home = std::getenv("HOME") ? std::optional<std::string>(std::getenv("HOME"))
                                                        : std::nullopt;
  pid_t server = 0, recorder = 0;
};

TEST_F(SoundServerTest, EffectsAreHeardAgainAfterTheServerRestarts) {
  ASSERT_NO_FATAL_FAILURE(startServer());
  ASSERT_TRUE(openAudio()) << SDL_GetError();
  ASSERT_STREQ(SDL_GetCurrentAudioDriver(), "pulseaudio");
  record(scratch + "/before.raw");
  ASSERT_TRUE(heard(scratch + "/before.raw", 20000)) << "no effect reached the sound server";

  endProgram(server, SIGKILL);
  endProgram(recorder);
  EXPECT_TRUE(until(10000, [] {
    keepAudio();
    return !audioIsOpen();
  })) << "the game did not notice the server's end";

  ASSERT_NO_FATAL_FAILURE(startServer());
  record(scratch + "/after.raw");
  EXPECT_TRUE(heard(scratch + "/after.raw", 30000)) << "no effect reached the server started again";
  EXPECT_TRUE(audioIsOpen());
}

// No server at the socket and no sound card: every driver SDL has is tried, as a player's game tries them.
TEST_F(SoundServerTest, NoServerNorDeviceIsToldOnceInPlainWords) {
  std::ifstream cards("/proc/asound/cards");
  std::string line;
  while (std::getline(cards, line))
    if (line.find_first_not_of(' ') != std::string::npos &&
        std::isdigit(static_cast<unsigned char>(line[line.find_first_not_of(' ')])))
      GTEST_SKIP() << "this machine has a sound card";
  testing::internal::CaptureStderr();
  EXPECT_FALSE(openAudio());
  // Frames go on playing effects; nothing more is said.
  for (int frame = 0; frame < 20; ++frame) {
    keepAudio();
    playWaveFile(dataDir + "/sounds/progress.wav");
    SDL_Delay(10);
  }
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(said.rfind("vorlix: no sound: no sound server or audio device could be opened (", 0), 0u) << said;
}

}  // namespace
