#pragma once
// drawing: the play screen: the field around the head, then the HUD.

#include <cstdint>

void drawWorld();
void drawField();
void drawHud();

// The parts of a play frame, in drawing order; a benchmark times each through drawStageHook.
enum class DrawStage : uint8_t { background, field, snake, trail, objects, hudBars, hudText, count };

// Called as each stage begins (the trail once per segment, the snake again after it); null in the game.
extern void (*drawStageHook)(DrawStage stage);

inline void markStage(DrawStage stage) {
  if (drawStageHook) drawStageHook(stage);
}
