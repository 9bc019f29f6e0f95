#include "placingtool.h"

#include <cstdlib>
#include <utility>

bool PlacingTool::carrying() const { return placingKind_ != 0 || dragged_ != 0; }

std::optional<BoardElement> PlacingTool::inHand() const {
  if (placingKind_ == 0 || !elementInHand_) return std::nullopt;
  return BoardElement{0, placingKind_, handCell_.x, handCell_.z, placingKind_ == kindBlock ? firstBlockValue : 0};
}

void PlacingTool::paletteClick(std::optional<int32_t> kind) {
  if (placingKind_ != 0 && kind) {
    cancel();
  } else if (kind) {
    placingKind_ = *kind;
  } else if (placingKind_ != 0) {
    // Dropped: the element in hand is placed where it stands, and one more of its kind is taken up.
    const int32_t holding = placingKind_;
    if (!placeInHand()) return;
    placingKind_ = holding;
  }
  elementInHand_ = view_.makeElement(placingKind_);
  // An opening starts on the border's corner, anything else in the first cell inside it.
  handCell_ = placingKind_ == kindOpening ? CellCoords{-1, -1} : CellCoords{0, 0};
  view_.touched();
}

void PlacingTool::follow(const std::optional<CellCoords>& cell) {
  if (placingKind_ == 0 || !elementInHand_ || !cell) return;
  handCell_ = *cell;
  view_.showAt(elementInHand_, *cell);
}

void PlacingTool::commit() {
  // A stroke has placed what this click would have.
  if (std::exchange(stroke_, Stroke::none) != Stroke::none) return;
  if (placeInHand()) placingKind_ = 0;
}

bool PlacingTool::placeInHand() {
  const std::optional<BoardElement> held = inHand();
  if (!held) return true;
  // An opening off the border has no cell to open: it stays in hand.
  if (held->kind == kindOpening && !board_.shape().onRing(held->x, held->z)) return false;
  // The element in hand becomes the board's new element: its proxy is handed over, not made again.
  view_.adopt(board_.nextId(), elementInHand_);
  placingKind_ = 0;
  elementInHand_ = nullptr;
  board_.place(held->kind, held->x, held->z);
  return true;
}

void PlacingTool::placingPress(bool stroke, const std::optional<CellCoords>& cell) {
  strokeEnd();
  stroke_ = Stroke::none;
  if (!stroke || placingKind_ == 0 || !elementInHand_) return;
  stroke_ = Stroke::drawing;
  board_.beginStroke();
  strokeTo(cell);
}

void PlacingTool::strokeTo(const std::optional<CellCoords>& cell) {
  if (stroke_ != Stroke::drawing) return;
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
  if (!shown || shown->kind != placingKind_) board_.place(placingKind_, cell.x, cell.z);
}

void PlacingTool::strokeEnd() {
  if (stroke_ != Stroke::drawing) return;
  stroke_ = Stroke::done;
  strokeLast_.reset();
  board_.endStroke();
}

void PlacingTool::cancel() {
  strokeEnd();
  if (placingKind_ != 0 && elementInHand_) view_.drop(elementInHand_);
  placingKind_ = 0;
  elementInHand_ = nullptr;
  view_.touched();
}

void PlacingTool::press(const std::optional<BoardElement>& shown) {
  if (placingKind_ == 0 && shown) dragged_ = shown->id;
}

void PlacingTool::move(const std::optional<CellCoords>& cell) {
  if (dragged_ == 0 || !cell) return;
  if (SceneObject* proxy = view_.proxyOf(dragged_)) view_.showAt(proxy, *cell);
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
