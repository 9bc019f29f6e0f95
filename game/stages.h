#pragma once
// stages: the parts of a play frame, marked as each begins, so a benchmark can time them. The snake's
// drawing marks its own; the hook lives here so marking them brings in no drawing module.

#include <cstdint>

// The parts of a play frame, in drawing order; a benchmark times each through drawStageHook.
enum class DrawStage : uint8_t { background, field, snake, trail, objects, hudBars, hudText, count };

// Called as each stage begins (the trail once per segment, the snake again after it); null in the game.
inline void (*drawStageHook)(DrawStage stage) = nullptr;

inline void markStage(DrawStage stage) {
  if (drawStageHook) drawStageHook(stage);
}
