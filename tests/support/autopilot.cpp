#include "autopilot.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "global.h"
#include "main.h"
#include "objects.h"
#include "player.h"
#include "world.h"

namespace {
// The game's direction table, in whole cells.
int32_t stepX(int d) { return static_cast<int32_t>(directionOf(static_cast<uint16_t>(d)).dx); }
int32_t stepY(int d) { return static_cast<int32_t>(directionOf(static_cast<uint16_t>(d)).dy); }

bool perpendicular(int a, int b) { return !sameAxis(static_cast<uint16_t>(a), static_cast<uint16_t>(b)); }

// When the cells the body covers now fall free, as distance the head still has to travel.
class Occupancy {
 public:
  Occupancy() : width_(fieldMaxX + 1), height_(fieldMaxY + 1), freeAfter_(width_ * height_, -1.0f) {
    const std::vector<RSegment>& body = thePlayer.segments;
    std::vector<float> along(body.size(), 0);
    for (size_t k = 1; k < body.size(); ++k)
      along[k] = along[k - 1] + std::hypot(body[k].x - body[k - 1].x, body[k].y - body[k - 1].y);
    float length = along.back();
    // The neck never collides; every later segment keeps its surroundings until the tail has passed.
    for (size_t k = 2; k < body.size(); ++k) {
      float vacate = length - along[k] + 1.2f;
      for (int32_t x = roundEven(body[k].x) - 1; x <= roundEven(body[k].x) + 1; ++x)
        for (int32_t y = roundEven(body[k].y) - 1; y <= roundEven(body[k].y) + 1; ++y)
          if (inside(x, y) && std::fabs(body[k].x - x) < 0.9f && std::fabs(body[k].y - y) < 0.9f)
            freeAfter_[index(x, y)] = std::max(freeAfter_[index(x, y)], vacate);
    }
  }
  bool inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  int32_t index(int32_t x, int32_t y) const { return x * height_ + y; }
  // True when the head may stand in (x, y) after travelling distance cells.
  bool open(int32_t x, int32_t y, float distance) const {
    return inside(x, y) && isCellPassable(x, y) && freeAfter_[index(x, y)] < distance;
  }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

 private:
  int32_t width_, height_;
  std::vector<float> freeAfter_;
};

// Cells reachable from (x, y) at travel distance start, counted up to limit.
int32_t reachableArea(const Occupancy& cells, int32_t x, int32_t y, float start, int32_t limit) {
  std::vector<bool> seen(static_cast<size_t>(cells.width() * cells.height()), false);
  std::deque<std::pair<int32_t, int32_t>> open{{x, y}};
  seen[cells.index(x, y)] = true;
  int32_t count = 0;
  while (!open.empty() && count < limit) {
    auto [cx, cy] = open.front();
    open.pop_front();
    ++count;
    for (int d = 1; d <= 4; ++d) {
      int32_t nx = cx + stepX(d), ny = cy + stepY(d);
      if (!cells.open(nx, ny, start + count) || seen[cells.index(nx, ny)]) continue;
      seen[cells.index(nx, ny)] = true;
      open.push_back({nx, ny});
    }
  }
  return count;
}

struct SearchState {
  int32_t x, y;
  int direction;
  int run;  // cells travelled straight since the last turn, capped
};
}  // namespace

int32_t Autopilot::wantedLevel() const {
  for (int32_t n = 1; n <= 5; ++n)
    if (!levelPassed[n]) return n;
  return 1;
}

uint32_t Autopilot::menuKey() {
  int32_t wanted = wantedLevel();
  if (currentLevel != wanted) {
    if (menuSelection != menuItemLevel) return keyUp;
    return keyEnter;
  }
  if (menuSelection != menuItemPlay) return menuSelection < menuItemPlay ? keyDown : keyUp;
  return keyEnter;
}

