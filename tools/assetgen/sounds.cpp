// Synthesises the game's ten effects as 16-bit mono WAV files, the same bytes on every run.
// usage: vorlix_soundgen <output folder>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int rate = 44100;
constexpr double pi = 3.14159265358979323846;
constexpr double fadeIn = 0.004, fadeOut = 0.012;  // seconds; keeps both ends click-free
constexpr double peakLimit = 0.85;                 // about -1.4 dBFS, under the -1 dBFS ceiling
constexpr double loudnessTarget = 0.16;            // RMS of the loudest 50 ms, about -16 dBFS

using Samples = std::vector<double>;

// A small deterministic noise source, so the files do not depend on the C library.
struct Noise {
  uint32_t state = 0x1234567u;
  double next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 2147483648.0 - 1.0;
  }
};

Samples make(double seconds, const std::function<double(double t, int i)>& f) {
  Samples s(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < s.size(); ++i) s[i] = f(static_cast<double>(i) / rate, static_cast<int>(i));
  return s;
}

// Adds a tone whose phase follows a frequency curve, shaped by an envelope; both are functions of
// the time since the tone's start.
void addTone(Samples& s, double start, double length, const std::function<double(double)>& freq,
             const std::function<double(double)>& env, const std::function<double(double)>& wave) {
  double phase = 0;
  size_t first = static_cast<size_t>(start * rate);
  size_t count = static_cast<size_t>(length * rate);
  for (size_t k = 0; k < count && first + k < s.size(); ++k) {
    double t = static_cast<double>(k) / rate;
    s[first + k] += env(t) * wave(phase);
    phase += 2 * pi * freq(t) / rate;
  }
}

double sine(double p) { return std::sin(p); }
double triangle(double p) { return 2 / pi * std::asin(std::sin(p)); }
// A band-limited-ish saw: the first eight harmonics.
double saw(double p) {
  double v = 0;
  for (int h = 1; h <= 8; ++h) v += std::sin(h * p) / h;
  return v * 0.6;
}
// A soft square: odd harmonics up to the seventh.
double square(double p) {
  return (std::sin(p) + std::sin(3 * p) / 3 + std::sin(5 * p) / 5 + std::sin(7 * p) / 7) * 0.9;
}
// A bell: inharmonic partials decaying at their own rates.
std::function<double(double)> bellWave() {
  return [](double p) { return std::sin(p) + 0.45 * std::sin(2.76 * p) + 0.25 * std::sin(5.40 * p); };
}

double expDecay(double t, double tau) { return std::exp(-t / tau); }
double attackDecay(double t, double attack, double tau) { return t < attack ? t / attack : expDecay(t - attack, tau); }

// A two-pole state-variable band-pass, its centre following a curve over the sample index.
Samples bandPass(const Samples& in, const std::function<double(double t)>& centre, double q) {
  Samples out(in.size());
  double low = 0, band = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    double f = 2 * std::sin(pi * std::min(centre(static_cast<double>(i) / rate), rate / 6.0) / rate);
    double high = in[i] - low - band / q;
    band += f * high;
    low += f * band;
    out[i] = band;
  }
  return out;
}

Samples lowPass(const Samples& in, double cutoff) {
  Samples out(in.size());
  double a = 1 - std::exp(-2 * pi * cutoff / rate), y = 0;
  for (size_t i = 0; i < in.size(); ++i) out[i] = y += a * (in[i] - y);
  return out;
}

double midiHz(double note) { return 440 * std::pow(2.0, (note - 69) / 12); }

// --- the effects -------------------------------------------------------------------------------

// A steering turn: a short airy whoosh, band-passed noise sweeping up and back down.
Samples changeSide() {
  Noise n;
  double len = 0.20;
  Samples noise = make(len, [&](double, int) { return n.next(); });
  auto centre = [&](double t) { return 700 + 3800 * std::sin(pi * t / len); };
  Samples s = bandPass(bandPass(noise, centre, 2.5), centre, 2.5);
  for (size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / rate;
    s[i] *= std::pow(std::sin(pi * t / len), 1.5);
  }
  return s;
}

