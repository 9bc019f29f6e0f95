// MIDI files of any bytes, cut where a resumed track would be: what comes out must read again, track for track.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "midicut.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  MidiFile file;
  const bool readable = readMidi(bytes, file);
  for (double seconds : {0.0, 0.4, 2.5}) {
    std::string out;
    if (cutMidi(bytes, seconds, out) != readable) std::abort();
    if (!readable) continue;
    MidiFile cut;
    if (!readMidi(out, cut) || cut.tracks.size() != file.tracks.size() || cut.format != file.format) std::abort();
  }
  return 0;
}
