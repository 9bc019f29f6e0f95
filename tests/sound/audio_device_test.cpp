// The effects and the music as they reach the audio device: SDL's disk driver writes every mixed
// sample to a file in real time, and the tests read that file back.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio.h"
#include "global.h"
#include "services.h"
#include "sound.h"

namespace fs = std::filesystem;

namespace {

constexpr int rate = 44100;
constexpr int loud = 200;  // a sample above this is sound, not rounding left over from a fade

const std::string dataDir = VORLIX_DATA_DIR;

std::vector<int16_t> readWaveSamples(const std::string& path) {
  SDL_AudioSpec spec;
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV(path.c_str(), &spec, &buffer, &length)) return {};
  EXPECT_EQ(spec.format, AUDIO_S16LSB) << path;
  EXPECT_EQ(spec.channels, 1) << path;
  EXPECT_EQ(spec.freq, rate) << path;
  std::vector<int16_t> samples(length / 2);
  std::memcpy(samples.data(), buffer, samples.size() * 2);
  SDL_FreeWAV(buffer);
  return samples;
}

// First and last index holding sound, or -1 when there is none.
long firstLoud(const std::vector<int16_t>& s) {
  auto it = std::find_if(s.begin(), s.end(), [](int16_t v) { return std::abs(v) > loud; });
  return it == s.end() ? -1 : static_cast<long>(it - s.begin());
}
long lastLoud(const std::vector<int16_t>& s) {
  auto it = std::find_if(s.rbegin(), s.rend(), [](int16_t v) { return std::abs(v) > loud; });
  return it == s.rend() ? -1 : static_cast<long>(s.rend() - it) - 1;
}

// Where the effect lies in the recording sample for sample, its sound starting at most slack samples
// after the recording's first sound; -1 when it is not there whole.
long locate(const std::vector<int16_t>& recorded, const std::vector<int16_t>& effect, long slack) {
  long first = firstLoud(recorded), effectStart = firstLoud(effect);
  if (first < 0 || effectStart < 0) return -1;
  for (long offset = first - effectStart; offset <= first - effectStart + slack; ++offset) {
    if (offset < 0 || offset + static_cast<long>(effect.size()) > static_cast<long>(recorded.size())) continue;
    size_t i = 0;
    // Mono to stereo passes through floating point, which may move a sample by one step.
    while (i < effect.size() && std::abs(recorded[offset + i] - effect[i]) <= 2) ++i;
    if (i == effect.size()) return offset;
  }
  return -1;
}

class AudioDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vorlix-audio-XXXXXX";
    scratch = mkdtemp(pattern);
    outputFile = scratch + "/device.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", outputFile.c_str(), 1);
    previousDir = fs::current_path().string();
    resetGlobals();
    services = Services{};
  }
  void TearDown() override {
    closeAudio();
    services = Services{};
    fs::current_path(previousDir);
    fs::remove_all(scratch);
    for (const char* name :
         {"SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE", "SDL_SOUNDFONTS", "SDL_FORCE_SOUNDFONTS", "TIMIDITY_CFG"})
      unsetenv(name);
  }

  void open() {
    ASSERT_TRUE(openAudio()) << SDL_GetError();
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_TRUE(Mix_QuerySpec(&frequency, &format, &channels));
    ASSERT_EQ(frequency, rate);
    ASSERT_EQ(format, AUDIO_S16SYS);
    ASSERT_EQ(channels, 2);
  }

  // Lets the device write the given length of sound (it runs at most in real time, slower on a
  // busy machine), closes it and returns the left channel of what it wrote.
  std::vector<int16_t> record(int milliseconds) {
    uintmax_t wanted = static_cast<uintmax_t>(rate) * milliseconds / 1000 * 4;
    for (Uint32 start = SDL_GetTicks(); SDL_GetTicks() - start < 10000u + 4u * milliseconds;) {
      std::error_code error;
      if (fs::file_size(outputFile, error) >= wanted && !error) break;
      SDL_Delay(20);
    }
    closeAudio();
    std::vector<int16_t> left = leftChannel(outputFile);
    EXPECT_GE(left.size() * 4, wanted) << "the device wrote too little";
    return left;
  }

  // The left channel of what the disk driver wrote to path.
  static std::vector<int16_t> leftChannel(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> left(bytes.size() / 4);
    for (size_t i = 0; i < left.size(); ++i) std::memcpy(&left[i], &bytes[i * 4], 2);
    return left;
  }

  // Asserts that the recording holds the whole effect, sample for sample, and nothing after it; up to
  // slack samples of something else may come before it. Returns where it lies.
  long expectEffect(const std::vector<int16_t>& recorded, const std::string& name, long slack = 0) {
    std::vector<int16_t> effect = readWaveSamples(dataDir + "/sounds/" + name + ".wav");
    EXPECT_FALSE(effect.empty()) << name;
    long offset = locate(recorded, effect, slack);
    EXPECT_GE(offset, 0) << name << " is not heard whole and as written";
    if (offset >= 0) {
      EXPECT_LE(lastLoud(recorded), offset + lastLoud(effect)) << "sound after " << name << " ended";
    }
    return offset;
  }

  // The test track as the game's music.mid, started as the launcher's "run" starts it.
  void startTestTrack() {
    fs::create_directories(scratch + "/sounds");
    fs::copy_file(VORLIX_TEST_TRACK, scratch + "/sounds/music.mid");
    fs::current_path(scratch);
    open();
    installAudioServices();
    playMusic(0);
    ASSERT_TRUE(Mix_PlayingMusic()) << "no MIDI decoder or sound font: " << Mix_GetError();
  }

  std::string scratch, outputFile, previousDir;
};

