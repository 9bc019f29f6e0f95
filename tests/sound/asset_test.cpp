// The generated effects and music track: shape, level and content that a player would hear.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "sound.h"

namespace fs = std::filesystem;

namespace {

const std::string soundsDir = std::string(VORLIX_DATA_DIR) + "/sounds";

// A file that cannot be opened gives an empty string, not an error; summarise then rejects it for
// being shorter than 14 bytes.
std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Samples stay empty when loading fails, and callers have to test for that.
struct Wave {
  SDL_AudioSpec spec{};
  std::vector<int16_t> samples;
};

Wave loadWave(const std::string& path) {
  Wave w;
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV(path.c_str(), &w.spec, &buffer, &length)) return w;
  // SDL gives the length in bytes and a sample takes two, so an odd last byte is dropped.
  w.samples.resize(length / 2);
  std::memcpy(w.samples.data(), buffer, w.samples.size() * 2);
  SDL_FreeWAV(buffer);
  return w;
}

// Full scale, 32768, is 0 dB and half of it about -6 dB. The floor of 1e-9 keeps silence finite,
// at about -270 dB, because log10(0) is not.
double dbfs(double level) { return 20 * std::log10(std::max(level, 1e-9) / 32768); }

// RMS of the loudest 50 ms, the measure the effects are levelled to.
double loudness(const std::vector<int16_t>& s, int rate) {
  size_t window = static_cast<size_t>(rate / 20);
  double sum = 0, best = 0;
  // Slides the window along in one pass: the newest square is added and the one that drops out
  // subtracted. At 44100 Hz the window holds 2205 samples.
  for (size_t i = 0; i < s.size(); ++i) {
    sum += static_cast<double>(s[i]) * s[i];
    if (i >= window) sum -= static_cast<double>(s[i - window]) * s[i - window];
    best = std::max(best, sum);
  }
  // A clip shorter than the window, such as a 1 ms head of 44 samples, is averaged over its own
  // length, so its level is not diluted.
  return std::sqrt(best / static_cast<double>(std::min(window, s.size())));
}

