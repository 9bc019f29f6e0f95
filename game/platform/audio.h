#pragma once
// audio: the effect channel and the music track on SDL2_mixer.

#include <string>

// Opens the audio device with one effect channel and points the MIDI decoder at a General MIDI sound
// font; false when the device cannot open, said in one line on stderr, and every call below is then silent.
bool openAudio();
// Once a frame: a device that went away (a sound server restarted, a card unplugged) is closed, looked for
// again on later frames, less often the longer it stays away, and once back plays the effects again and the
// track on from where it stopped. Cheap when nothing happened; playWaveFile and playMidiFile call it too.
void keepAudio();
// Frees every loaded effect and track and closes the device; the game itself never calls it.
void closeAudio();
bool audioIsOpen();

// Starts a wave file on the one effect channel, replacing the effect still playing; a missing or
// unreadable file leaves the channel silent.
void playWaveFile(const std::string& path);
// Decodes a wave file and keeps it for playWaveFile; a file that cannot be read is kept as silence, so it is
// not looked for again during play.
void loadWaveFile(const std::string& path);
// Plays a MIDI file once; false when the device is closed, the mixer has no MIDI decoder or sound
// font, or the file cannot be read.
bool playMidiFile(const std::string& path);

// Opens the device and, when it opened, hands loadWaveFile, playWaveFile and playMidiFile to the game's services.
// Call after SDL_Init.
void installAudioServices();
