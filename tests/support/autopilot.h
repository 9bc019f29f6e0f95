#pragma once
// A player that plays through key-down messages alone: it skips the intro and messages, picks the first
// level not yet passed in the menu and steers the snake to each target by a path search over the cells.

#include <cstdint>

class Autopilot {
 public:
  // The key to press before the next frame of dt ms (unscaled), or 0 for none.
  uint32_t decide(float dt);

 private:
  uint32_t menuKey();
  uint32_t steer(float dt);
  int32_t wantedLevel() const;
  int pendingMenuMoves_ = 0;
};
