#pragma once
// objects: the target and the bonuses lying on the field.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "records.h"

// The kinds of field object: the level's target, then the four bonuses that tryRandomBonus draws from.
constexpr uint16_t objectTarget = 0, objectScore = 1, objectLife = 2, objectCollapse = 3, objectSlowMotion = 4;
constexpr int32_t bonusKinds = objectSlowMotion - objectScore + 1;

class TObject {
 public:
  int32_t x = 0, y = 0;  // world cell
  float spin = 0;        // degrees about the model's y axis
  RColor4 color;
  int32_t scoreValue = 0;
  int32_t lifeBonus = 0;
  int32_t lengthChange = 0;
  bool mystery = false;  // drawn with the unknown model
  bool isTarget = false;
  float slowMotionValue = 0;
  float life = 0;  // remaining ms
  std::string label;
  uint16_t kind = objectTarget;  // objectTarget..objectSlowMotion
  float scale = 0;               // (life / objectLifetime)^(1/4)
  int32_t slot = 0;

  // Ages the object; may expire it or pick it up. True when it is gone: the caller frees it, never it itself.
  bool update(float dt);
  void draw();
};

// Slots 1..objectCount handed out; slot 0 unused. The slots own their objects, so none outlives the game.
extern std::vector<std::unique_ptr<TObject>> fieldObjects;
extern std::vector<bool> objectAlive;  // parallel to fieldObjects
extern int32_t objectCount;            // highest slot handed out since the last clearing

struct RCell {
  int32_t x = 0, y = 0;
};
extern RCell currentTarget;  // cell of the most recently spawned target; never cleared

void spawnObject(int32_t x, int32_t y, uint16_t kind);
// Draws up to 5001 candidate cells and spawns at the first free one, or at the last drawn.
void spawnRandomObject(uint16_t kind);
bool isFreeCell(int32_t x, int32_t y);
void clearObjects();
void updateObjects(float dt);
// Draws the live objects within the view window around the head's cell.
void drawObjects(int32_t hx, int32_t hy);
// Level progress by n targets and the next target (n = 0: the next target only).
void collectTarget(int32_t n);
// Model id an object is drawn with.
uint16_t objectModel(const TObject& object);