// A bonus appears: a sparkle of short high glints rising through a bright scale.
Samples bonus() {
  Samples s(static_cast<size_t>(0.5 * rate));
  const double notes[] = {88, 95, 91, 100, 93, 98, 103, 96, 105};
  for (int k = 0; k < 9; ++k) {
    double start = 0.035 * k + (k % 2) * 0.008;
    double amp = 0.55 + 0.05 * (k % 3);
    addTone(
        s, start, 0.5 - start, [&](double) { return midiHz(notes[k]); },
        [&](double t) { return amp * attackDecay(t, 0.002, 0.045); }, sine);
    addTone(
        s, start, 0.5 - start, [&](double) { return midiHz(notes[k]) * 2.01; },
        [&](double t) { return amp * 0.3 * attackDecay(t, 0.002, 0.02); }, sine);
  }
  return s;
}

// The snake loses a segment: a quick "snip", two dry clicks over a short falling blip.
Samples decParts() {
  Noise n;
  Samples s(static_cast<size_t>(0.22 * rate));
  for (double start : {0.0, 0.07}) {
    Samples burst = make(0.03, [&](double t, int) { return n.next() * attackDecay(t, 0.0008, 0.006); });
    burst = bandPass(
        burst, [](double) { return 5200; }, 1.5);
    for (size_t i = 0; i < burst.size(); ++i) s[static_cast<size_t>(start * rate) + i] += burst[i] * 0.7;
  }
  addTone(
      s, 0.07, 0.15, [](double t) { return 720 * std::exp(-t * 9); },
      [](double t) { return 0.45 * attackDecay(t, 0.003, 0.05); }, square);
  return s;
}

// A life gained: a warm, quick rising major arpeggio ending on a held octave.
Samples incLifes() {
  Samples s(static_cast<size_t>(0.56 * rate));
  const double notes[] = {72, 76, 79, 84};
  for (int k = 0; k < 4; ++k) {
    double start = 0.075 * k;
    double hold = k == 3 ? 0.25 : 0.06;
    addTone(
        s, start, 0.56 - start, [&](double t) { return midiHz(notes[k]) * (1 + 0.004 * std::sin(2 * pi * 6 * t)); },
        [&](double t) {
          return 0.5 * (t < 0.004 ? t / 0.004 : t < hold ? 1 : expDecay(t - hold, 0.05));
        },
        [](double p) { return triangle(p) * 0.8 + 0.25 * std::sin(2 * p); });
  }
  return s;
}

// A life lost: a harsh buzz falling an octave and a half, with a sour wobble.
Samples decLifes() {
  Samples s(static_cast<size_t>(0.58 * rate));
  for (double detune : {1.0, 1.012}) {
    addTone(
        s, 0, 0.58,
        [&](double t) { return detune * 330 * std::pow(0.33, t / 0.58) * (1 + 0.03 * std::sin(2 * pi * 11 * t)); },
        [](double t) { return 0.4 * (t < 0.01 ? t / 0.01 : 1) * (1 - 0.6 * t / 0.58); }, saw);
  }
  return lowPass(s, 2500);
}

// A new target: a rising two-note bell chime, a fifth then an octave.
Samples progress() {
  Samples s(static_cast<size_t>(0.55 * rate));
  const double notes[] = {79, 86, 91};
  for (int k = 0; k < 3; ++k) {
    double start = 0.07 * k;
    addTone(
        s, start, 0.55 - start, [&](double) { return midiHz(notes[k]); },
        [&](double t) { return 0.35 * attackDecay(t, 0.002, 0.16); }, bellWave());
  }
  return s;
}

// Points: a bright double "ka-ching" of two metallic pings a step apart.
Samples score() {
  Samples s(static_cast<size_t>(0.36 * rate));
  const double notes[] = {93, 97};
  for (int k = 0; k < 2; ++k) {
    double start = 0.06 * k;
    addTone(
        s, start, 0.36 - start, [&](double) { return midiHz(notes[k]); },
        [&](double t) { return 0.5 * attackDecay(t, 0.001, k == 1 ? 0.09 : 0.035); },
        [](double p) { return square(p) * 0.6 + 0.4 * std::sin(3.01 * p); });
  }
  return s;
}

// Slow motion: a smooth tone sagging downward like a tape slowing, with a widening wobble.
Samples slomo() {
  Samples s(static_cast<size_t>(0.6 * rate));
  for (double detune : {1.0, 1.5}) {
    addTone(
        s, 0, 0.6,
        [&](double t) {
          return detune * (520 - 330 * std::pow(t / 0.6, 0.7)) * (1 + 0.02 * (t / 0.6) * std::sin(2 * pi * 7 * t));
        },
        [&](double t) { return (detune == 1.0 ? 0.5 : 0.18) * (t < 0.03 ? t / 0.03 : 1) * (1 - 0.5 * t / 0.6); },
        triangle);
  }
  return s;
}

