// Standard MIDI Files in memory: read, cut at a time, written again. The MIDI synthesiser cannot seek, so a
// track is resumed by playing a copy of it that starts where the old one stopped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MidiEvent {
  uint64_t tick = 0;  // from the start of the track
  std::string bytes;  // the whole message with its status: channel message, F0/F7 sysex (length
                      // included) or FF meta (type and length included)
};

struct MidiTrack {
  std::vector<MidiEvent> events;  // in order, the end of track not among them
  uint64_t endTick = 0;           // where its end-of-track event lies
};

struct MidiFile {
  int format = 0;         // 0 or 1
  uint16_t division = 0;  // ticks per quarter note, or SMPTE frames and ticks per frame (top bit set)
  std::vector<MidiTrack> tracks;
};

// The largest file and the most events read: far above any tune, far below what hurts.
constexpr size_t midiMaxBytes = 4u << 20;
constexpr size_t midiMaxEvents = 1u << 20;

// False for anything but a whole, well-formed format 0 or 1 file within the bounds above.
bool readMidi(const std::string& bytes, MidiFile& file);
std::string writeMidi(const MidiFile& file);
// The tick that lies seconds into the file, found through its tempo changes.
uint64_t midiTickAt(const MidiFile& file, double seconds);
// The same file from seconds on: tempo, meter, programs, controllers and the other state set before the cut
// are kept at tick 0, its notes dropped, everything later moved earlier by the cut. False when bytes are
// not a file readMidi takes.
bool cutMidi(const std::string& bytes, double seconds, std::string& out);
