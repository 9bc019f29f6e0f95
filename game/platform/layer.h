#pragma once
// Shared between the platform layer's own files; the game never includes this.

#include <cstdint>

#include "services.h"

union SDL_Event;

// Installs the display-mode, release and swap services of the window file.
void installWindowServices(Services& target);
// True while the game window is minimised (its swaps then return at once).
bool gameWindowIsMinimised();
// Restores the display mode and releases the window and context; the exit handler's part of the window.
void stopWindow();
// Installs the shell service.
void installShellService(Services& target);
// False before SDL's video starts and on its drivers without a screen or input (offscreen, dummy).
bool videoHasScreen();
// A gamepad's A or B as the launcher's Enter or Escape, pressed (down) or released; false for other events.
bool launcherPadKey(const SDL_Event& event, uint32_t& key, bool& down);
// Closes every open gamepad; the exit handler's part.
void closeGamepads();
