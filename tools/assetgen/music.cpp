// Writes the game's music track as a General MIDI file (format 1), the same bytes on every run.
// usage: vorlix_musicgen <output.mid> [--short]   (--short: a three-second track for the tests)

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Builds a song in memory and writes it as a standard MIDI file. Section calls on Song turn chord
// names and melody strings into timed events, one bar at a time, and each instrument collects its
// events in its own Track. A running bar count tells the next section where to begin, so sections
// must be added in playing order. Only at the end are the events sorted by time, turned into delta
// times and joined behind a header. There is no randomness or clock input, so the output depends
// only on the tables and the short option.
constexpr int ticksPerBeat = 480;
constexpr int beatsPerBar = 4;
constexpr int tempo = 500000;   // microseconds per beat: 120 beats a minute, two seconds a bar
constexpr int drumChannel = 9;  // channel 10 as musicians count

// One complete MIDI message at an absolute tick. The delta time the format wants is worked out
// later, in trackChunk, so events can be added in any time order.
struct Event {
  int tick;
  int order;  // at one tick: controls first, then note-offs, then note-ons
  std::string bytes;
};

struct Track {
  std::string name;
  std::vector<Event> events;

  // Order must follow the ranking in Event, because it settles ties between events on the same
  // tick. Values are cut to one byte each.
  void raw(int tick, int order, std::initializer_list<int> bytes) {
    std::string b;
    for (int v : bytes) b += static_cast<char>(v);
    events.push_back({tick, order, b});
  }
  void program(int channel, int number, int tick = 0) { raw(tick, 0, {0xC0 | channel, number}); }
  void control(int channel, int controller, int value, int tick = 0) {
    raw(tick, 0, {0xB0 | channel, controller, value});
  }
  // The note-off is appended right after its note-on although it belongs later in time, so the
  // list is unsorted until trackChunk sorts it.
  void note(int channel, int tick, int length, int key, int velocity) {
    raw(tick, 2, {0x90 | channel, key, velocity});
    // Order 1 puts this before a note-on at the same tick. Otherwise a key repeated without a gap
    // would be cut off by the end of its previous note.
    raw(tick + length, 1, {0x80 | channel, key, 0});
  }
};

int beats(double b) { return static_cast<int>(b * ticksPerBeat + 0.5); }
int barTick(int bar) { return bar * beatsPerBar * ticksPerBeat; }

// "A4" "C#5" "Bb3" to a MIDI key; "r" is a rest (-1).
int key(const std::string& name) {
  if (name == "r") return -1;
  static const int steps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  int k = steps[name[0] - 'A'];
  size_t i = 1;
  if (name[i] == '#') ++k, ++i;
  else if (name[i] == 'b') --k, ++i;
  return k + 12 * (std::stoi(name.substr(i)) + 1);
}

// Plays a line written as "key:beats key:beats ..." from a start tick; returns the tick after it.
int line(Track& t, int channel, int tick, const std::string& text, int velocity, double legato = 0.9) {
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    size_t colon = word.find(':');
    double length = std::stod(word.substr(colon + 1));
    int k = key(word.substr(0, colon));
    // Accents on the beat make the line breathe.
    bool onBeat = tick % ticksPerBeat == 0;
    // A rest adds no note but still takes up its time. The minimum of one tick matters because a
    // note-off on the same tick as its note-on would sort first and leave the note sounding.
    if (k >= 0)
      t.note(channel, tick, std::max(1, beats(length * legato)), k, std::min(127, velocity + (onBeat ? 8 : 0)));
    tick += beats(length);
  }
  return tick;
}

// The same pitch class moved into the octave starting at low.
int into(int k, int low) { return low + ((k - low) % 12 + 12) % 12; }

struct Chord {
  int root;          // MIDI key of the root in the bass octave
  int third, fifth;  // semitones above the root
};

Chord chord(const std::string& name) {
  // For a one-letter name such as "G", name[1] reads the string's terminating null, which is well
  // defined and matches neither accidental. The name must not be empty.
  std::string rootName = name.substr(0, name[1] == '#' || name[1] == 'b' ? 2 : 1);
  bool minor = name.size() > rootName.size() && name[rootName.size()] == 'm';
  // Roots land between 40 and 51, so chord changes never leap more than eleven semitones in the
  // bass. "Am" gives root 45, third 3 and fifth 7.
  return {into(key(rootName + "2"), key("E2")), minor ? 3 : 4, 7};
}

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// Styles of the accompaniment per section.
enum class Feel { intro, drive, calm, ending };

