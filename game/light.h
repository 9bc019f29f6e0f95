#pragma once
// light: the one OpenGL light of the game.

#include <cstdint>

void setupLight(uint32_t number);
