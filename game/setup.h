#pragma once
// setup: the launcher shown before the game window: the options, "run" and "exit".
// The rules live here without any window system; game/platform/launcher.cpp shows the window, draws the
// picture that setupPicture describes and feeds its messages to setupWindowProc.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "messages.h"

extern bool runChosen;  // the player chose to run; reset by runSetup; selects the "loading" form
extern bool keys[256];  // key-down state of the launcher window by virtual-key code (setupWindowProc)

// The pointer position of a click, packed as the window system does: x in the low 16 bits, y above.
constexpr intptr_t clickAt(int32_t x, int32_t y) {
  return static_cast<intptr_t>((static_cast<uint32_t>(y) & 0xFFFF) << 16 | (static_cast<uint32_t>(x) & 0xFFFF));
}

// The launcher window's procedure: keys, clicks, close and redraws. Returns 0 for every message.
intptr_t setupWindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam);

// Shows the launcher and waits for the player's decision; true = run the game with the chosen settings
// (the music has then been started). On return screenHeight is paired with screenWidth.
bool runSetup();
// Opens the launcher window, width x height, centred; false when no window can be had.
bool createSetupWindow(int32_t width, int32_t height);
// Draws the whole launcher window in its current form.
void drawSetup();

// ---- What the launcher window is drawn of, in window pixels from the top-left.
struct SetupColour {
  uint8_t r, g, b;
  bool operator==(const SetupColour&) const = default;
};
constexpr SetupColour setupWhite{255, 255, 255}, setupOrange{255, 128, 0}, setupGrey{77, 77, 77}, setupBlack{0, 0, 0};
// large 18 x 13, medium 13 x 6, small 12 x 5 (cell height x average width), vertical: small turned to run upwards.
enum class SetupFont { large, medium, small, vertical };
struct SetupText {
  std::string text;
  int32_t x, y;  // top-left of the text cell; for the vertical font the start of the upward run
  SetupFont font;
  SetupColour colour;
};
struct SetupPicture {
  // The frame: a 2-pixel orange pen from the first point through the others.
  std::vector<std::pair<int32_t, int32_t>> frame;
  std::vector<SetupText> texts;
  // 11 x 11 boxes at (18, row y): every row unchecked first, then the checked ones over them.
  std::vector<int32_t> uncheckedBoxes, checkedBoxes;
};
// The picture of the launcher in its current form; drawing it moves the pen to where the frame ends.
SetupPicture setupPicture();

// ---- The window system's side, installed by the platform; tests install a script.
struct SetupMessage {
  uint32_t message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};
struct SetupWindowServices {
  // Creates, shows and focuses the borderless window centred on the monitor under the pointer (its size times the
  // screen's scale); false when it cannot.
  std::function<bool(int32_t width, int32_t height)> create;
  // Puts the picture on the window.
  std::function<void(const SetupPicture& picture)> draw;
  // Takes the next message of the launcher; with wait it sleeps until one comes (never spins), without it
  // answers false at once when none is pending. False with wait: the window system is gone.
  std::function<bool(SetupMessage& message, bool wait)> nextMessage;
};
extern SetupWindowServices setupWindow;

// The texts of the launcher that are the system's own choice.
extern const std::string setupCaption;  // shown on the taskbar entry only
extern const std::string setupCredit;   // the credit line under the title