void bassBar(Track& t, int bar, const Chord& c, Feel feel) {
  int start = barTick(bar);
  if (feel == Feel::calm) {
    t.note(1, start, beats(1.9), c.root, 84);
    t.note(1, start + beats(2), beats(1.4), c.root + c.fifth, 76);
    t.note(1, start + beats(3.5), beats(0.45), c.root + 12, 70);
    return;
  }
  if (feel == Feel::ending) {
    t.note(1, start, beats(3.8), c.root, 92);
    return;
  }
  // Semitones above the root, except that 7 marks the chord's fifth and is replaced by c.fifth
  // below.
  const int pattern[] = {0, 0, 12, 0, 7, 0, 12, 7};
  for (int i = 0; i < 8; ++i) {
    int offset = pattern[i] == 7 ? c.fifth : pattern[i];
    t.note(1, start + beats(0.5 * i), beats(0.42), c.root + offset, i % 2 == 0 ? 96 : 80);
  }
}

void padBar(Track& t, int bar, const Chord& c, int velocity) {
  int start = barTick(bar);
  // The base lies between 52 and 63, so the highest pad note is at most 70, below the lowest
  // melody note, C5 (72).
  int base = into(c.root, key("E3"));  // under the melody
  for (int offset : {0, c.third, c.fifth}) t.note(2, start, beats(3.95), base + offset, velocity);
}

void arpeggioBar(Track& t, int bar, const Chord& c) {
  int start = barTick(bar);
  int base = into(c.root, key("C4"));
  // Indexes into tones, not semitones. For Am the base is 69, so the bar plays 69, 72, 76, 81, 76,
  // 72, 76, 81.
  const int order[] = {0, 1, 2, 3, 2, 1, 2, 3};
  int tones[] = {0, c.third, c.fifth, 12};
  for (int i = 0; i < 8; ++i)
    t.note(3, start + beats(0.5 * i), beats(0.45), base + tones[order[i]], i % 4 == 0 ? 70 : 56);
}

// General MIDI drum keys.
constexpr int kick = 36, snare = 38, closedHat = 42, openHat = 46, crash = 49, ride = 51, lowTom = 45, midTom = 47,
              highTom = 50, sideStick = 37;

void drumBar(Track& t, int bar, Feel feel, bool fill, bool crashHere) {
  int start = barTick(bar);
  auto hit = [&](double beat, int k, int v) { t.note(drumChannel, start + beats(beat), beats(0.2), k, v); };
  if (crashHere) hit(0, crash, 100);
  switch (feel) {
    case Feel::intro:
      for (int i = 0; i < 8; ++i) hit(0.5 * i, closedHat, i % 2 == 0 ? 70 : 50);
      hit(0, kick, 100);
      hit(2, kick, 96);
      hit(3, sideStick, 70);
      break;
    case Feel::drive:
      for (int i = 0; i < 8; ++i) {
        // The open hi-hat lifts into the next bar, but gives way to a closed one when a fill
        // occupies the end of the bar.
        if (i == 7 && !fill) hit(3.5, openHat, 64);
        else hit(0.5 * i, closedHat, i % 2 == 0 ? 78 : 56);
      }
      hit(0, kick, 108);
      hit(1, snare, 100);
      hit(2, kick, 104);
      hit(2.5, kick, 88);
      hit(3, snare, 100);
      break;
    case Feel::calm:
      for (int i = 0; i < 4; ++i) hit(i, ride, i % 2 == 0 ? 72 : 58);
      hit(0, kick, 90);
      hit(2, sideStick, 72);
      break;
    case Feel::ending:
      hit(0, kick, 110);
      hit(0, crash, 110);
      // Returns rather than breaks, so a closing bar never gets a fill. It also strikes its own
      // crash, so callers pass crashHere as false.
      return;
  }
  if (fill) {
    // Eight sixteenths from beat 2 to beat 3.75, laid over the normal pattern, with velocity
    // rising from 84 to 105.
    const int toms[] = {highTom, highTom, midTom, midTom, lowTom, lowTom, snare, snare};
    for (int i = 0; i < 8; ++i) hit(2 + 0.25 * i, toms[i], 84 + 3 * i);
  }
}

