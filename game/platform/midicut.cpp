/*
 * Parses a MIDI file into tracks of events with absolute ticks, finds the tick for a time in
 * seconds, and writes the music from that tick on as a new file. cutMidi runs the chain: readMidi
 * checks the header and gives each track chunk to readTrack, midiTickAt picks the cut, the events
 * are shifted, and writeMidi turns absolute ticks back into deltas. Nothing is kept between calls,
 * and parsing gives up with false at the first malformed piece.
 */
#include "midicut.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Ticks beyond this do not fit the four bytes a delta time may take.
constexpr uint64_t maxTick = 0x0FFFFFFF;
constexpr uint32_t defaultTempo = 500000;  // microseconds per quarter note: 120 beats a minute

// Holds a reference to the string, which must outlive it. The range must satisfy from <= to <=
// size; pos then never passes end, and skip relies on that.
class Reader {
 public:
  Reader(const std::string& bytes, size_t from, size_t to) : data(bytes), pos(from), end(to) {}
  bool atEnd() const { return pos >= end; }
  size_t at() const { return pos; }
  bool byte(uint8_t& out) {
    if (pos >= end) return false;
    out = static_cast<uint8_t>(data[pos++]);
    return true;
  }
  bool peek(uint8_t& out) const {
    if (pos >= end) return false;
    out = static_cast<uint8_t>(data[pos]);
    return true;
  }
  bool skip(uint64_t count) {
    // Comparing with what remains, rather than adding to pos first, keeps a huge length from
    // overflowing. A refused skip leaves pos where it was.
    if (count > end - pos) return false;
    pos += count;
    return true;
  }
  bool big(int count, uint32_t& out) {
    out = 0;
    for (int i = 0; i < count; ++i) {
      uint8_t b;
      if (!byte(b)) return false;
      out = out << 8 | b;
    }
    return true;
  }
  // A variable-length quantity: at most four bytes, seven bits each.
  bool quantity(uint32_t& out) {
    out = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t b;
      if (!byte(b)) return false;
      // The top bit says another byte follows: 0x81 0x48 gives 1 << 7 | 0x48 = 200. A fourth byte
      // that still has it set is refused.
      out = out << 7 | (b & 0x7F);
      if (!(b & 0x80)) return true;
    }
    return false;
  }

 private:
  const std::string& data;
  size_t pos, end;
};

// Collects seven-bit groups lowest first, then writes them in reverse: 200 becomes 0x81 0x48. Zero
// still yields one byte. Four groups hold no more than maxTick, so callers clamp first.
void putQuantity(std::string& out, uint32_t value) {
  char groups[4];
  int n = 0;
  do {
    groups[n++] = static_cast<char>(value & 0x7F);
    value >>= 7;
  } while (value && n < 4);
  while (n > 1) out += static_cast<char>(groups[--n] | 0x80);
  out += groups[0];
}

void putBig(std::string& out, uint32_t value, int count) {
  for (int i = count - 1; i >= 0; --i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

bool readTrack(const std::string& bytes, size_t from, size_t to, MidiTrack& track, size_t& eventCount) {
  Reader in(bytes, from, to);
  uint64_t tick = 0;
  uint8_t running = 0;
  while (!in.atEnd()) {
    uint32_t delta;
    uint8_t status;
    if (!in.quantity(delta) || !in.peek(status)) return false;
    tick += delta;
    // eventCount runs on across the file's tracks, so the limit holds for the whole file. Bounding
    // the absolute tick bounds every later difference between two ticks as well.
    if (tick > maxTick || ++eventCount > midiMaxEvents) return false;
    const size_t start = in.at();
    if (status & 0x80) {
      in.skip(1);
    } else if (running) {
      // The peeked byte is the first data byte here; it stays unread for the loop below.
      status = running;
    } else {
      return false;  // data with no status to run on
    }
    MidiEvent event;
    event.tick = tick;
    if (status < 0xF0) {
      // Program change and channel pressure carry one data byte, the other channel messages two.
      const int length = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
      event.bytes += static_cast<char>(status);
      for (int i = 0; i < length; ++i) {
        uint8_t value;
        if (!in.byte(value) || (value & 0x80)) return false;
        event.bytes += static_cast<char>(value);
      }
      running = status;
    } else if (status == 0xFF) {
      uint8_t type;
      uint32_t length;
      if (!in.byte(type) || !in.quantity(length) || !in.skip(length)) return false;
      if (type == 0x2F) {
        track.endTick = tick;
        return true;  // anything after the end of track is not part of it
      }
      event.bytes = bytes.substr(start, in.at() - start);
    } else if (status == 0xF0 || status == 0xF7) {
      uint32_t length;
      if (!in.quantity(length) || !in.skip(length)) return false;
      event.bytes = bytes.substr(start, in.at() - start);
      // A channel message after a sysex must bring its own status; a bare data byte there fails
      // the track.
      running = 0;
    } else {
      return false;  // real-time and common messages have no place in a file
    }
    track.events.push_back(std::move(event));
  }
  // A track that runs to its chunk's end without saying so ends at its last event.
  track.endTick = tick;
  return true;
}

// Note off, note on and key pressure, on any channel. Needs non-empty bytes, which readTrack
// ensures by storing the status first.
bool isNote(const MidiEvent& event) {
  const uint8_t kind = static_cast<uint8_t>(event.bytes[0]) & 0xF0;
  return kind == 0x80 || kind == 0x90 || kind == 0xA0;
}

}  // namespace

bool readMidi(const std::string& bytes, MidiFile& file) {
  file = MidiFile{};
  if (bytes.size() > midiMaxBytes) return false;
  Reader in(bytes, 0, bytes.size());
  uint32_t id, length, format, count, division;
  // The length < 6 test must precede skip(length - 6), or the subtraction would wrap. A longer
  // header is accepted and its extra bytes passed over.
  if (!in.big(4, id) || id != 0x4D546864 || !in.big(4, length) || length < 6 || !in.big(2, format) ||
      !in.big(2, count) || !in.big(2, division) || !in.skip(length - 6))
    return false;
  if (format > 1 || count == 0 || (format == 0 && count != 1) || division == 0) return false;
  if (division & 0x8000) {
    // The high byte is the frame rate negated: 0xE728 means 25 frames a second with 40 ticks each.
    const int fps = -static_cast<int8_t>(division >> 8);
    if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || (division & 0xFF) == 0) return false;
  }
  file.format = static_cast<int>(format);
  file.division = static_cast<uint16_t>(division);
  size_t events = 0;
  // Counts track chunks alone, so skipped chunks do not use up the header's count. Too few tracks
  // fail when the bytes run out.
  while (file.tracks.size() < count) {
    if (!in.big(4, id) || !in.big(4, length)) return false;
    const size_t from = in.at();
    if (!in.skip(length)) return false;
    if (id != 0x4D54726B) continue;  // chunks of other kinds are skipped, as the format asks
    if (!readTrack(bytes, from, from + length, file.tracks.emplace_back(), events)) return false;
  }
  return true;
}

