#include "audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "datafile.h"
#include "midicut.h"
#include "services.h"

namespace {

constexpr int effectChannel = 0;
// After the device is lost it is looked for again after this long, twice as long after each miss, up to the
// longest: a sound server's restart is heard within a second, a long absence costs a try every few seconds.
constexpr Uint32 firstRetryMilliseconds = 250, longestRetryMilliseconds = 4000;

struct ChunkFree {
  void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
};
struct MusicFree {
  void operator()(Mix_Music* music) const { Mix_FreeMusic(music); }
};

bool deviceOpen = false;
// The device went away (a sound server stopped, a card unplugged): SDL says so from its audio thread.
std::atomic<bool> deviceRemoved{false};
bool deviceLost = false;            // closed after a loss and looked for again on later frames
Uint32 nextTry = 0;                 // tick of the next look
Uint32 retryWait = 0;               // the wait before that one
Mix_Music* playingTrack = nullptr;  // the track last started, and what it was doing when the device went
Mix_Music* trackToResume = nullptr;
double resumeSeconds = 0;  // where it was in the track as written
// Where the playing track is in its file: the MIDI synthesiser cannot tell, so the mixer's own output is
// counted (exact on a slow device, where the clock would run ahead) from where the track started.
std::atomic<uint64_t> framesMixed{0};
uint64_t trackStartFrame = 0;
double trackStartSeconds = 0;  // the time into the file the playing copy begins at
std::string trackToStart;      // a track asked for while the device was lost
// The driver the device first opened on. Looked for again on it alone: a desktop's sound server that restarts
// must find its card free, not taken by the game through ALSA in the meantime.
std::string firstDriver;
// Effects are decoded once, when the device opens, and kept (null for a file that failed); the game plays
// the same ten again and again.
std::map<std::string, std::unique_ptr<Mix_Chunk, ChunkFree>> chunks;
// Tracks stay loaded while they may be playing: the game never stops or frees its music.
std::vector<std::unique_ptr<Mix_Music, MusicFree>> tracks;
// The bytes a track is decoded from while it plays; a deque never moves what it already holds.
std::deque<std::string> trackBytes;
std::map<Mix_Music*, const std::string*> trackSource;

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

namespace {
constexpr int mixRate = 44100, mixChannels = 2;

void SDLCALL countMixed(void*, Uint8*, int length) { framesMixed += static_cast<uint64_t>(length) / (2 * mixChannels); }

int SDLCALL noticeRemoval(void*, SDL_Event* event) {
  if (event->type == SDL_AUDIODEVICEREMOVED && !event->adevice.iscapture) deviceRemoved = true;
  return 0;
}

// The device and the mixer on it, at a fixed format (SDL converts for the device), so that the effects and
// tracks decoded for one device play on the next. False and the reason in why when it cannot open.
bool openDevice(std::string& why) {
  AlsaErrorsHeld alsaErrors;
  // The player's own SDL_AUDIODRIVER still wins over the hint.
  if (!firstDriver.empty()) SDL_SetHint(SDL_HINT_AUDIODRIVER, firstDriver.c_str());
  const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (!started || Mix_OpenAudioDevice(mixRate, AUDIO_S16SYS, mixChannels, 1024, nullptr, 0) != 0) {
    why = SDL_GetError();
    if (!alsaLastError.empty()) why += "; ALSA: " + alsaLastError;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_AllocateChannels(1);
  Mix_SetPostMix(countMixed, nullptr);
  // The synthesiser runs at full gain by default and the track would clip; half keeps it under the effects.
  Mix_VolumeMusic(MIX_MAX_VOLUME / 2);
  Mix_Init(MIX_INIT_MID);
  chooseSoundFont();
  SDL_DelEventWatch(noticeRemoval, nullptr);
  SDL_AddEventWatch(noticeRemoval, nullptr);
  if (const char* driver = SDL_GetCurrentAudioDriver(); driver && firstDriver.empty()) firstDriver = driver;
  deviceRemoved = false;
  deviceOpen = true;
  return true;
}

void closeDevice() {
  SDL_DelEventWatch(noticeRemoval, nullptr);
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  deviceOpen = false;
}

// The device is gone: the mixer lets go of it, keeping its effects and tracks, and what the track was doing.
void loseDevice() {
  trackToResume = playingTrack && Mix_PlayingMusic() ? playingTrack : nullptr;
  resumeSeconds = trackStartSeconds + static_cast<double>(framesMixed - trackStartFrame) / mixRate;
  closeDevice();
  deviceLost = true;
  retryWait = firstRetryMilliseconds;
  nextTry = SDL_GetTicks() + retryWait;
}

bool startTrack(Mix_Music* music, double fromSeconds = 0) {
  trackStartFrame = framesMixed;
  if (Mix_PlayMusic(music, 1) != 0) return false;
  playingTrack = music;
  trackStartSeconds = fromSeconds;
  return true;
}

// A track decoded from bytes (kept while it plays), whose file as written is source; null when the decoder
// refuses them.
Mix_Music* loadTrack(const std::string& bytes, const std::string& source) {
  SDL_RWops* file = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  Mix_Music* music = file ? Mix_LoadMUS_RW(file, 1) : nullptr;
  if (!music) return nullptr;
  tracks.emplace_back(music);
  trackSource[music] = &source;
  return music;
}

// The rest of the track as written in source, from seconds on, played from a copy cut there; from its
// start when the file cannot be cut or the copy not decoded.
void resumeTrack(const std::string& source, double seconds) {
  std::string& rest = trackBytes.emplace_back();
  Mix_Music* music = cutMidi(source, seconds, rest) ? loadTrack(rest, source) : nullptr;
  if (!music) {
    trackBytes.pop_back();
    seconds = 0;
    music = loadTrack(source, source);
  }
  if (music) startTrack(music, seconds);
}

void playMidiNow(const std::string& path);

// The device is back, and the rest of the track with it. The MIDI synthesiser can neither seek nor play a
// halted track on (it sounds its old notes, then the track again late), so a copy that starts where the
// track stopped is decoded afresh.
void resumeSound() {
  deviceLost = false;
  if (Mix_Music* music = std::exchange(trackToResume, nullptr)) resumeTrack(*trackSource[music], resumeSeconds);
  if (!trackToStart.empty()) playMidiNow(std::exchange(trackToStart, std::string()));
}
}  // namespace

bool openAudio() {
  if (deviceOpen) return true;
  std::string why;
  if (!openDevice(why)) {
    // One line, in words for the player; the game goes on silent.
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (driver && *driver)
      std::fprintf(stderr, "vorlix: no sound: the audio driver \"%s\" could not be opened (%s)\n", driver, why.c_str());
    else std::fprintf(stderr, "vorlix: no sound: no sound server or audio device could be opened (%s)\n", why.c_str());
    return false;
  }
  return true;
}

void keepAudio() {
  if (deviceRemoved.exchange(false) && deviceOpen) loseDevice();
  if (!deviceLost || static_cast<int32_t>(SDL_GetTicks() - nextTry) < 0) return;
  std::string why;
  if (openDevice(why)) {
    resumeSound();
    return;
  }
  retryWait = std::min(retryWait * 2, longestRetryMilliseconds);
  nextTry = SDL_GetTicks() + retryWait;
}

void closeAudio() {
  if (!deviceOpen && !deviceLost) return;
  if (deviceOpen) closeDevice();
  chunks.clear();
  tracks.clear();
  trackSource.clear();
  trackBytes.clear();
  playingTrack = trackToResume = nullptr;
  trackToStart.clear();
  firstDriver.clear();
  deviceLost = false;
  Mix_Quit();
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
  keepAudio();
  if (!deviceOpen) return;
  // The newest request wins even when its file is missing: the older effect stops all the same.
  Mix_HaltChannel(effectChannel);
  if (Mix_Chunk* chunk = chunkOf(path)) Mix_PlayChannel(effectChannel, chunk, 0);
}

namespace {
bool playMidiLoaded(const std::string& path) {
  std::string& bytes = trackBytes.emplace_back();
  // No MIDI decoder or no sound font: the load fails and the game goes on without music.
  Mix_Music* music = readFileText(path, bytes) == 0 ? loadTrack(bytes, bytes) : nullptr;
  if (!music) {
    trackBytes.pop_back();
    return false;
  }
  // Once through, never looped.
  return startTrack(music);
}
void playMidiNow(const std::string& path) { playMidiLoaded(path); }
}  // namespace

bool playMidiFile(const std::string& path) {
  keepAudio();
  // Asked for while the device is away, the track starts when it is back.
  if (deviceLost) trackToStart = path;
  if (!deviceOpen) return false;
  return playMidiLoaded(path);
}

void installAudioServices() {
  if (!openAudio()) return;
  services.loadWave = loadWaveFile;
  services.playWave = playWaveFile;
  services.playMidi = playMidiFile;
}
