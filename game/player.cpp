#include "player.h"

#include <GL/gl.h>

#include <cmath>

#include "global.h"
#include "messages.h"
#include "models.h"
#include "modules.h"
#include "objects.h"
#include "sound.h"
#include "stages.h"
#include "world.h"

TPlayer thePlayer;

const RDirection directionTable[5] = {
    {0, 0, 0, 0, 0},          {-1, 0, 0, keyA, keyLeft},  {1, 0, 180, keyD, keyRight},
    {0, 1, -90, keyW, keyUp}, {0, -1, 90, keyS, keyDown},
};

const RDirection& directionOf(uint16_t d) { return directionTable[d <= directionDown ? d : 0]; }

uint16_t directionForKey(uint32_t key) {
  for (uint16_t d = directionLeft; d <= directionDown; ++d)
    if (key == directionTable[d].letterKey || key == directionTable[d].arrowKey) return d;
  return 0;
}

bool sameAxis(uint16_t a, uint16_t b) {
  auto axis = [](uint16_t d) { return d >= directionLeft && d <= directionDown ? (d + 1) / 2 : 0; };
  return axis(a) != 0 && axis(a) == axis(b);
}

namespace {
// True when a wall or block lies under the head's square, probed at nine points.
bool headHitsWall(const RSegment& head, float segmentSize) {
  double half = segmentSize / 2.0;
  for (int i = -1; i <= 1; ++i) {
    for (int j = -1; j <= 1; ++j) {
      int32_t px = roundEven(head.x + i * half);
      int32_t py = roundEven(head.y + j * half);
      if (!isCellPassable(px, py)) return true;
    }
  }
  return false;
}

// True when a segment past the neck lies within reach of the head.
bool headHitsBody(const std::vector<RSegment>& segments, float segmentSize) {
  const RSegment& head = segments[0];
  double reach = 0.7 * segmentSize;
  for (size_t k = 2; k < segments.size(); ++k) {
    double dx = segments[k].x - head.x, dy = segments[k].y - head.y;
    if (std::sqrt(dx * dx + dy * dy) < reach) return true;
  }
  return false;
}

// Every segment moves step along its own direction; turns come after, so a turn takes effect next frame.
void moveSegments(std::vector<RSegment>& segments, float step) {
  for (RSegment& s : segments) {
    const RDirection& way = directionOf(s.direction);
    s.x += way.dx * step;
    s.y += way.dy * step;
  }
}

// A follower goes straight until it lies more than t to the side of the one ahead, then turns to it and
// takes over its yaw: front to back, so the yaw the one ahead has after its own turn this frame.
void turnFollowers(std::vector<RSegment>& segments, float t) {
  for (size_t k = 1; k < segments.size(); ++k) {
    RSegment& s = segments[k];
    const RSegment& ahead = segments[k - 1];
    uint16_t before = s.direction;
    if (sameAxis(s.direction, directionLeft)) {
      float e = s.y - ahead.y;
      if (e > t) s.direction = directionDown;
      else if (e < -t) s.direction = directionUp;
    } else if (sameAxis(s.direction, directionUp)) {
      float e = s.x - ahead.x;
      if (e > t) s.direction = directionLeft;
      else if (e < -t) s.direction = directionRight;
    }
    if (s.direction != before) s.yaw = ahead.yaw;
  }
}

// Followers running the same way as the one ahead are put on its line.
void alignFollowers(std::vector<RSegment>& segments) {
  for (size_t k = 1; k < segments.size(); ++k) {
    RSegment& s = segments[k];
    const RSegment& ahead = segments[k - 1];
    if (s.direction != ahead.direction) continue;
    if (sameAxis(s.direction, directionLeft)) s.y = ahead.y;
    else if (sameAxis(s.direction, directionUp)) s.x = ahead.x;
  }
}
}  // namespace

