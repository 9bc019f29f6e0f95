#pragma once
// messages: the window messages and virtual-key codes that the platform turns events into and that both
// window procedures (the game window's and the launcher's) read. The numbers are the window system's own.

#include <cstdint>

// Window messages.
constexpr uint32_t messageMove = 3, messageActivate = 6, messagePaint = 15, messageClose = 16, messageEndSession = 17,
                   messageKeyDown = 256, messageKeyUp = 257, messageLeftButtonDown = 513;

// Virtual-key codes. A letter's code is its capital's ('A' 65 to 'Z' 90).
constexpr uint32_t keyEnter = 13, keyPause = 19, keyEscape = 27, keySpace = 32;
constexpr uint32_t keyLeft = 37, keyUp = 38, keyRight = 39, keyDown = 40;
constexpr uint32_t keyA = 65, keyC = 67, keyD = 68, keyP = 80, keyS = 83, keyW = 87, keyZ = 90;
// A gamepad's A and Start, which the game reads by screen (its other buttons arrive as arrows and Escape).
constexpr uint32_t keyGamepadA = 0xC3, keyGamepadStart = 0xCF;
