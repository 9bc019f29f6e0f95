#pragma once
// The launcher's window on SDL: a borderless 170 x 316 window (times the screen's scale) centred on the monitor
// under the pointer, drawn by SDL's
// software renderer (so the game's OpenGL context is never switched) with SDL2_ttf text.
//
// What it implements: the window services of setup.h and the picture that setupPicture describes.
// What it does not: any rule of the launcher (setup.cpp holds them all).

#include <string>

#include "setup.h"

struct SDL_Renderer;
union SDL_Event;

// Hands the launcher's window services to the setup module. Call after startPlatform.
// On a video driver without a screen or input (offscreen, dummy) nobody could answer the launcher, so
// there it opens no window and answers "run" with the start-up settings.
void installLauncherServices();
// Why the launcher window could not be opened; empty when it opened (or was not needed).
const std::string& launcherError();

// Draws a launcher picture with one renderer: its fonts and box images, loaded on first use from
// "files/unchecked.bmp" and "files/checked.bmp" relative to the working directory.
class LauncherArt {
 public:
  // scale: renderer pixels per launcher pixel (2 on a 192 dpi screen); the text is rendered at that size.
  explicit LauncherArt(SDL_Renderer* renderer, int scale = 1);
  ~LauncherArt();
  LauncherArt(const LauncherArt&) = delete;
  LauncherArt& operator=(const LauncherArt&) = delete;
  void draw(const SetupPicture& picture);

 private:
  struct Resources;
  Resources* resources;
};

// Once the game window shows: the launcher's window goes out of sight, and comes back only to stand behind an
// error message.
void hideLauncher();

// During the game: hands an event of the launcher window to its procedure; false for other windows' events.
bool launcherTakesEvent(const SDL_Event& event);