void TPlayer::update(float dt) {
  turnTime += dt;
  // KEPT: 0.8 from the first update on, whatever a reset set: 1.3 reaches only the grows made before it.
  segmentSize = 0.8f;

  // KEPT: the probes test where the head was after the previous frame, before it moves; a hit ends the frame.
  if (headHitsWall(segments[0], segmentSize) || headHitsBody(segments, segmentSize)) {
    loseLife(1);
    return;
  }

  step = speed * dt;
  moveSegments(segments, step);
  turnFollowers(segments, 0.6f * segmentSize);
  alignFollowers(segments);

  pulseTime += dt;
  lightPulse = static_cast<float>(std::sin(pulseTime / 450.0) * 0.08 + 1.1);
  aimArrow();

  if (particlesEnabled) {
    trail.origin = RVector3{-speed / (speed + 0.1f), 0, -0.5f};
    trail.update(dt);
  }
}

void TPlayer::aimArrow() {
  double tx = static_cast<double>(currentTarget.x) - segments[0].x;
  double ty = static_cast<double>(currentTarget.y) - segments[0].y;
  double d = std::sqrt(tx * tx + ty * ty);
  // On the target's centre the bearing is undefined; the arrow keeps pointing where it did.
  if (d > 0) {
    double a = static_cast<double>(radToDeg(arcSin(tx / d)));
    arrowAngle = static_cast<float>(ty >= 0 ? a : 180 - a);
  }
}

void TPlayer::addSpeed(int32_t n) { speed += n * 0.0002f; }

void TPlayer::grow(int32_t n) {
  if (n == 0) return;
  if (n < 0) {
    playSound("dec_parts");
    if (segments.size() <= 1) return;
    // Asked for more than the body holds, the snake keeps its head alone.
    int64_t remaining = static_cast<int64_t>(segments.size()) + n;
    segments.resize(static_cast<size_t>(remaining < 1 ? 1 : remaining));
    return;
  }
  size_t first = segments.size();
  segments.resize(first + static_cast<size_t>(n));
  float h = segmentSize * 0.5f;
  for (size_t k = first; k < segments.size(); ++k) {
    RSegment& s = segments[k];
    const RSegment& ahead = segments[k - 1];
    s.direction = ahead.direction;
    s.x = ahead.x;
    s.y = ahead.y;
    // Half a segment behind the one ahead, against the direction they share.
    const RDirection& way = directionOf(s.direction);
    s.x -= h * way.dx;
    s.y -= h * way.dy;
    s.yaw = way.yaw;
  }
}

void TPlayer::addTargets(int32_t n) {
  targetsCollected += n;
  if (targetsCollected >= levelTargets[levelInPlay]) endLevel(true);
}

void TPlayer::loseLife(int32_t n) {
  playSound("dec_lifes");
  lives -= n;
  if (lives > 0) restartLevel();
  else endLevel(false);
}

void TPlayer::draw() {
  setAdditiveBlend(false);
  float glow = static_cast<float>(std::sin(pulseTime / 300.0) / 4 + 1);
  for (size_t k = 0; k < segments.size(); ++k) {
    const RSegment& s = segments[k];
    bool head = k == 0;
    uint32_t texture = head ? texHead : texBody;
    uint16_t model = head ? modelHead : modelBody;
    glPushMatrix();
    glTranslatef(s.x, s.y, 0);
    if (particlesEnabled) {
      markStage(DrawStage::trail);
      trail.draw();
      markStage(DrawStage::snake);
    }
    glRotatef(s.yaw, 0, 0, 1);
    glScalef(segmentSize, segmentSize, segmentSize);
    setAdditiveBlend(false);
    glColor4f(0.2f, 0.5f, 1, 1);
    bindTexture(texture);
    drawModel(model, 0);
    setAdditiveBlend(true);
    glScalef(glow, glow, glow);
    glColor4f(4 * glow, 4 * glow, 4 * glow, 1);
    bindTexture(texture);
    drawModel(model, 0);
    glPopMatrix();
  }
}
