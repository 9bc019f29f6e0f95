#pragma once
// fullscreen: switching the display mode and back, and where the game picture sits in its window.

#include <cstdint>

// Bottom-left corner of the game picture in the window, in pixels from the window's bottom-left corner.
// 0, 0 unless full-screen fell back to a window covering a larger screen (written by the platform layer).
extern int32_t pictureX, pictureY;

bool setDisplayMode(int32_t width, int32_t height, int32_t bits);
void restoreDisplayMode();
// Restores the display mode when full-screen was chosen; used on every way out, a fatal data error's too.
void restoreDisplay();
// Sets the GL viewport to the game picture: screenWidth x screenHeight at pictureX, pictureY.
void setGameViewport();