uint32_t Autopilot::decide(float dt) {
  if (introActive) return keyEnter;
  if (menuActive) return menuKey();
  if (paused) return keyP;
  return steer(dt);
}

uint32_t Autopilot::steer(float dt) {
  const RSegment& head = thePlayer.segments[0];
  int direction = head.direction;
  if (direction < 1 || direction > 4) return 0;
  int32_t cx = roundEven(head.x), cy = roundEven(head.y);
  float step = thePlayer.speed * dt * timeScale;
  // Turns are taken where the head passes a cell's centre, so it stays on the cell lines.
  float offset = (head.x - cx) * stepX(direction) + (head.y - cy) * stepY(direction);
  bool atCentre = offset >= -step / 2 && offset < step / 2;
  bool canTurn = atCentre && thePlayer.turnTime >= 200;
  // Cells to travel after a turn before the next one is allowed.
  int minRun = static_cast<int>(std::ceil(thePlayer.speed * 200 + step / 2 + 0.05f));

  Occupancy cells;
  const int32_t w = cells.width(), h = cells.height();
  auto key = [&](int32_t x, int32_t y, int d, int run) { return ((x * h + y) * 5 + d) * (minRun + 1) + run; };
  std::vector<int> firstMove(static_cast<size_t>(w * h * 5 * (minRun + 1)), -1);
  std::vector<int> distance(firstMove.size(), 0);
  std::deque<SearchState> open;

  // First moves from the current cell: straight on, or a turn when one is allowed now.
  for (int d = 1; d <= 4; ++d) {
    if (d != direction && !(canTurn && perpendicular(d, direction))) continue;
    int32_t nx = cx + stepX(d), ny = cy + stepY(d);
    if (!cells.open(nx, ny, 1)) continue;
    int run = d == direction ? minRun : 1;
    int k = key(nx, ny, d, std::min(run, minRun));
    firstMove[k] = d;
    distance[k] = 1;
    open.push_back({nx, ny, d, std::min(run, minRun)});
  }

  int chosen = -1;
  float best = -1;
  while (!open.empty()) {
    SearchState s = open.front();
    open.pop_front();
    int k = key(s.x, s.y, s.direction, s.run);
    if (s.x == currentTarget.x && s.y == currentTarget.y) {
      // Only a target that leaves room to get away again is worth it.
      int32_t room = reachableArea(cells, s.x, s.y, static_cast<float>(distance[k]), 400);
      int32_t needed = static_cast<int32_t>(thePlayer.segments.size()) / 2 + 12;
      if (room >= needed) {
        chosen = firstMove[k];
        break;
      }
      continue;
    }
    for (int d = 1; d <= 4; ++d) {
      bool straight = d == s.direction;
      if (!straight && !(perpendicular(d, s.direction) && s.run >= minRun)) continue;
      int32_t nx = s.x + stepX(d), ny = s.y + stepY(d);
      if (!cells.open(nx, ny, static_cast<float>(distance[k] + 1))) continue;
      int run = straight ? std::min(s.run + 1, minRun) : 1;
      int nk = key(nx, ny, d, run);
      if (firstMove[nk] != -1) continue;
      firstMove[nk] = firstMove[k];
      distance[nk] = distance[k] + 1;
      open.push_back({nx, ny, d, run});
    }
  }

  if (chosen == -1) {
    // No safe way to the target: take the move into the most room.
    for (int d = 1; d <= 4; ++d) {
      if (d != direction && !(canTurn && perpendicular(d, direction))) continue;
      int32_t nx = cx + stepX(d), ny = cy + stepY(d);
      if (!cells.open(nx, ny, 1)) continue;
      float room = static_cast<float>(reachableArea(cells, nx, ny, 1, 2000)) + (d == direction ? 0.5f : 0);
      if (room > best) {
        best = room;
        chosen = d;
      }
    }
  }
  if (chosen == -1 || chosen == direction) return 0;
  return directionOf(static_cast<uint16_t>(chosen)).arrowKey;
}
