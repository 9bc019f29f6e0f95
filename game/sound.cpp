#include "sound.h"

#include "global.h"
#include "services.h"

const std::string soundNames[11] = {"music",    "change_side", "bonus",  "dec_parts",   "inc_lifes", "dec_lifes",
                                    "progress", "score",       "slomo",  "menu_select", "menu_click"};

void playSound(const std::string& name) {
  if (!soundsEnabled) return;
  if (services.playWave) services.playWave("sounds/" + name + ".wav");
}

void playMusic(int32_t index) {
  if (!musicEnabled) return;
  if (index < 0 || index > 10) return;
  std::string path = "sounds/" + soundNames[index] + ".mid";
  if (!fileExists(path)) return;
  if (services.playMidi) services.playMidi(path);
}
