#pragma once
// services: what the game asks of the machine, one seam per service.
// vorlix.cpp installs the SDL implementations from game/platform/; tests install recorders.
// With nothing installed every service is silent and the tick stands at 0, so the game runs headless.

#include <cstdint>
#include <functional>
#include <string>

struct Services {
  // Decodes a wave file ahead of play, so starting it later reads no file.
  std::function<void(const std::string& path)> loadWave;
  // Starts a wave file on the one effect channel, replacing the effect still playing; a missing file is silence.
  std::function<void(const std::string& path)> playWave;
  // Plays a MIDI file once; false when no music device or decoder could take it.
  std::function<bool(const std::string& path)> playMidi;
  // Asks the desktop to open a document (relative to the working directory) or an address.
  std::function<void(const std::string& target, int showCommand)> shellOpen;
  // Switches the display to width x height at bits per pixel; true when the display took it.
  std::function<bool(int32_t width, int32_t height, int32_t bits)> setDisplayMode;
  // Returns the display to the user's own mode.
  std::function<void()> restoreDisplayMode;
  // Releases the GL context and destroys the game window (the close message).
  std::function<void()> releaseGLContext;
  // Shows the finished frame.
  std::function<void()> swapBuffers;
  // Shows a fatal error in a message window and returns once the player has dismissed it; not installed
  // where there is no screen to show it on.
  std::function<void(const std::string& text)> showError;
  // Milliseconds since an arbitrary start, wrapping at 2^32.
  std::function<uint32_t()> tick;
};

extern Services services;

// Show commands passed with shell requests, as the desktop knows them.
constexpr int showHide = 0;
constexpr int showNormal = 1;
