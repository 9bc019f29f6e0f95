#pragma once
// platform: the game window, its OpenGL context, window messages, the tick, the shell and display modes,
// carried by SDL. The only code that includes SDL; it knows nothing of the game's rules.
//
// What it implements: the services of services.h except playWave and playMidi (the audio file installs
// those), the window and context of the program file, and the message drain of the main loop.
// What it does not: sound, the launcher window, anything drawn.

#include <cstdint>
#include <string>

#include "messages.h"

union SDL_Event;

// The data lies beside the program: started from a folder without levels, the game moves to the program's folder
// when that has them. True when it moved.
bool enterDataFolder(const std::string& programFolder);
// The folder the running program lies in, ending in '/', or empty when unknown.
std::string programFolder();

// Starts SDL's video and events and installs the platform's services; on failure error names what failed.
// Registers an exit handler that restores the display mode and shuts SDL down on every way out.
bool startPlatform(std::string& error);
// The services alone (tick, shell, display modes, release, swap), for a process that started SDL itself.
void installPlatformServices();

// Takes the activation token the game was started with (XDG_ACTIVATION_TOKEN, removed from the environment
// so that no program the game starts reuses it) for the window's first showing; with fromInput, tokens the
// program that started the game writes on standard input, one a line, bring the window to the front as they
// come. Call before startPlatform, while the game has no other thread.
void takeActivationTokens(bool fromInput);

// Creates the hidden borderless OpenGL window at (0, 0), width x height, with depth 24 (16 when refused),
// and gives it the icon from "vorlix.bmp" when present.
bool createGameWindow(int32_t width, int32_t height, std::string& error);
// Creates the compatibility-profile context for the game window, makes it current and asks for vsync.
bool createGLContext(std::string& error);
// Makes no context current, deletes the context, destroys the window; a second call does nothing.
void releaseGLContext();
// Makes the game's context current again, as the frame about to be drawn needs: a launcher drawn through GL
// may have taken it.
void useGameContext();
// Shows and raises the game window (completing a full-screen switch asked for while it was hidden) and
// hides the cursor.
void showGameWindow();

// A window message: what the game's window procedure receives.
struct WindowMessage {
  uint32_t message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};
using WindowProcedure = intptr_t (*)(uint32_t message, uintptr_t wParam, intptr_t lParam);

// Whether some key of the keyboard layout types keycode.
using LayoutQuery = bool (*)(int32_t keycode);
// Virtual-key code of a key from its position (scancode) and its label on the layout (keycode); 0 when the
// game has no code for it. W, A, S, D, the arrows and the other named keys go by position, so WASD sits
// where it is on any layout; the keypad's 8, 4, 6, 2 are the arrows. Every other letter goes by its label
// (P and C on Dvorak or AZERTY), or by position where the layout has no key labelled with it (Russian).
// layoutHas defaults to SDL's current keymap.
uint32_t virtualKeyOf(int scancode, int32_t keycode, LayoutQuery layoutHas = nullptr);
// Opens a gamepad as it is plugged in (or found at start) and closes it as it goes; true for those events.
bool gamepadDeviceEvent(const SDL_Event& event);
// The virtual-key code a gamepad event stands for, or 0: a button press, or a new push of the left stick
// past half way (it must come back near the middle before it pushes again). The d-pad and the stick give
// the arrows, B and Back Escape, A and Start their own codes (keyGamepadA, keyGamepadStart).
uint32_t gamepadKeyOf(const SDL_Event& event);
// Gamepads open now.
int openGamepads();

// The message an SDL event stands for (keys, gamepads, close); false when it stands for none.
bool messageOf(const SDL_Event& event, WindowMessage& message);
// Hands every pending event's message to procedure until none is left.
void drainMessages(WindowProcedure procedure);
// Called once per loop turn after a drawn frame: sleeps 1 ms when the frame took under 1 ms (no vsync, as
// under the offscreen driver), so the loop never spins idle.
void paceFrame();
// True while the game window is minimised or hidden: nobody sees a frame drawn then.
bool gameWindowOutOfSight();
// Sleeps until an event arrives or milliseconds pass, leaving the event for drainMessages.
void waitForMessages(uint32_t milliseconds);

// The URL the shell opens for target, relative to workingDir: addresses with a scheme as they are, a plain
// file name in workingDir as an absolute file:// URL; empty (refused) for anything else.
std::string shellURL(const std::string& target, const std::string& workingDir);

// Window size in pixels after the last switch; the game picture sits centred in it at the chosen size.
void placeGamePicture();

// Where a picture of the chosen size goes, scaled, in a larger window: the largest rectangle of its aspect
// that the window holds, centred, in pixels from the window's bottom-left corner.
struct PictureFit {
  int32_t x = 0, y = 0, width = 0, height = 0;
};
// The fit of a chosen-size picture into a window at least as large both ways and larger one way; false (no
// fitting) for a window of the picture's size, or smaller either way.
bool fitPicture(int32_t windowWidth, int32_t windowHeight, int32_t pictureWidth, int32_t pictureHeight,
                PictureFit& fit);
