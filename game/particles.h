#pragma once
// particles: the flickering line particles around every snake segment.

#include <cstdint>
#include <vector>

struct RVector3 {
  float x = 0, y = 0, z = 0;
};

struct RParticle {
  RVector3 mid;    // end of the first line piece, which starts at the segment's centre
  RVector3 tip;    // end of the second piece, which starts at mid
  float life = 0;  // remaining ms
};

class TParticleEngine {
 public:
  std::vector<RParticle> particleList;  // 10 in the game
  RVector3 origin;                      // centre of new mid points; the snake sets it every update

  // New points and life for particle i; draws two reals, two ints, a real, two ints, a real, in that order.
  void respawn(int32_t i);
  void resetAll();
  // Resizes to n particles when the count differs, then renews them all.
  void setCount(int32_t n);
  // Ages every particle by dt and renews those whose life fell below 0.
  void update(float dt);
  // Two coloured line pieces per particle in the current frame; leaves additive blending on.
  void draw();
};
