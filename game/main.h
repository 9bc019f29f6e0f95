#pragma once
// main: the frame clock, the per-frame dispatch and the game window's procedure.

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

// Initialises the game, then switches the display when full-screen, then resets the frame clock.
void startGame();
void resetFrameClock();
void countFrame();
// The clock half of beginFrame: countFrame, then frameTime (0 while paused).
void measureFrame();
void beginFrame();
void endFrame();
enum class Screen { intro, menu, game };
// Time scale, slow-motion decay and the update of the screen shown; returns that screen for drawing.
Screen updateScreen();
// A frame up to its swap: beginFrame, updateScreen, the screen's drawing. The program draws the first
// frame so while its window is still hidden, and swaps it (endFrame) the moment the window shows.
void drawFrame();
// One whole frame: drawFrame, endFrame.
void runFrame();
// The frame as runFrame runs it with the drawing and the swap left out; headless runs use it. Both share
// every step that draws random numbers, so the sequence stays the game's own.
void runUndrawnFrame();
