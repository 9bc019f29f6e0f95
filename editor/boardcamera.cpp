// The board camera's zoom, pan and framing, and what a pixel of the board view shows, by the board's
// own arithmetic: the mouse ray meets the board plane, or the box of an element standing in its way.
#include "boardscene.h"

#include "scene/raycast.h"

#include <osg/ComputeBoundsVisitor>

#include <algorithm>
#include <cmath>

namespace {
// Nearest the board camera comes to what it looks at: a few cells fill the view.
constexpr float closestDistance = 4;
// How much farther than the whole board's framing the camera may go.
constexpr float farthestOverFramed = 1.25f;
// The neighbourhood of cells a framed cell is shown with.
constexpr float framedCellReach = 4.5f;

// Where a ray first meets a box, as its parameter; none when it misses.
std::optional<float> rayMeetsBox(const osg::Vec3& start, const osg::Vec3& direction, const osg::BoundingBox& box) {
  float near = 0, far = std::numeric_limits<float>::max();
  for (int axis = 0; axis < 3; ++axis) {
    if (std::abs(direction[axis]) < 1e-9f) {
      if (start[axis] < box._min[axis] || start[axis] > box._max[axis]) return std::nullopt;
      continue;
    }
    float t0 = (box._min[axis] - start[axis]) / direction[axis], t1 = (box._max[axis] - start[axis]) / direction[axis];
    if (t0 > t1) std::swap(t0, t1);
    near = std::max(near, t0), far = std::min(far, t1);
    if (near > far) return std::nullopt;
  }
  return near;
}
}  // namespace

osg::Vec3 BoardScene::boardRay(int x, int y) const {
  // A pixel shows what lies under its centre, as the rasteriser samples it.
  return boardView_->screenToVector(x + 0.5, boardView_->height() - (y + 0.5));
}

osg::Vec2 BoardScene::boardHalfExtent() const {
  const BoardShape& shape = board_.shape();
  const float ringWidth = shape.ring() ? 1.0f : 0.0f;
  return {shape.width / 2.0f + ringWidth, shape.height / 2.0f + ringWidth};
}

std::optional<osg::Vec3> BoardScene::floorPointAt(int x, int y) const {
  const osg::Vec3 direction = boardRay(x, y);
  const osg::Vec3 centre = tiles->absolutePosition();
  if (direction.y() > -1e-6f) return std::nullopt;
  osg::Vec3 hit = Camera.position + direction * ((centre.y() - Camera.position.y()) / direction.y());
  hit.y() = centre.y();
  return hit;
}

std::optional<CellCoords> BoardScene::boardCellAt(int x, int y) const {
  const BoardShape& shape = board_.shape();
  const osg::Vec2 half = boardHalfExtent();
  const std::optional<osg::Vec3> hit =
      hitRectangle(Camera.position, boardRay(x, y), tiles->absolutePosition(), half.x(), half.y());
  if (!hit) return std::nullopt;
  // Every container has its first cell's centre at the same x and z.
  const osg::Vec3 corner = bricks->absolutePosition();
  return CellCoords{snapToBoard(hit->x() - corner.x(), shape.first(), shape.lastColumn()),
                    snapToBoard(hit->z() - corner.z(), shape.first(), shape.lastRow())};
}

std::optional<BoardElement> BoardScene::elementAt(int x, int y, int32_t carried) const {
  const osg::Vec3 start = Camera.position, direction = boardRay(x, y);
  // Each kind's box about its cell, as its master's shape stands now (the jumper bounces) over its container.
  struct KindBox {
    osg::BoundingBox box;
    osg::Vec3 offset;
  } kinds[kindOpening + 1];
  float top = 0;
  for (int32_t kind = kindTailer; kind <= kindOpening; ++kind) {
    SceneObject* master = kind == kindTailer   ? tailer
                          : kind == kindBrick  ? brick
                          : kind == kindJumper ? jumper
                          : kind == kindBlock  ? block
                                               : opening;
    osg::ComputeBoundsVisitor bounds;
    master->shape()->accept(bounds);
    kinds[kind] = {bounds.getBoundingBox(), containerOf(kind)->absolutePosition()};
    if (kinds[kind].box.valid()) top = std::max(top, kinds[kind].box.yMax() + kinds[kind].offset.y());
  }
  // The stretch of the ray between the tallest element's top and the floor, held to the board's extent.
  const osg::Vec3 centre = tiles->absolutePosition();
  const osg::Vec2 half = boardHalfExtent();
  std::optional<BoardElement> nearest;
  if (direction.y() < -1e-6f) {
    float from = std::max(0.0f, (centre.y() + top - start.y()) / direction.y());
    float to = (centre.y() - start.y()) / direction.y();
    const osg::BoundingBox board(centre.x() - half.x() - 1, centre.y() - 1, centre.z() - half.y() - 1,
                                 centre.x() + half.x() + 1, centre.y() + top + 1, centre.z() + half.y() + 1);
    if (const std::optional<float> in = rayMeetsBox(start, direction, board)) from = std::max(from, *in);
    const float across = std::hypot(direction.x(), direction.z());
    const float length = std::max(0.0f, to - from) * across;
    const osg::Vec3 corner = bricks->absolutePosition();
    float nearestAt = std::numeric_limits<float>::max();
    // Half a cell at a time, each cell passed over and its neighbours (a shape may reach past its cell).
    const int steps = static_cast<int>(std::ceil(std::min(length, 4 * (half.x() + half.y() + 2)) / 0.5f)) + 1;
    for (int i = 0; i <= steps; ++i) {
      const osg::Vec3 at = start + direction * (from + (to - from) * static_cast<float>(i) / static_cast<float>(steps));
      const int32_t cx = static_cast<int32_t>(std::lround(at.x() - corner.x())),
                    cz = static_cast<int32_t>(std::lround(at.z() - corner.z()));
      for (int32_t dz = -1; dz <= 1; ++dz)
        for (int32_t dx = -1; dx <= 1; ++dx) {
          const std::optional<BoardElement> shown = board_.topAt(cx + dx, cz + dz);
          if (!shown || shown->id == carried || shown->kind < kindTailer || shown->kind > kindOpening) continue;
          const KindBox& kind = kinds[shown->kind];
          if (!kind.box.valid()) continue;
          const osg::Vec3 place =
              kind.offset + osg::Vec3(static_cast<float>(shown->x), 0, static_cast<float>(shown->z));
          const osg::BoundingBox box(kind.box._min + place, kind.box._max + place);
          if (const std::optional<float> t = rayMeetsBox(start, direction, box); t && *t < nearestAt)
            nearestAt = *t, nearest = shown;
        }
    }
  }
  if (nearest) return nearest;
  const std::optional<CellCoords> cell = boardCellAt(x, y);
  return cell ? board_.topAt(cell->x, cell->z) : std::nullopt;
}