// The menu highlight moves: a soft, short, high tick.
Samples menuSelect() {
  Samples s(static_cast<size_t>(0.06 * rate));
  addTone(
      s, 0, 0.06, [](double) { return 1900; }, [](double t) { return 0.6 * attackDecay(t, 0.0015, 0.009); }, sine);
  addTone(
      s, 0, 0.06, [](double) { return 3800; }, [](double t) { return 0.15 * attackDecay(t, 0.0015, 0.004); }, sine);
  return s;
}

// A menu choice: a firmer click, a knock with a dropping thump under a sharper transient.
Samples menuClick() {
  Noise n;
  Samples s(static_cast<size_t>(0.11 * rate));
  addTone(
      s, 0, 0.11, [](double t) { return 260 * std::exp(-t * 14) + 110; },
      [](double t) { return 0.9 * attackDecay(t, 0.001, 0.025); }, sine);
  addTone(
      s, 0, 0.11, [](double) { return 1250; }, [](double t) { return 0.45 * attackDecay(t, 0.0008, 0.012); }, triangle);
  Samples burst = make(0.02, [&](double t, int) { return n.next() * attackDecay(t, 0.0005, 0.003); });
  burst = bandPass(
      burst, [](double) { return 3000; }, 1.2);
  for (size_t i = 0; i < burst.size(); ++i) s[i] += burst[i] * 1.2;
  return s;
}

// --- finishing and writing ---------------------------------------------------------------------

double loudestWindowRms(const Samples& s) {
  size_t w = static_cast<size_t>(0.05 * rate);
  double best = 0, sum = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    sum += s[i] * s[i];
    if (i >= w) sum -= s[i - w] * s[i - w];
    best = std::max(best, sum);
  }
  return std::sqrt(std::max(best, 0.0) / static_cast<double>(std::min(w, s.size())));
}

// Fades both ends, brings the loudest 50 ms to the common loudness and keeps the peak under the ceiling.
void finish(Samples& s) {
  size_t in = static_cast<size_t>(fadeIn * rate), out = static_cast<size_t>(fadeOut * rate);
  for (size_t i = 0; i < s.size(); ++i) {
    double g = 1;
    if (i < in) g = 0.5 - 0.5 * std::cos(pi * static_cast<double>(i) / in);
    size_t fromEnd = s.size() - 1 - i;
    if (fromEnd < out) g *= 0.5 - 0.5 * std::cos(pi * static_cast<double>(fromEnd) / out);
    s[i] *= g;
  }
  double gain = loudnessTarget / loudestWindowRms(s);
  double peak = 0;
  for (double v : s) peak = std::max(peak, std::fabs(v));
  gain = std::min(gain, peakLimit / peak);
  for (double& v : s) v *= gain;
}

void put16(std::string& b, uint16_t v) {
  b += static_cast<char>(v & 0xff);
  b += static_cast<char>(v >> 8);
}
void put32(std::string& b, uint32_t v) {
  put16(b, static_cast<uint16_t>(v & 0xffff));
  put16(b, static_cast<uint16_t>(v >> 16));
}

bool writeWav(const std::string& path, const Samples& s) {
  std::string b;
  uint32_t dataBytes = static_cast<uint32_t>(s.size() * 2);
  b += "RIFF";
  put32(b, 36 + dataBytes);
  b += "WAVEfmt ";
  put32(b, 16);
  put16(b, 1);  // PCM
  put16(b, 1);  // mono
  put32(b, rate);
  put32(b, rate * 2);
  put16(b, 2);
  put16(b, 16);
  b += "data";
  put32(b, dataBytes);
  for (double v : s)
    put16(b, static_cast<uint16_t>(static_cast<int16_t>(std::lrint(std::clamp(v, -1.0, 1.0) * 32767))));
  std::ofstream f(path, std::ios::binary);
  f << b;
  return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const std::pair<const char*, Samples (*)()> effects[] = {
      {"change_side", changeSide}, {"bonus", bonus},         {"dec_parts", decParts}, {"inc_lifes", incLifes},
      {"dec_lifes", decLifes},     {"progress", progress},   {"score", score},        {"slomo", slomo},
      {"menu_select", menuSelect}, {"menu_click", menuClick}};
  for (const auto& [name, build] : effects) {
    Samples s = build();
    finish(s);
    std::string path = std::string(argv[1]) + "/" + name + ".wav";
    if (!writeWav(path, s)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
