#pragma once
// Shared between the platform layer's own files; the game never includes this.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "services.h"

union SDL_Event;
struct SDL_Surface;

// Bounds of the icon and launcher pictures: far beyond any real one, far below what would strain memory.
constexpr int32_t pictureSideLimit = 1024;
constexpr size_t pictureFileLimit = size_t{8} << 20;
// A BMP picture read from a regular file within those bounds; null when missing, unreadable or refused,
// so a bad picture is treated as an absent one.
SDL_Surface* loadPicture(const std::string& path);

// Brings the game window to the front with a Wayland activation token. True once the token is spent: asked
// with, or of no use here (no game window, not a Wayland one); false while the window is still hidden.
bool activateGameWindow(const std::string& token);
// Takes the activation tokens that have come in and brings the game window to the front with the newest;
// drainMessages' part.
void applyActivationTokens();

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

// ---- The desktop's monitors, in the screen's pixels.
struct Monitor {
  int x = 0, y = 0, w = 0, h = 0;
  bool primary = false;
  bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};
struct Desktop {
  std::vector<Monitor> monitors;
  bool pointerKnown = false;  // Wayland keeps the pointer to itself
  int pointerX = 0, pointerY = 0;
  double dpi = 0;  // 0 when the screen does not say
};
// The desktop now: on X11 its RandR monitors, the pointer and Xft.dpi (else the screen's physical size); on
// other drivers SDL's displays, SDL's pointer and the first display's resolution (none on Wayland, whose
// compositor scales windows itself).
Desktop readDesktop();
// The launcher's scale for a resolution: dpi / 96 rounded to the nearest whole number, 1 to 4 (144 dpi and more: 2).
int launcherScale(double dpi);
// The largest scale up to scale at which a width x height window fits on the monitor; at least 1.
int fittingScale(int scale, const Monitor& monitor, int width, int height);
// The monitor a new window goes on: the one under the pointer, else the primary one, else the first; empty
// (0 x 0) without monitors.
Monitor monitorFor(const Desktop& desktop);
// The monitor holding a point; null when none does.
const Monitor* monitorHolding(const Desktop& desktop, int x, int y);
// The monitor the game lives on: the launcher's, once it has opened (settleHomeMonitor), else monitorFor now.
void settleHomeMonitor(const Monitor& monitor);
Monitor homeMonitor();
