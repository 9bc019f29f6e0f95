#pragma once
// main: the frame clock, the per-frame dispatch, the game window's procedure and the reset to a fresh game.

#include <cstdint>

#include "messages.h"
#include "records.h"

extern uint32_t frameTick;      // tick read at the start of the current frame
extern uint32_t lastFrameTick;  // frameTick of the previous frame
extern uint32_t fpsTick;        // start of the current one-second window
extern int32_t fpsFrames;       // frames counted since fpsTick
extern RColor4 clearColor;      // colour each frame is cleared to; set by startGame

// The game window's procedure (messages.h): close, end of session and key down; everything else returns 0.
intptr_t windowProc(uint32_t message, uintptr_t wParam, intptr_t lParam);

// Puts every module's state back as the program starts with it (settings and screens, the frame clock, the
// snake, camera, objects, field, level in play, intro, menu and background cubes) and seeds the generator
// with 1. The loaded textures, models and fonts and the installed services stay. Tests and benchmarks
// start each run from it.
void resetGame();
// Initialises the game, then switches the display when full-screen, then resets the frame clock.
void startGame();
void resetFrameClock();
void countFrame();
// The clock at the start of every frame, drawn or not: countFrame, then frameTime (0 while paused). No GL.
void beginFrame();
// The start of a drawn frame, once the update has run: the projection matrix current and at identity, the
// colour and depth buffers cleared to clearColor.
void clearFrame();
// The end of a drawn frame: the model-view matrix back at identity, the swap, then the clock's last tick.
void endFrame();
enum class Screen { intro, menu, game };
// Time scale, slow-motion decay and the update of the screen shown; returns that screen for drawing. No GL.
Screen updateScreen();
// A frame up to its swap: beginFrame, updateScreen, clearFrame, the screen's drawing. The program draws the
// first frame so while its window is still hidden, and swaps it (endFrame) the moment the window shows.
void drawFrame();
// One whole frame: drawFrame, endFrame.
void runFrame();
// The frame as runFrame runs it with the drawing and the swap left out; headless runs use it, with no GL
// context at all. Both share every step that draws random numbers, so the sequence stays the game's own.
void runUndrawnFrame();
