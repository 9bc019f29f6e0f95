#include "objects.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>

#include "global.h"
#include "models.h"
#include "player.h"
#include "sound.h"
#include "world.h"

std::vector<std::unique_ptr<TObject>> fieldObjects(1);
std::vector<bool> objectAlive(1, false);
int32_t objectCount = 0;
RCell currentTarget;

namespace {
// Removes the object of a slot; the slot stays dead until the next clearing.
void removeObject(int32_t slot) {
  if (slot < 1 || static_cast<size_t>(slot) >= objectAlive.size() || !objectAlive[slot]) return;
  objectAlive[slot] = false;
  fieldObjects[slot].reset();
}
}  // namespace

uint16_t objectModel(const TObject& object) {
  if (object.mystery) return modelUnknown;
  static const uint16_t byKind[] = {modelTarget, modelScore, modelLife, modelLength, modelTimescale};
  return object.kind <= objectSlowMotion ? byKind[object.kind] : modelUnknown;
}

void spawnObject(int32_t x, int32_t y, uint16_t kind) {
  objectCount += 1;
  fieldObjects.resize(objectCount + 1);
  objectAlive.resize(objectCount + 1, false);
  objectAlive[objectCount] = true;
  fieldObjects[objectCount] = std::make_unique<TObject>();
  TObject* object = fieldObjects[objectCount].get();
  object->x = x;
  object->y = y;
  object->spin = static_cast<float>(randomInt(360));
  object->color = color4(1, 1, 1, 1);
  object->scoreValue = 10;
  object->life = static_cast<float>(objectLifetime);
  object->kind = kind;
  object->scale = 1;
  object->slot = objectCount;
  if (kind != objectTarget) playSound("bonus");
  switch (kind) {
    case objectTarget:
      object->label = "target";
      object->isTarget = true;
      currentTarget = RCell{x, y};
      break;
    case objectScore:
      object->label = "score";
      object->scoreValue = 50;
      break;
    // KEPT: "lifes" is the game's own label, shown on the HUD as it stands.
    case objectLife:
      object->label = "lifes";
      object->lifeBonus = 1;
      break;
    case objectCollapse:
      object->label = "collapse";
      object->lengthChange = -1;
      break;
    case objectSlowMotion:
      object->label = "slo-mo";
      object->slowMotionValue = 1;
      break;
    default: break;
  }
  // KEPT: drawn for every kind so the sequence does not depend on it; a target is never a mystery.
  int32_t r = randomInt(3);
  if (r == 0 && kind != objectTarget) object->mystery = true;
}

void spawnRandomObject(uint16_t kind) {
  int32_t cx = 0, cy = 0;
  for (int attempt = 0; attempt < 5001; ++attempt) {
    // KEPT: 0..fieldMaxX - 1, the near ring wall in and the far one out; the free-cell test refuses both alike.
    cx = randomInt(fieldMaxX);
    cy = randomInt(fieldMaxY);
    if (isFreeCell(cx, cy)) break;
  }
  // KEPT: after 5001 refusals the last candidate is taken, wall, snake or object: a target always appears.
  spawnObject(cx, cy, kind);
}

bool isFreeCell(int32_t x, int32_t y) {
  if (cellKindAt(x, y) != 0) return false;
  for (const RSegment& s : thePlayer.segments) {
    if (std::fabs(s.x - x) < 4 && std::fabs(s.y - y) < 4) return false;
  }
  for (int32_t slot = 1; slot <= objectCount; ++slot) {
    if (objectAlive[slot] && fieldObjects[slot]->x == x && fieldObjects[slot]->y == y) return false;
  }
  return true;
}

void clearObjects() {
  if (objectCount <= 0) return;
  objectCount = 0;
  fieldObjects.clear();  // frees every object still on the field
  fieldObjects.resize(1);
  objectAlive.assign(1, false);
}

void updateObjects(float dt) {
  // Objects spawned during this pass (a new target) are first aged next frame.
  int32_t last = objectCount;
  for (int32_t slot = 1; slot <= last && slot <= objectCount; ++slot) {
    if (!objectAlive[slot]) continue;
    TObject* object = fieldObjects[slot].get();
    // Freed only while its slot still holds it: the update may have spawned others, never cleared the field.
    if (object->update(dt) && fieldObjects[slot].get() == object) removeObject(slot);
  }
}

bool TObject::update(float dt) {
  life -= dt;
  scale = static_cast<float>(std::sqrt(std::sqrt(static_cast<double>(life) / objectLifetime)));
  if (life < 0) {
    // The next target is spawned while this one still holds its cell.
    if (isTarget) collectTarget(0);
    return true;
  }
  spin += 0.2f * dt;

  double reach = (static_cast<double>(scale) + thePlayer.segmentSize) / 2;
  bool picked = false;
  for (const RSegment& s : thePlayer.segments) {
    double dx = s.x - x, dy = s.y - y;
    if (!(std::fabs(dx) < 3 && std::fabs(dy) < 3)) continue;
    if (reach > std::sqrt(dx * dx + dy * dy)) {
      picked = true;
      break;
    }
  }
  if (!picked) return false;

  // The pickup: effects and their sounds in this order, then the object goes.
  if (isTarget) collectTarget(1);
  float divisor = 1 / difficultyFactor;
  // KEPT: the total is rounded, not the points, so a pickup also drops the fractions the score's decay left.
  thePlayer.score = static_cast<float>(roundEven(thePlayer.score + scoreValue * static_cast<double>(divisor)));
  if (scoreValue > 10) playSound("score");
  if (lifeBonus != 0) {
    thePlayer.lives += lifeBonus;
    playSound("inc_lifes");
  }
  thePlayer.grow(lengthChange);
  if (slowMotionValue != 0) {
    slowMotion = slowMotionValue;
    playSound("slomo");
  }
  messageText = label;
  messageTime = 3000;
  return true;
}

void drawObjects(int32_t hx, int32_t hy) {
  setAdditiveBlend(true);
  for (int32_t slot = 1; slot <= objectCount; ++slot) {
    if (!objectAlive[slot]) continue;
    TObject* object = fieldObjects[slot].get();
    if (object->x >= hx - viewRadiusX && object->x <= hx + viewRadiusX && object->y >= hy - viewRadiusY &&
        object->y <= hy + viewRadiusY)
      object->draw();
  }
}

void TObject::draw() {
  uint16_t model = objectModel(*this);
  glPushMatrix();
  glTranslatef(static_cast<float>(x), static_cast<float>(y), 0);
  glRotatef(spin, 0, 1, 0);
  glScalef(scale, scale, scale);
  glColor4f(color.r, color.g, color.b, color.a);
  bindTexture(texFree1);
  drawModel(model, 0);
  // The halo: green for a bonus, translucent blue for the target.
  if (isTarget) glColor4f(0, 0, 1, 0.5f);
  else glColor4f(0, 1, 0, 1);
  glScalef(1.15f, 1.15f, 1.15f);
  drawModel(model, 0);
  glPopMatrix();
}

void collectTarget(int32_t n) {
  // KEPT: "progress" sounds for n = 0 too, when a level starts or a target runs out unreached.
  playSound("progress");
  thePlayer.addSpeed(n);
  thePlayer.grow(2 * n);
  thePlayer.addTargets(n);
  spawnRandomObject(objectTarget);
}