std::optional<CellCoords> BoardScene::pointedCellAt(int x, int y, int32_t carried) const {
  if (const std::optional<BoardElement> element = elementAt(x, y, carried)) return CellCoords{element->x, element->z};
  return boardCellAt(x, y);
}

void BoardScene::frameBoard(int w, int h) {
  viewWidth_ = w, viewHeight_ = h;
  moveView(-lookAt->position());
  // The board's corners, its ring included, on the floor and at the height of the tallest element there.
  const osg::Vec2 half = boardHalfExtent();
  const float tallest = 1.6f;
  std::vector<osg::Vec3> corners;
  for (float x : {-half.x(), half.x()})
    for (float z : {-half.y(), half.y()})
      for (float y : {0.0f, tallest}) corners.push_back(tiles->absolutePosition() + osg::Vec3(x, y, z));
  Camera.frame(corners, w, h, 6);
  framedDistance_ = Camera.distanceToTarget();
  seeAll();
}

void BoardScene::seeAll() {
  const osg::Vec2 half = boardHalfExtent();
  Camera.depthOfView = Camera.distanceToTarget() * 1.5f + 2 * std::max(half.x(), half.y()) * 2;
  stale_ = true;
}

float BoardScene::farthestDistance() const {
  const float framed = framedDistance_ > 0 ? framedDistance_ : Camera.distanceToTarget();
  return std::max(framed * farthestOverFramed, closestDistance);
}

void BoardScene::moveView(const osg::Vec3& by) {
  // What the camera looks at stays over the board, so the board never leaves the view.
  const osg::Vec2 half = boardHalfExtent();
  const osg::Vec3 was = lookAt->position();
  const osg::Vec3 now(std::clamp(was.x() + by.x(), -half.x(), half.x()), 0,
                      std::clamp(was.z() + by.z(), -half.y(), half.y()));
  lookAt->setPosition(now);
  Camera.position += now - was;
  stale_ = true;
}

void BoardScene::zoomAt(int x, int y, float factor) {
  const float distance = Camera.distanceToTarget();
  if (distance < 1e-6f || !(factor > 0)) return;
  const float wanted = std::clamp(distance * factor, closestDistance, farthestDistance());
  const float scale = wanted / distance;
  // Every point of the floor along the ray through the pixel stays under it: the camera and what it
  // looks at draw towards (or away from) the floor point there, the viewing angle kept.
  const osg::Vec3 target = Camera.targetPosition();
  const std::optional<osg::Vec3> under = floorPointAt(x, y);
  const osg::Vec3 about = under ? *under : target;
  Camera.position = about + (Camera.position - about) * scale;
  lookAt->setPosition(lookAt->position() + (about + (target - about) * scale - target));
  moveView(osg::Vec3());
  seeAll();
}

void BoardScene::panPixels(int fromX, int fromY, int toX, int toY) {
  const std::optional<osg::Vec3> from = floorPointAt(fromX, fromY), to = floorPointAt(toX, toY);
  if (from && to) moveView(*from - *to);
}

void BoardScene::dragTo(const osg::Vec3& grabbed, int x, int y) {
  if (const std::optional<osg::Vec3> now = floorPointAt(x, y)) moveView(grabbed - *now);
}

void BoardScene::frameCell(int32_t column, int32_t row) {
  const osg::Vec3 corner = bricks->absolutePosition();
  const osg::Vec3 cell(corner.x() + static_cast<float>(column), 0, corner.z() + static_cast<float>(row));
  moveView(cell - Camera.targetPosition());
  // Close enough to tell the cell among its neighbours, never farther than the camera was.
  const float before = Camera.distanceToTarget();
  std::vector<osg::Vec3> around;
  for (float x : {-framedCellReach, framedCellReach})
    for (float z : {-framedCellReach, framedCellReach}) around.push_back(cell + osg::Vec3(x, 0, z));
  Camera.frame(around, std::max(viewWidth_, 1), std::max(viewHeight_, 1), 6);
  if (Camera.distanceToTarget() > before) Camera.adjustDistanceToTarget(before / Camera.distanceToTarget());
  if (Camera.distanceToTarget() < closestDistance)
    Camera.adjustDistanceToTarget(closestDistance / Camera.distanceToTarget());
  seeAll();
}
