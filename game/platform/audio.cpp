#include "audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "datafile.h"
#include "services.h"

namespace {

constexpr int effectChannel = 0;

struct ChunkFree {
  void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
};
struct MusicFree {
  void operator()(Mix_Music* music) const { Mix_FreeMusic(music); }
};

bool deviceOpen = false;
// Effects are decoded once, when the device opens, and kept (null for a file that failed); the game plays
// the same ten again and again.
std::map<std::string, std::unique_ptr<Mix_Chunk, ChunkFree>> chunks;
// Tracks stay loaded while they may be playing: the game never stops or frees its music.
std::vector<std::unique_ptr<Mix_Music, MusicFree>> tracks;
// The bytes a track is decoded from while it plays; a deque never moves what it already holds.
std::deque<std::string> trackBytes;

// A sound file in memory, read like every data file: regular, bounded, never waiting on a pipe.
// Null when it cannot be read, which the game takes as a missing sound.
SDL_RWops* readSound(const std::string& path, std::string& bytes) {
  if (readFileText(path, bytes) != 0) return nullptr;
  return SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
}

// The General MIDI fonts Debian installs, best first; the user's own SDL_SOUNDFONTS wins over them.
void chooseSoundFont() {
  if (std::getenv("SDL_SOUNDFONTS")) return;
  for (const char* path : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                           "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/soundfonts/default.sf2"}) {
    if (SDL_RWops* file = SDL_RWFromFile(path, "rb")) {
      SDL_RWclose(file);
      Mix_SetSoundFonts(path);
      return;
    }
  }
}

// ALSA prints a line for every step of its search for a sound card (eight without one). While the device is
// looked for they are held back, the last one kept; afterwards ALSA reports through its own handler again.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* format, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler);
std::string alsaLastError;

void holdAlsaError(const char*, int, const char*, int, const char* format, ...) {
  char text[256];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  alsaLastError = text;
}

class AlsaErrorsHeld {
 public:
  // SDL loads ALSA by this name when it tries it; loaded here first, the handler is in place by then.
  AlsaErrorsHeld() : library(dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL)) {
    alsaLastError.clear();
    if (library) setHandler = reinterpret_cast<AlsaSetErrorHandler>(dlsym(library, "snd_lib_error_set_handler"));
    if (setHandler) setHandler(holdAlsaError);
  }
  ~AlsaErrorsHeld() {
    if (setHandler) setHandler(nullptr);
    if (library) dlclose(library);
  }
  AlsaErrorsHeld(const AlsaErrorsHeld&) = delete;
  AlsaErrorsHeld& operator=(const AlsaErrorsHeld&) = delete;

 private:
  void* library;
  AlsaSetErrorHandler setHandler = nullptr;
};

}  // namespace

bool openAudio() {
  if (deviceOpen) return true;
  AlsaErrorsHeld alsaErrors;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    // One line: the game goes on silent.
    std::string why = SDL_GetError();
    if (!alsaLastError.empty()) why += " (ALSA: " + alsaLastError + ")";
    std::fprintf(stderr, "vorlix: no sound: %s\n", why.c_str());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_AllocateChannels(1);
  // The synthesiser runs at full gain by default and the track would clip; half keeps it under the effects.
  Mix_VolumeMusic(MIX_MAX_VOLUME / 2);
  Mix_Init(MIX_INIT_MID);
  chooseSoundFont();
  deviceOpen = true;
  return true;
}

void closeAudio() {
  if (!deviceOpen) return;
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  chunks.clear();
  tracks.clear();
  trackBytes.clear();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  deviceOpen = false;
}

bool audioIsOpen() { return deviceOpen; }

namespace {
// The kept effect of path, decoding it on first use; null when the file could not be read.
Mix_Chunk* chunkOf(const std::string& path) {
  auto found = chunks.find(path);
  if (found == chunks.end()) {
    std::string bytes;
    SDL_RWops* file = readSound(path, bytes);
    found = chunks.emplace(path, file ? Mix_LoadWAV_RW(file, 1) : nullptr).first;
  }
  return found->second.get();
}
}  // namespace

void loadWaveFile(const std::string& path) {
  if (deviceOpen) chunkOf(path);
}

void playWaveFile(const std::string& path) {
  if (!deviceOpen) return;
  // The newest request wins even when its file is missing: the older effect stops all the same.
  Mix_HaltChannel(effectChannel);
  if (Mix_Chunk* chunk = chunkOf(path)) Mix_PlayChannel(effectChannel, chunk, 0);
}

bool playMidiFile(const std::string& path) {
  if (!deviceOpen) return false;
  // No MIDI decoder or no sound font: the load fails and the game goes on without music.
  SDL_RWops* file = readSound(path, trackBytes.emplace_back());
  Mix_Music* music = file ? Mix_LoadMUS_RW(file, 1) : nullptr;
  if (!music) {
    trackBytes.pop_back();
    return false;
  }
  tracks.emplace_back(music);
  // Once through, never looped.
  return Mix_PlayMusic(music, 1) == 0;
}

void installAudioServices() {
  if (!openAudio()) return;
  services.loadWave = loadWaveFile;
  services.playWave = playWaveFile;
  services.playMidi = playMidiFile;
}
