#pragma once
// Shared between the platform layer's own files; the game never includes this.

#include <cstddef>
#include <cstdint>
#include <string>

#include "services.h"

union SDL_Event;
struct SDL_Surface;

// Bounds of the icon and launcher pictures: far beyond any real one, far below what would strain memory.
constexpr int32_t pictureSideLimit = 1024;
constexpr size_t pictureFileLimit = size_t{8} << 20;
// A BMP picture read from a regular file within those bounds; null when missing, unreadable or refused,
// so a bad picture is treated as an absent one.
SDL_Surface* loadPicture(const std::string& path);

// Installs the display-mode, release and swap services of the window file.
void installWindowServices(Services& target);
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