std::string writeMidi(const MidiFile& file) {
  std::string out = "MThd";
  putBig(out, 6, 4);
  putBig(out, static_cast<uint32_t>(file.format), 2);
  putBig(out, static_cast<uint32_t>(file.tracks.size()), 2);
  putBig(out, file.division, 2);
  for (const MidiTrack& track : file.tracks) {
    std::string body;
    uint64_t last = 0;
    for (const MidiEvent& event : track.events) {
      // The inner min makes an event earlier than its predecessor get delta 0 instead of wrapping
      // around.
      putQuantity(body, static_cast<uint32_t>(std::min(event.tick - std::min(event.tick, last), maxTick)));
      last = std::max(last, event.tick);
      body += event.bytes;  // every message with its own status: no running status to go wrong
    }
    putQuantity(body, static_cast<uint32_t>(std::min(track.endTick - std::min(track.endTick, last), maxTick)));
    body += "\xFF\x2F";
    // Added apart, since a NUL inside the literal above would end it early.
    body += '\0';
    out += "MTrk";
    putBig(out, static_cast<uint32_t>(body.size()), 4);
    out += body;
  }
  return out;
}

uint64_t midiTickAt(const MidiFile& file, double seconds) {
  // Written as a negation so that NaN also gives tick 0.
  if (!(seconds > 0)) return 0;
  if (file.division & 0x8000) {
    const double perSecond = -static_cast<int8_t>(file.division >> 8) * static_cast<double>(file.division & 0xFF);
    return static_cast<uint64_t>(std::min(seconds * perSecond + 1e-6, static_cast<double>(maxTick)));
  }
  // Tempo changes of every track, in the order they take effect.
  std::vector<std::pair<uint64_t, uint32_t>> tempos;
  for (const MidiTrack& track : file.tracks)
    for (const MidiEvent& event : track.events)
      if (event.bytes.size() == 6 && event.bytes.compare(0, 3, "\xFF\x51\x03") == 0) {
        const auto* b = reinterpret_cast<const uint8_t*>(event.bytes.data());
        const uint32_t tempo = static_cast<uint32_t>(b[3]) << 16 | b[4] << 8 | b[5];
        // A zero tempo would be a division by zero further down.
        if (tempo > 0) tempos.emplace_back(event.tick, tempo);
      }
  // Stable, so of several changes on one tick the last in file order wins.
  std::stable_sort(tempos.begin(), tempos.end(), [](auto& a, auto& b) { return a.first < b.first; });
  const double perQuarter = file.division;
  uint64_t tick = 0;
  uint32_t tempo = defaultTempo;
  double left = seconds;
  for (const auto& [at, next] : tempos) {
    // Seconds from the previous change to this one. With 480 ticks a quarter and a change to
    // 250000 at tick 960, a time of 1.5 s spends 1.0 s here; the remaining 0.5 s adds 960 ticks,
    // giving 1920.
    const double span = static_cast<double>(at - tick) * tempo / 1e6 / perQuarter;
    if (left < span) break;
    left -= span;
    tick = at;
    tempo = next;
  }
  // A hair over, so that a time that falls on a tick is not taken for the one before it.
  const double more = left * 1e6 * perQuarter / tempo + 1e-6;
  return static_cast<uint64_t>(std::min(static_cast<double>(tick) + more, static_cast<double>(maxTick)));
}

bool cutMidi(const std::string& bytes, double seconds, std::string& out) {
  MidiFile file;
  if (!readMidi(bytes, file)) return false;
  // Found before any tick is rewritten, and shared by all tracks so they stay in step.
  const uint64_t cut = midiTickAt(file, seconds);
  for (MidiTrack& track : file.tracks) {
    std::vector<MidiEvent> kept;
    kept.reserve(track.events.size());
    for (MidiEvent& event : track.events) {
      if (event.tick < cut) {
        if (isNote(event)) continue;
        // Earlier state piles up at tick 0 in its old order, so the latest program or controller
        // value still takes effect last.
        event.tick = 0;
      } else {
        event.tick -= cut;
      }
      kept.push_back(std::move(event));
    }
    track.events = std::move(kept);
    // A track that ended before the cut gets end 0 rather than a wrapped value, and stays in the
    // file.
    track.endTick = track.endTick > cut ? track.endTick - cut : 0;
  }
  out = writeMidi(file);
  return true;
}