TEST_F(AudioDeviceTest, EffectIsPlayedOnceAsWritten) {
  open();
  playWaveFile(dataDir + "/sounds/progress.wav");
  expectEffect(record(900), "progress");
}

TEST_F(AudioDeviceTest, SecondEffectInOneFrameReplacesTheFirst) {
  open();
  playWaveFile(dataDir + "/sounds/dec_lifes.wav");
  playWaveFile(dataDir + "/sounds/menu_click.wav");
  std::vector<int16_t> recorded = record(900);
  // At most one device buffer of the first may slip out before the second takes over.
  expectEffect(recorded, "menu_click", 1024);
}

TEST_F(AudioDeviceTest, SilentCases) {
  struct Case {
    const char* what;
    bool soundsOn;
    const char* request;  // through the game's playSound, working directory at the data folder
  };
  const Case cases[] = {
      {"missing file", true, "no_such_effect"},
      {"effects switched off", false, "bonus"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open();
    installAudioServices();
    fs::current_path(dataDir);
    soundsEnabled = c.soundsOn;
    playSound(c.request);
    std::vector<int16_t> recorded = record(400);
    EXPECT_EQ(firstLoud(recorded), -1);
    EXPECT_TRUE(std::all_of(recorded.begin(), recorded.end(), [](int16_t v) { return v == 0; }));
    fs::current_path(previousDir);
  }
}

TEST_F(AudioDeviceTest, EffectsAreDecodedWhenTheDeviceOpensNotWhenPlayed) {
  fs::copy(dataDir + "/sounds", scratch + "/sounds");
  fs::current_path(scratch);
  open();
  installAudioServices();
  loadSounds();
  // Gone before the first pickup: what plays was read at start-up, not at the moment it was asked for.
  fs::remove_all(scratch + "/sounds");
  playSound("progress");
  expectEffect(record(900), "progress");
}

TEST_F(AudioDeviceTest, MissingFileStopsThePlayingEffect) {
  open();
  playWaveFile(dataDir + "/sounds/slomo.wav");
  SDL_Delay(100);
  playWaveFile(scratch + "/none.wav");
  std::vector<int16_t> recorded = record(900);
  long start = firstLoud(recorded);
  ASSERT_GE(start, 0);
  // The 600 ms effect was cut off early instead of playing out.
  std::vector<int16_t> effect = readWaveSamples(dataDir + "/sounds/slomo.wav");
  EXPECT_LT(lastLoud(recorded) - start, lastLoud(effect) - firstLoud(effect) - rate / 10);
}

TEST_F(AudioDeviceTest, TrackPlaysOnceThenFallsSilent) {
  ASSERT_NO_FATAL_FAILURE(startTestTrack());
  // The track lasts three seconds; looped, it would sound again from the third second on.
  std::vector<int16_t> recorded = record(6000);
  long start = firstLoud(recorded), end = lastLoud(recorded);
  ASSERT_GE(start, 0) << "the track made no sound";
  ASSERT_LT(start, rate * 3 / 2) << "the track started too late to be heard through";
  EXPECT_GT(end - start, rate * 3 / 2) << "the track stopped early";
  EXPECT_LT(end - start, rate * 3) << "the track went on past its end";
  int peak = 0;
  for (int16_t v : recorded) peak = std::max(peak, std::abs(static_cast<int>(v)));
  EXPECT_LT(peak, 29000) << "the track clips";
}

// What SDL reports when the device goes away (a sound server ends, a card is unplugged).
void removeDevice() {
  SDL_Event removed{};
  removed.type = SDL_AUDIODEVICEREMOVED;
  removed.adevice.which = 2;
  removed.adevice.iscapture = 0;
  SDL_PushEvent(&removed);
}

class DeviceLostTest : public AudioDeviceTest {
 protected:
  // The device goes away; the game's frames find it gone, and find it again, now writing to secondFile.
  void loseAndFindAgain() {
    removeDevice();
    outputFile = scratch + "/second.raw";
    setenv("SDL_DISKAUDIOFILE", outputFile.c_str(), 1);
    keepAudio();
    EXPECT_FALSE(audioIsOpen()) << "the lost device is still taken as open";
    for (Uint32 start = SDL_GetTicks(); !audioIsOpen() && SDL_GetTicks() - start < 10000;) {
      SDL_Delay(10);
      keepAudio();
    }
    ASSERT_TRUE(audioIsOpen()) << "the device was not opened again";
  }
};

TEST_F(DeviceLostTest, EffectsPlayAgainOnTheDeviceFoundAgain) {
  open();
  loseAndFindAgain();
  playWaveFile(dataDir + "/sounds/progress.wav");
  expectEffect(record(900), "progress");
}

// A track cut off half way goes on from where it stopped, once, on the device found again.
TEST_F(DeviceLostTest, TheRestOfTheTrackComesBackOnce) {
  ASSERT_NO_FATAL_FAILURE(startTestTrack());
  // More than half of the three-second track, as written by the first device (silent for a moment first).
  const std::string first = outputFile;
  for (Uint32 start = SDL_GetTicks(); SDL_GetTicks() - start < 10000;) {
    std::error_code error;
    if (fs::file_size(first, error) >= static_cast<uintmax_t>(rate) * 7 / 4 * 4 && !error) break;
    SDL_Delay(5);
  }
  loseAndFindAgain();
  EXPECT_TRUE(Mix_PlayingMusic()) << "the track did not come back";
  // The first device is closed: all it played of the track is in its file.
  const std::vector<int16_t> before = leftChannel(first);
  const long heard = static_cast<long>(before.size()) - firstLoud(before);
  ASSERT_GE(firstLoud(before), 0) << "the track made no sound on the first device";
  ASSERT_GE(heard, rate * 3 / 2);
  std::vector<int16_t> again = record(6000);
  long start = firstLoud(again), end = lastLoud(again);
  ASSERT_GE(start, 0) << "the track made no sound on the device found again";
  EXPECT_LT(start, rate / 2) << "the track came back late";
  // The whole track sounds for less than three seconds, at least half of which was heard before.
  EXPECT_LT(heard + (end - start), rate * 3) << "the track started over rather than going on";
  EXPECT_LT(end - start, rate * 3 / 2) << "the track went on past its end";
}

TEST_F(AudioDeviceTest, NoMusicOpened) {
  struct Case {
    const char* what;
    bool musicOn;
    bool filePresent;
  };
  const Case cases[] = {
      {"music switched off", false, true},
      {"music.mid missing", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(scratch + "/sounds");
    fs::create_directories(scratch + "/sounds");
    if (c.filePresent) fs::copy_file(VORLIX_TEST_TRACK, scratch + "/sounds/music.mid");
    fs::current_path(scratch);
    open();
    installAudioServices();
    musicEnabled = c.musicOn;
    playMusic(0);
    EXPECT_FALSE(Mix_PlayingMusic());
    std::vector<int16_t> recorded = record(300);
    EXPECT_EQ(firstLoud(recorded), -1);
    fs::current_path(previousDir);
  }
}

TEST_F(AudioDeviceTest, WithoutSoundFontNoMusicButEffectsStillPlay) {
  setenv("SDL_FORCE_SOUNDFONTS", "1", 1);
  setenv("SDL_SOUNDFONTS", (scratch + "/none.sf2").c_str(), 1);
  setenv("TIMIDITY_CFG", (scratch + "/none.cfg").c_str(), 1);
  open();
  EXPECT_FALSE(playMidiFile(VORLIX_TEST_TRACK));
  EXPECT_FALSE(Mix_PlayingMusic());
  playWaveFile(dataDir + "/sounds/score.wav");
  expectEffect(record(700), "score");
}

TEST_F(AudioDeviceTest, ClosedDeviceIsSilentAndHarmless) {
  setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  EXPECT_FALSE(openAudio());
  installAudioServices();
  EXPECT_FALSE(services.playWave);
  EXPECT_FALSE(services.playMidi);
  playWaveFile(dataDir + "/sounds/bonus.wav");
  EXPECT_FALSE(playMidiFile(VORLIX_TEST_TRACK));
  playSound("bonus");
  EXPECT_FALSE(audioIsOpen());
}

}  // namespace
