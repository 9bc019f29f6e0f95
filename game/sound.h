#pragma once
// sound: the effects and the music track.

#include <cstdint>
#include <string>

extern const std::string soundNames[11];  // 0 the music track, 1..10 the effects

// Decodes the ten effects once, right after the sound device opened: the first pickup of a kind does not
// stall its frame on a file.
void loadSounds();
// Plays "sounds/" + name + ".wav" once on the effect channel when soundsEnabled.
void playSound(const std::string& name);
// Plays "sounds/" + soundNames[index] + ".mid" once when musicEnabled and the file exists.
void playMusic(int32_t index);