// The tune in A minor. Each bar of melody is four beats.
const char* const verseMelody[] = {
    "E5:1 A5:0.5 B5:0.5 C6:1 B5:0.5 A5:0.5",  // Am
    "C6:1.5 A5:0.5 F5:1 A5:1",                // F
    "G5:1 E5:0.5 G5:0.5 C6:1 G5:1",           // C
    "B5:1.5 A5:0.5 G5:1 D5:1",                // G
    "E5:1 A5:0.5 B5:0.5 C6:1 E6:1",           // Am
    "F6:1 E6:0.5 D6:0.5 C6:1 A5:1",           // F
    "B5:1 D6:0.5 B5:0.5 G5:1 B5:1",           // G
    "G#5:2 E5:1 r:1",                         // E
};
// One chord per melody bar, in the same order. Changing the number of bars means changing both,
// since section picks the tune string by chord position.
const char* const verseChords = "Am F C G Am F G E";

const char* const chorusMelody[] = {
    "A5:0.5 C6:0.5 F6:1 E6:1 C6:1",  // F
    "D6:0.5 B5:0.5 G5:1 B5:1 D6:1",  // G
    "E6:1.5 D6:0.5 B5:1 G5:1",       // Em
    "A5:3 r:0.5 E5:0.5",             // Am
    "F5:0.5 A5:0.5 D6:1 C6:1 A5:1",  // Dm
    "B5:0.5 D6:0.5 G6:1 F6:1 D6:1",  // G
    "E6:1 C6:1 G5:1 E6:1",           // C
    "D6:1 B5:1 G#5:1 B5:1",          // E
};
const char* const chorusChords = "F G Em Am Dm G C E";

const char* const bridgeMelody[] = {
    "D5:3 F5:1", "E5:2 C5:2", "F5:1.5 A5:0.5 D6:2", "B5:3 r:1",
    "A5:3 C6:1", "E6:2 C6:2", "A5:1 C6:1 F6:2",     "E6:2 G#5:2",
};
const char* const bridgeChords = "Dm Am Dm E Dm Am F E";

const char* const introChords = "Am F C G";

// Seven bits per byte, highest group first, with the top bit set on all but the last. Groups are
// collected lowest first and then emitted backwards: 480 becomes 83 60 in hex. Five bytes cover
// any 32-bit value.
void writeVarLen(std::string& b, uint32_t v) {
  char bytes[5];
  int n = 0;
  bytes[n++] = static_cast<char>(v & 0x7f);
  while (v >>= 7) bytes[n++] = static_cast<char>((v & 0x7f) | 0x80);
  while (n > 0) b += bytes[--n];
}
// MIDI files store numbers with the high byte first, whatever the byte order of the machine.
void put32(std::string& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b += static_cast<char>((v >> s) & 0xff);
}
void put16(std::string& b, uint16_t v) {
  b += static_cast<char>(v >> 8);
  b += static_cast<char>(v & 0xff);
}

std::string trackChunk(Track& t, int endTick) {
  // A stable sort keeps events of equal tick and order as they were added, so the bytes do not
  // depend on how the library's sort treats ties.
  std::stable_sort(t.events.begin(), t.events.end(), [](const Event& a, const Event& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });
  std::string body;
  body += '\0';
  body += "\xff\x03";
  writeVarLen(body, static_cast<uint32_t>(t.name.size()));
  body += t.name;
  int now = 0;
  for (const Event& e : t.events) {
    writeVarLen(body, static_cast<uint32_t>(e.tick - now));
    body += e.bytes;
    now = e.tick;
  }
  // Clamped at zero because a negative difference would wrap to a huge unsigned delay if the last
  // event lay beyond endTick.
  writeVarLen(body, static_cast<uint32_t>(std::max(0, endTick - now)));
  // The explicit length keeps the final zero byte, which a plain C string would drop.
  body += std::string("\xff\x2f\x00", 3);
  std::string chunk = "MTrk";
  put32(chunk, static_cast<uint32_t>(body.size()));
  return chunk + body;
}

struct Song {
  Track conductor{"vorlix", {}}, melody{"melody", {}}, bass{"bass", {}}, pad{"pad", {}}, arp{"arpeggio", {}},
      drums{"drums", {}};
  // Bars written so far, and so the index of the next free bar. All parts share it, which keeps
  // them aligned.
  int bars = 0;
  // Beats of silence before the end of the track: the mixer stops the synthesiser at the end, so
  // the last notes need room to ring out.
  double tailBeats = 4;

