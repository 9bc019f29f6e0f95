#include "placingtool.h"

#include "Unit1.h"
#include "scene/sceneobject.h"

#include <utility>

namespace {

osg::Vec3 centreOf(const CellCoords& cell) { return osg::Vec3(static_cast<float>(cell.x), 0, static_cast<float>(cell.z)); }

}  // namespace

bool PlacingTool::carrying() const { return placingKind != 0 || dragged_ != 0; }

std::optional<MapRecord> PlacingTool::inHand() const {
  if (placingKind == 0 || !elementInHand) return std::nullopt;
  const osg::Vec3 at = elementInHand->position();
  return MapRecord{placingKind, cellOf(static_cast<int32_t>(at.x()), static_cast<int32_t>(at.z()))};
}

void PlacingTool::paletteClick(std::optional<int32_t> kind) {
  if (placingKind != 0 && kind) cancel();
  else if (kind) placingKind = *kind;
  elementInHand = view_.makeElement(placingKind);
  view_.touched();
}

void PlacingTool::follow(const std::optional<CellCoords>& cell) {
  if (placingKind != 0 && elementInHand && cell) elementInHand->setPosition(centreOf(*cell));
}

void PlacingTool::commit() {
  if (placingKind != 0 && elementInHand) {
    // The element in hand becomes the board's new element: its proxy is handed over, not made again.
    const osg::Vec3 at = elementInHand->position();
    const int32_t kind = placingKind;
    view_.adopt(board_.nextId(), elementInHand);
    placingKind = 0;
    elementInHand = nullptr;
    board_.place(kind, static_cast<int32_t>(at.x()), static_cast<int32_t>(at.z()));
  }
  placingKind = 0;
}

void PlacingTool::cancel() {
  if (placingKind != 0 && elementInHand) {
    for (osg::Group* parent : elementInHand->getParents()) parent->removeChild(elementInHand);
  }
  placingKind = 0;
  elementInHand = nullptr;
  view_.touched();
}

void PlacingTool::press(const std::optional<BoardElement>& shown) {
  if (placingKind == 0 && shown) dragged_ = shown->id;
}

void PlacingTool::move(const std::optional<CellCoords>& cell) {
  if (dragged_ == 0 || !cell) return;
  if (SceneObject* proxy = view_.proxyOf(dragged_)) proxy->setPosition(centreOf(*cell));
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

void PlacingTool::reset() {
  placingKind = 0;
  elementInHand = nullptr;
  dragged_ = 0;
}