TEST(SoundAssets, EffectsAreShortCleanAndLevelled) {
  std::vector<double> levels;
  // Index 0 is the music track, so the effects start at 1.
  for (int index = 1; index <= 10; ++index) {
    const std::string& name = soundNames[index];
    SCOPED_TRACE(name);
    Wave w = loadWave(soundsDir + "/" + name + ".wav");
    ASSERT_FALSE(w.samples.empty()) << SDL_GetError();
    EXPECT_EQ(w.spec.format, AUDIO_S16LSB);
    EXPECT_EQ(w.spec.channels, 1);
    double ms = 1000.0 * static_cast<double>(w.samples.size()) / w.spec.freq;
    EXPECT_GE(ms, 50);
    EXPECT_LE(ms, 600);
    int peak = 0;
    // Widened to int first, since -32768 has no positive counterpart in 16 bits.
    for (int16_t v : w.samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
    // -1 dB allows a peak of up to 29204.
    EXPECT_LE(dbfs(peak), -1.0);
    // No click: both ends start from silence and swell or fade over some milliseconds.
    EXPECT_EQ(w.samples.front(), 0);
    EXPECT_EQ(w.samples.back(), 0);
    // One millisecond from each end; 12 dB below the loudest part is about a quarter of its
    // amplitude.
    std::vector<int16_t> head(w.samples.begin(), w.samples.begin() + w.spec.freq / 1000);
    std::vector<int16_t> tail(w.samples.end() - w.spec.freq / 1000, w.samples.end());
    double level = dbfs(loudness(w.samples, w.spec.freq));
    EXPECT_LT(dbfs(loudness(head, w.spec.freq)), level - 12) << "abrupt start";
    EXPECT_LT(dbfs(loudness(tail, w.spec.freq)), level - 12) << "abrupt end";
    levels.push_back(level);
  }
  auto [quietest, loudest] = std::minmax_element(levels.begin(), levels.end());
  EXPECT_LE(*loudest - *quietest, 3.0) << "effects differ in loudness";
  EXPECT_GT(*quietest, -24.0) << "effects too quiet";
}

// Reads a standard MIDI file far enough to tell its length and which channels play notes.
struct MidiSummary {
  // Channels are kept as the file stores them, from 0, so 9 here is the drum channel that
  // musicians call 10.
  int format = -1;
  double seconds = 0;
  std::set<int> noteChannels;
  std::set<int> programs;
};

// Walks the 14-byte header and then each track chunk, event by event, and returns false at the
// first thing it does not accept. out may be partly filled by then.
bool summarise(const std::string& bytes, MidiSummary& out) {
  auto u8 = [&](size_t p) { return static_cast<uint8_t>(bytes[p]); };
  // MIDI numbers are big-endian: bytes 01 E0 give 480.
  auto be = [&](size_t p, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | u8(p + i);
    return v;
  };
  if (bytes.size() < 14 || bytes.compare(0, 4, "MThd") != 0) return false;
  out.format = static_cast<int>(be(8, 2));
  int trackCount = static_cast<int>(be(10, 2));
  double ticksPerBeat = be(12, 2);
  // Microseconds per beat; 500000, or 120 beats a minute, is the MIDI default when a file sets no
  // tempo.
  double tempo = 500000;
  uint32_t lastTick = 0;
  size_t p = 14;
  for (int t = 0; t < trackCount; ++t) {
    if (p + 8 > bytes.size() || bytes.compare(p, 4, "MTrk") != 0) return false;
    size_t end = p + 8 + be(p + 4, 4);
    if (end > bytes.size()) return false;
    p += 8;
    uint32_t tick = 0;
    uint8_t status = 0;
    while (p < end) {
      // Variable-length number: seven bits per byte, high bit set while more follow, so 81 48
      // gives 1 * 128 + 72 = 200. p moves on only in the condition, so both reads see the same
      // byte.
      uint32_t delta = 0;
      do delta = delta << 7 | (u8(p) & 0x7f);
      while (u8(p++) & 0x80);
      tick += delta;
      // Running status: a byte below 0x80 is already data, so the previous status stays in force
      // and p does not move.
      if (u8(p) & 0x80) status = u8(p++);
      if (status == 0xff) {
        uint8_t type = u8(p++);
        uint32_t length = 0;
        do length = length << 7 | (u8(p) & 0x7f);
        while (u8(p++) & 0x80);
        if (type == 0x51) tempo = be(p, 3);
        p += length;
      } else if (status == 0xf0 || status == 0xf7) {
        return false;  // the generator writes no system-exclusive messages
      } else {
        int kind = status >> 4;
        // A note-on with velocity 0 is a note-off and does not count as playing.
        if (kind == 0x9 && u8(p + 1) > 0) out.noteChannels.insert(status & 0x0f);
        if (kind == 0xC) out.programs.insert(u8(p));
        // Program change and channel pressure carry one data byte, the other channel messages two;
        // a wrong step would misread all that follows.
        p += kind == 0xC || kind == 0xD ? 1 : 2;
      }
    }
    // Tracks sound together, so the longest one sets the length, not their sum.
    lastTick = std::max(lastTick, tick);
    p = end;
  }
  // For example, 57600 ticks at 480 per beat are 120 beats, and at 500000 microseconds each they
  // last 60 seconds.
  out.seconds = lastTick / ticksPerBeat * tempo / 1e6;
  return true;
}

TEST(SoundAssets, MusicIsAGeneralMidiTuneOfOneToTwoMinutes) {
  MidiSummary music;
  ASSERT_TRUE(summarise(readBytes(soundsDir + "/music.mid"), music));
  EXPECT_TRUE(music.format == 0 || music.format == 1);
  EXPECT_GE(music.seconds, 60);
  EXPECT_LE(music.seconds, 120);
  EXPECT_TRUE(music.noteChannels.count(9)) << "no drums on channel 10";
  EXPECT_GE(music.noteChannels.size(), 3u) << "melody, bass and drums at least";
  EXPECT_GE(music.programs.size(), 2u) << "melodic parts need their own instruments";

  MidiSummary test;
  ASSERT_TRUE(summarise(readBytes(VORLIX_TEST_TRACK), test));
  EXPECT_GE(test.seconds, 2);
  EXPECT_LE(test.seconds, 4);
}

TEST(SoundAssets, GeneratorsWriteTheSameBytesEveryRun) {
  // mkdtemp writes the final name over the X's, so this must be a writable array.
  char pattern[] = "/tmp/vorlix-soundgen-XXXXXX";
  std::string scratch = mkdtemp(pattern);
  ASSERT_EQ(std::system(("'" + std::string(VORLIX_SOUNDGEN) + "' " + scratch).c_str()), 0);
  ASSERT_EQ(std::system(("'" + std::string(VORLIX_MUSICGEN) + "' " + scratch + "/music.mid").c_str()), 0);
  for (int index = 0; index <= 10; ++index) {
    std::string file = soundNames[index] + (index == 0 ? ".mid" : ".wav");
    SCOPED_TRACE(file);
    std::string fresh = readBytes(scratch + "/" + file);
    // Two unreadable files would both be empty and compare equal, so emptiness is ruled out first.
    EXPECT_FALSE(fresh.empty());
    // Compared inside EXPECT_TRUE so that a mismatch does not print the binary contents.
    EXPECT_TRUE(fresh == readBytes(soundsDir + "/" + file));
  }
  fs::remove_all(scratch);
}

}  // namespace
