// Every reader of the game against a named pipe and a device where its file should be: none may wait for a
// writer or read without end. Each runs in a child under an alarm and an address-space cap (limitChild).
#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "audio.h"
#include "fixtures.h"
#include "font.h"
#include "global.h"
#include "launcher.h"
#include "models.h"
#include "modules.h"
#include "platform.h"
#include "textures.h"

namespace {

// Builds the launcher's pictures as it does, on a software renderer.
void openLauncherArt() {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  LauncherArt art(renderer);
}

// The audio device on SDL's disk driver, its output thrown away.
bool openDiskAudio() {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  return openAudio();
}

struct Reader {
  const char* name;
  std::string path;                              // where the file should be
  std::function<void(const std::string&)> read;  // reads it as the game does, ending with _exit where it returns
  int code;                                      // exit code: the data error's, or 0 where it counts as missing
};

const Reader readers[] = {
    {"level", "levels/intro.lvl", [](const std::string&) { startLevel(); }, 100},
    {"model", "models/cube.vfm", [](const std::string&) { loadModels(); }, 100},
    {"texture", "textures/free1.bmp", [](const std::string&) { loadTextures(); }, 100},
    {"font rules", "fonts/fonts.conf", [](const std::string&) { matchFontFile("impact"); }, 100},
    {"any text file", "notes.txt",
     [](const std::string& path) {
       std::string text;
       _exit(readFileText(path, text) == fileNotRegular ? 0 : 1);
     },
     0},
    {"window icon", "vorlix.bmp",
     [](const std::string&) {
       std::string error;
       _exit(createGameWindow(64, 64, error) ? 0 : 1);
     },
     0},
    {"launcher box, checked", "files/checked.bmp", [](const std::string&) { openLauncherArt(), _exit(0); }, 0},
    {"launcher box, unchecked", "files/unchecked.bmp", [](const std::string&) { openLauncherArt(), _exit(0); }, 0},
    {"sound effect", "sounds/crash.wav",
     [](const std::string& path) {
       if (!openDiskAudio()) _exit(2);
       loadWaveFile(path);
       _exit(0);
     },
     0},
    {"music", "sounds/track.mid",
     [](const std::string& path) {
       if (!openDiskAudio()) _exit(2);
       _exit(playMidiFile(path) ? 1 : 0);
     },
     0},
};

class ReaderTest : public GameTest {};

TEST_F(ReaderTest, APipeOrADeviceWhereAFileShouldBeNeitherBlocksNorGrows) {
  struct Place {
    const char* name;
    void (*make)(const std::string& path);
  } places[] = {
      {"named pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }},
      {"/dev/zero", [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
  };
  for (const Place& place : places) {
    for (const Reader& reader : readers) {
      SCOPED_TRACE(std::string(reader.name) + " at a " + place.name);
      std::filesystem::create_directories(std::filesystem::path(reader.path).parent_path().empty()
                                              ? "."
                                              : std::filesystem::path(reader.path).parent_path());
      std::filesystem::remove(reader.path);
      place.make(reader.path);
      const std::string message =
          reader.code == 0 ? "" : reader.path + ": cannot be read: not a regular file.*\\(I/O error 100\\)";
      EXPECT_EXIT(
          {
            limitChild();
            reader.read(reader.path);
          },
          ::testing::ExitedWithCode(reader.code), message);
      std::filesystem::remove(reader.path);
    }
  }
}

}  // namespace
