#pragma once
// fullscreen: switching the display mode and back.

#include <cstdint>

bool setDisplayMode(int32_t width, int32_t height, int32_t bits);
void restoreDisplayMode();
