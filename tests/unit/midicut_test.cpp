// Cutting a MIDI file at a time, as a track is resumed where it stopped; files are written here by hand.
#include "midicut.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

std::string bytesOf(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

std::string big(uint32_t value, int count) {
  std::string out;
  for (int i = count - 1; i >= 0; --i) out += static_cast<char>(value >> (8 * i) & 0xFF);
  return out;
}

std::string header(int format, int tracks, int division) {
  return "MThd" + big(6, 4) + big(format, 2) + big(tracks, 2) + big(division, 2);
}

// A track chunk around body, which is delta times and events as they stand in a file.
std::string track(const std::string& body) { return "MTrk" + big(static_cast<uint32_t>(body.size()), 4) + body; }

const std::string endOfTrack = bytesOf({0xFF, 0x2F, 0x00});

// Tempo in microseconds per quarter note.
std::string tempo(uint32_t microseconds) { return bytesOf({0xFF, 0x51, 0x03}) + big(microseconds, 3); }

using Events = std::vector<std::pair<uint64_t, std::string>>;

Events eventsOf(const MidiTrack& t) {
  Events out;
  for (const MidiEvent& e : t.events) out.emplace_back(e.tick, e.bytes);
  return out;
}

// Format 0 at 96 ticks a quarter, 120 beats a minute: 192 ticks a second. The setup, then two notes of
// half a second each, the second note-on and both note-offs in running status; the end at two seconds.
const std::string tempoEvent = tempo(500000);
const std::string meter = bytesOf({0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08});
const std::string program = bytesOf({0xC0, 0x05});
const std::string volume = bytesOf({0xB0, 0x07, 0x64});
const std::string bend = bytesOf({0xE0, 0x00, 0x48});
const std::string onC = bytesOf({0x90, 0x3C, 0x64}), offC = bytesOf({0x90, 0x3C, 0x00});
const std::string onD = bytesOf({0x90, 0x3E, 0x64}), offD = bytesOf({0x90, 0x3E, 0x00});

std::string twoNotes() {
  return header(0, 1, 96) +
         track(bytesOf({0x00}) + tempoEvent + bytesOf({0x00}) + meter + bytesOf({0x00}) + program + bytesOf({0x00}) +
               volume + bytesOf({0x00}) + bend + bytesOf({0x00}) + onC +  // 0: C on
               bytesOf({0x60, 0x3C, 0x00}) +                              // 96: C off, running status
               bytesOf({0x60, 0x3E, 0x64}) +                              // 192: D on
               bytesOf({0x60, 0x3E, 0x00}) +                              // 288: D off
               bytesOf({0x60}) + endOfTrack);                             // 384
}

TEST(MidiCut, TwoNotesCutAtTimes) {
  const Events setup = {{0, tempoEvent}, {0, meter}, {0, program}, {0, volume}, {0, bend}};
  struct Case {
    const char* what;
    double seconds;
    Events after;  // after the setup, which every cut keeps at the start
    uint64_t end;
  } cases[] = {
      {"at the start", 0, {{0, onC}, {96, offC}, {192, onD}, {288, offD}}, 384},
      {"inside the first note", 0.25, {{48, offC}, {144, onD}, {240, offD}}, 336},
      {"where the first note ends", 0.5, {{0, offC}, {96, onD}, {192, offD}}, 288},
      {"between the notes", 0.75, {{48, onD}, {144, offD}}, 240},
      {"after the last note", 1.75, {}, 48},
      {"past the end", 30, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out;
    ASSERT_TRUE(cutMidi(twoNotes(), c.seconds, out));
    MidiFile again;
    ASSERT_TRUE(readMidi(out, again));
    EXPECT_EQ(again.format, 0);
    EXPECT_EQ(again.division, 96);
    ASSERT_EQ(again.tracks.size(), 1u);
    Events expected = setup;
    expected.insert(expected.end(), c.after.begin(), c.after.end());
    EXPECT_EQ(eventsOf(again.tracks[0]), expected);
    EXPECT_EQ(again.tracks[0].endTick, c.end);
  }
}

// Twice as fast from the first quarter: half a second reaches tick 96, a quarter second more another 96.
TEST(MidiCut, TheCutIsFoundThroughTempoChanges) {
  const std::string fast = tempo(250000);
  const std::string file = header(0, 1, 96) + track(bytesOf({0x00}) + tempoEvent + bytesOf({0x60}) + fast +
                                                    bytesOf({0x81, 0x40}) + onC +  // 288
                                                    bytesOf({0x60}) + offC + bytesOf({0x00}) + endOfTrack);
  MidiFile read;
  ASSERT_TRUE(readMidi(file, read));
  EXPECT_EQ(midiTickAt(read, 0.25), 48u);
  EXPECT_EQ(midiTickAt(read, 0.5), 96u);
  EXPECT_EQ(midiTickAt(read, 0.75), 192u);
  EXPECT_EQ(midiTickAt(read, 1.0), 288u);

  std::string out;
  ASSERT_TRUE(cutMidi(file, 0.75, out));
  MidiFile again;
  ASSERT_TRUE(readMidi(out, again));
  // Both tempos at the start, in order, so that the later one holds; the note a quarter second on.
  EXPECT_EQ(eventsOf(again.tracks[0]), (Events{{0, tempoEvent}, {0, fast}, {96, onC}, {192, offC}}));
  EXPECT_EQ(midiTickAt(again, 0.25), 96u);
}

// Format 1: the tempo map on its own track, the notes and their setup on another, a sysex and a chunk of
// an unknown kind between them. One quarter a second at 100 ticks a quarter.
TEST(MidiCut, AFormatOneFileKeepsEachTrack) {
  const std::string reset = bytesOf({0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
  const std::string name = bytesOf({0xFF, 0x03, 0x04, 'b', 'a', 's', 's'});
  const std::string program = bytesOf({0xC1, 0x21}), pedal = bytesOf({0xB1, 0x40, 0x7F});
  const std::string on = bytesOf({0x91, 0x28, 0x50}), off = bytesOf({0x81, 0x28, 0x40});
  const std::string file = header(1, 2, 100) +
                           track(bytesOf({0x00}) + tempo(1000000) + bytesOf({0x83, 0x60}) + endOfTrack) + "XTRA" +
                           big(3, 4) + "abc" +
                           track(bytesOf({0x00}) + name + bytesOf({0x00}) + reset + bytesOf({0x00}) + program +
                                 bytesOf({0x00}) + on + bytesOf({0x32}) + pedal + bytesOf({0x32}) + off +
                                 bytesOf({0x64}) + on + bytesOf({0x64}) + off + bytesOf({0x00}) + endOfTrack);
  std::string out;
  ASSERT_TRUE(cutMidi(file, 1.5, out));
  MidiFile again;
  ASSERT_TRUE(readMidi(out, again));
  EXPECT_EQ(again.format, 1);
  ASSERT_EQ(again.tracks.size(), 2u);
  EXPECT_EQ(eventsOf(again.tracks[0]), (Events{{0, tempo(1000000)}}));
  EXPECT_EQ(again.tracks[0].endTick, 330u);
  EXPECT_EQ(eventsOf(again.tracks[1]), (Events{{0, name}, {0, reset}, {0, program}, {0, pedal}, {50, on}, {150, off}}));
  EXPECT_EQ(again.tracks[1].endTick, 150u);
}

TEST(MidiCut, MalformedFilesAreRefused) {
  const std::string head = header(0, 1, 96);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"a header cut short", head.substr(0, 11)},
      {"no header", track(bytesOf({0x00}) + endOfTrack)},
      {"format 2", header(2, 1, 96) + track(bytesOf({0x00}) + endOfTrack)},
      {"format 0 with two tracks", header(0, 2, 96) + track(endOfTrack) + track(bytesOf({0x00}) + endOfTrack)},
      {"no division", header(0, 1, 0) + track(bytesOf({0x00}) + endOfTrack)},
      {"a track missing", header(1, 2, 96) + track(bytesOf({0x00}) + endOfTrack)},
      {"a chunk longer than the file", head + "MTrk" + big(100, 4) + bytesOf({0x00}) + endOfTrack},
      {"data before any status", head + track(bytesOf({0x00, 0x3C, 0x64, 0x00}) + endOfTrack)},
      {"running status after a sysex",
       head + track(bytesOf({0x00, 0x90, 0x3C, 0x64, 0x00, 0xF0, 0x01, 0xF7, 0x00, 0x3C, 0x00, 0x00}) + endOfTrack)},
      {"a delta time of five bytes", head + track(bytesOf({0x81, 0x81, 0x81, 0x81, 0x01}) + onC)},
      {"a note cut short", head + track(bytesOf({0x00, 0x90, 0x3C}))},
      {"a data byte with its top bit", head + track(bytesOf({0x00, 0x90, 0x3C, 0x90, 0x00}) + endOfTrack)},
      {"a meta event longer than its track", head + track(bytesOf({0x00, 0xFF, 0x01, 0x10, 'a'}))},
      {"a real-time message", head + track(bytesOf({0x00, 0xF8, 0x00}) + endOfTrack)},
      {"too long", head + track(std::string(midiMaxBytes, '\0'))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MidiFile file;
    EXPECT_FALSE(readMidi(c.bytes, file));
    std::string out;
    EXPECT_FALSE(cutMidi(c.bytes, 1, out));
  }
}

// What players' files hold besides: SMPTE time, and a track that ends without saying so.
TEST(MidiCut, SmpteTimeAndAnUnendedTrack) {
  // 25 frames of 40 ticks: a thousand ticks a second, whatever the tempo says.
  const std::string file = header(0, 1, 0xE728) + track(bytesOf({0x00}) + tempo(250000) + bytesOf({0x87, 0x68}) + onC);
  MidiFile read;
  ASSERT_TRUE(readMidi(file, read));
  EXPECT_EQ(midiTickAt(read, 0.5), 500u);
  EXPECT_EQ(read.tracks[0].endTick, 1000u);
  std::string out;
  ASSERT_TRUE(cutMidi(file, 0.5, out));
  MidiFile again;
  ASSERT_TRUE(readMidi(out, again));
  EXPECT_EQ(eventsOf(again.tracks[0]), (Events{{0, tempo(250000)}, {500, onC}}));
}

}  // namespace