  Song() {
    melody.program(0, 80);  // square lead
    melody.control(0, 7, 92);
    melody.control(0, 10, 72);
    melody.control(0, 91, 48);
    bass.program(1, 38);  // synth bass
    bass.control(1, 7, 104);
    pad.program(2, 89);  // warm pad
    pad.control(2, 7, 70);
    pad.control(2, 91, 70);
    arp.program(3, 46);  // harp
    arp.control(3, 7, 74);
    arp.control(3, 10, 40);
    arp.control(3, 91, 40);
    drums.control(drumChannel, 7, 100);
    drums.control(drumChannel, 91, 30);
  }

  // Needs one tune string per chord, or null for no melody. Each bar's melody starts afresh from
  // the bar line, so a miscounted bar cannot shift later ones.
  void section(const char* chords, const char* const* tune, int melodyVelocity, Feel feel, bool arpeggio,
               bool crashAtStart) {
    std::vector<std::string> names = words(chords);
    for (size_t i = 0; i < names.size(); ++i) {
      Chord c = chord(names[i]);
      int bar = bars + static_cast<int>(i);
      bassBar(bass, bar, c, feel);
      padBar(pad, bar, c, feel == Feel::calm ? 64 : 52);
      if (arpeggio) arpeggioBar(arp, bar, c);
      bool last = i + 1 == names.size();
      drumBar(drums, bar, feel, last && feel != Feel::calm, crashAtStart && i == 0);
      if (tune) line(melody, 0, barTick(bar), tune[i], melodyVelocity);
    }
    bars += static_cast<int>(names.size());
  }

  void ending() {
    Chord c = chord("Am");
    bassBar(bass, bars, c, Feel::ending);
    padBar(pad, bars, c, 64);
    drumBar(drums, bars, Feel::ending, false, false);
    melody.note(0, barTick(bars), beats(3.5), key("A5"), 96);
    melody.note(0, barTick(bars), beats(3.5), key("E5"), 80);
    bars += 1;
  }

  // Call once, after the last section: it adds the tempo, metre and key events to the conductor
  // track each time it runs.
  std::string file() {
    conductor.raw(0, 0, {0xff, 0x51, 0x03, (tempo >> 16) & 0xff, (tempo >> 8) & 0xff, tempo & 0xff});
    // Four beats to the bar; the beat unit is stored as a power of two, so 2 means a quarter note.
    conductor.raw(0, 0, {0xff, 0x58, 0x04, 4, 2, 24, 8});
    conductor.raw(0, 0, {0xff, 0x59, 0x02, 0, 1});  // A minor
    // Every track ends at this same tick. The full song has 45 bars and four tail beats, 184 beats
    // or 92 seconds.
    int end = barTick(bars) + beats(tailBeats);
    Track* tracks[] = {&conductor, &melody, &bass, &pad, &arp, &drums};
    std::string b = "MThd";
    put32(b, 6);
    put16(b, 1);
    put16(b, static_cast<uint16_t>(std::size(tracks)));
    put16(b, ticksPerBeat);
    for (Track* t : tracks) b += trackChunk(*t, end);
    return b;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || (argc == 3 && std::string(argv[2]) != "--short")) {
    std::fprintf(stderr, "usage: %s <output.mid> [--short]\n", argv[0]);
    return 2;
  }
  Song song;
  if (argc == 3) {
    // One bar with every part sounding, then two beats to ring out: three seconds in all.
    song.section("Am", verseMelody, 96, Feel::drive, true, true);
    song.tailBeats = 2;
  } else {
    song.section(introChords, nullptr, 0, Feel::intro, true, false);
    song.section(verseChords, verseMelody, 92, Feel::drive, false, true);
    song.section(chorusChords, chorusMelody, 100, Feel::drive, true, true);
    song.section(bridgeChords, bridgeMelody, 84, Feel::calm, true, true);
    song.section(verseChords, verseMelody, 96, Feel::drive, true, true);
    song.section(chorusChords, chorusMelody, 104, Feel::drive, true, true);
    song.ending();
  }
  // Binary mode stops platforms such as Windows from expanding bytes that happen to equal a
  // newline.
  std::ofstream f(argv[1], std::ios::binary);
  f << song.file();
  // A failed open is caught here too, since writing to an unopened stream leaves it in a failed
  // state.
  if (!f) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
