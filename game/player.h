#pragma once
// player: the snake, its segments, lives, score and speed. One instance, thePlayer.

#include <cstdint>
#include <vector>

#include "particles.h"

// The four directions a segment runs in; 0 is none (no step, yaw 0), as a zero-filled segment has.
constexpr uint16_t directionLeft = 1, directionRight = 2, directionUp = 3, directionDown = 4;

struct RDirection {
  float dx, dy;                  // unit step in world coordinates
  float yaw;                     // degrees about z of a segment running this way
  uint32_t letterKey, arrowKey;  // the keys that turn the head onto it
};
// Indexed by direction, 0..4; the single source of each direction's step, yaw and keys.
extern const RDirection directionTable[5];
// The table's row for d; an unknown d reads as none.
const RDirection& directionOf(uint16_t d);
// The direction whose key this is, or 0.
uint16_t directionForKey(uint32_t key);
// True when a and b are both directions on the same axis (left/right or up/down).
bool sameAxis(uint16_t a, uint16_t b);

struct RSegment {
  uint16_t direction = 0;  // directionLeft..directionDown
  float x = 0, y = 0;      // centre in world coordinates
  float yaw = 0;           // degrees about z; yaw 0 faces -x
};

class TPlayer {
 public:
  float turnTime = 0;              // ms since the head last changed direction; turns need 200
  int16_t lastDirection = 0;       // head direction as the key handler saw it before a key
  std::vector<RSegment> segments;  // head first; never empty while a level runs
  int32_t lives = 0;
  float step = 0;   // distance every segment moves this frame
  float speed = 0;  // world units per ms
  int32_t targetsCollected = 0;
  float segmentSize = 0;  // 1.3 after a reset, 0.8 from the first update on
  float lightPulse = 0;   // swings around 1.1; lightFactor divides distances by it
  float pulseTime = 0;    // clock of the pulse and the glow
  TParticleEngine trail;  // the line particles around every segment; initSimulation gives it ten
  float arrowAngle = 0;   // bearing of the current target, degrees clockwise from up
  float score = 0;

  // One frame: probes, move, followers' turns, alignment, then pulse, arrow and trail. dt is scaled ms.
  void update(float dt);
  // Points arrowAngle at the current target.
  void aimArrow();
  void addSpeed(int32_t n);
  // n > 0 adds segments at the tail, n < 0 removes them (never the head).
  void grow(int32_t n);
  // Counts targets; the level is won when the level's count is reached.
  void addTargets(int32_t n);
  // Plays "dec_lifes"; restarts the level while lives are left, else loses the game.
  void loseLife(int32_t n);
  // Draws every segment with its glow and the trail; issue of the drawing module.
  void draw();
};

extern TPlayer thePlayer;  // created (zero-filled) at start-up, prepared by initGame and every startLevel
