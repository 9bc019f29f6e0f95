#include "placingtool.h"

#include <cstdlib>
#include <utility>

bool PlacingTool::carrying() const { return board_.inHand() || dragged_ != 0; }

void PlacingTool::takeUp(int32_t kind) {
  // An opening starts on the border's corner, anything else in the first cell inside it.
  const CellCoords corner = kind == kindOpening ? CellCoords{-1, -1} : CellCoords{0, 0};
  board_.beginInHand(kind, corner.x, corner.z);
  view_.resync();
}

void PlacingTool::paletteClick(std::optional<int32_t> kind) {
  if (board_.inHand() && kind) {
    cancel();
  } else if (kind) {
    takeUp(*kind);
  } else if (board_.inHand()) {
    // Dropped: the element in hand is placed where it stands, and one more of its kind is taken up.
    const int32_t holding = board_.inHand()->kind;
    if (board_.commitInHand()) takeUp(holding);
  }
}

void PlacingTool::follow(const std::optional<CellCoords>& cell) {
  if (!board_.inHand() || !cell) return;
  board_.moveInHand(cell->x, cell->z);
  view_.showAt(board_.inHand()->id, *cell);
}

void PlacingTool::commit() {
  // A stroke has placed what this click would have.
  if (std::exchange(stroke_, Stroke::none) != Stroke::none) return;
  board_.commitInHand();
}

void PlacingTool::placingPress(bool stroke, const std::optional<CellCoords>& cell) {
  strokeEnd();
  stroke_ = Stroke::none;
  if (!stroke || !board_.inHand()) return;
  stroke_ = Stroke::drawing;
  board_.beginStroke();
  strokeTo(cell);
}

void PlacingTool::strokeTo(const std::optional<CellCoords>& cell) {
  if (stroke_ != Stroke::drawing) return;
  // The board let go of the element in hand (it was replaced): the stroke has no kind to draw.
  if (!board_.inHand()) {
    strokeEnd();
    return;
  }
  if (!cell) {
    strokeLast_.reset();
    return;
  }
  follow(cell);
  if (!strokeLast_) {
    strokeOn(*cell);
    return;
  }
  // A grid line walk from the last cell, which has had its element, to this one.
  const CellCoords from = *strokeLast_;
  const int dx = std::abs(cell->x - from.x), dz = std::abs(cell->z - from.z);
  const int sx = cell->x > from.x ? 1 : -1, sz = cell->z > from.z ? 1 : -1;
  int error = dx - dz;
  CellCoords at = from;
  while (at.x != cell->x || at.z != cell->z) {
    const int twice = 2 * error;
    if (twice > -dz) error -= dz, at.x += sx;
    if (twice < dx) error += dx, at.z += sz;
    strokeOn(at);
  }
}

void PlacingTool::strokeOn(const CellCoords& cell) {
  strokeLast_ = cell;
  const std::optional<BoardElement> shown = board_.topAt(cell.x, cell.z);
  const int32_t kind = board_.inHand()->kind;
  if (!shown || shown->kind != kind) board_.place(kind, cell.x, cell.z);
}

void PlacingTool::strokeEnd() {
  if (stroke_ != Stroke::drawing) return;
  stroke_ = Stroke::done;
  strokeLast_.reset();
  board_.endStroke();
}

void PlacingTool::cancel() {
  strokeEnd();
  if (!board_.inHand()) return;
  board_.cancelInHand();
  view_.resync();
}

void PlacingTool::press(const std::optional<BoardElement>& shown) {
  if (!board_.inHand() && shown) dragged_ = shown->id;
}

void PlacingTool::move(const std::optional<CellCoords>& cell) {
  if (dragged_ == 0 || !cell) return;
  view_.showAt(dragged_, *cell);
}

void PlacingTool::release(const std::optional<CellCoords>& cell) {
  if (dragged_ == 0) return;
  const int32_t id = std::exchange(dragged_, 0);
  if (!cell || !board_.move(id, cell->x, cell->z)) view_.resync();  // back where it was
}

void PlacingTool::remove(const std::optional<BoardElement>& shown) {
  if (shown) board_.remove(shown->id);
}

void PlacingTool::boardChanged() {
  if (dragged_ != 0 && !board_.byId(dragged_)) dragged_ = 0;
}
