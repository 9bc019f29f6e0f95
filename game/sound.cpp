/*
 * Builds file paths under "sounds/" from effect names or a track index and hands them to the
 * installed audio services; where a service is not installed, the call does nothing.
 */
#include "sound.h"

#include "global.h"
#include "services.h"

const std::string soundNames[11] = {"music",    "change_side", "bonus", "dec_parts",   "inc_lifes", "dec_lifes",
                                    "progress", "score",       "slomo", "menu_select", "menu_click"};

namespace {
std::string effectPath(const std::string& name) { return "sounds/" + name + ".wav"; }
}  // namespace

void loadSounds() {
  if (!services.loadWave) return;
  // Starts at 1 because entry 0 is the music track, which playMusic starts from a .mid file.
  for (int32_t i = 1; i <= 10; ++i) services.loadWave(effectPath(soundNames[i]));
}

void playSound(const std::string& name) {
  if (!soundsEnabled) return;
  if (services.playWave) services.playWave(effectPath(name));
}

void playMusic(int32_t index) {
  if (!musicEnabled) return;
  if (index < 0 || index > 10) return;
  std::string path = "sounds/" + soundNames[index] + ".mid";
  if (!fileExists(path)) return;
  if (services.playMidi) services.playMidi(path);
}
