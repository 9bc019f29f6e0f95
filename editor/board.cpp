#include "board.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QCoreApplication>

// One edit: the board before and after it, and for a load or a new board the file and shape it belongs
// to before and after. Whole lists are the simplest state that undoes exactly, order and ids included,
// and even a 100 x 100 level's are a few hundred kilobytes. Other edits leave the file alone, so one
// saved under a new name keeps that name through their undo.
class BoardEdit : public QUndoCommand {
 public:
  BoardEdit(Board* board, std::vector<BoardElement> before, std::vector<BoardElement> after,
            std::optional<Board::Owner> fileBefore, std::optional<Board::Owner> fileAfter, const QString& text,
            int stroke)
      : QUndoCommand(text),
        board_(board),
        before_(std::move(before)),
        after_(std::move(after)),
        fileBefore_(std::move(fileBefore)),
        fileAfter_(std::move(fileAfter)),
        stroke_(stroke) {}
  void undo() override { board_->set(before_, fileBefore_); }
  void redo() override { board_->set(after_, fileAfter_); }
  // The places of one stroke merge into the first: its board before, the last one's after.
  int id() const override { return stroke_ != 0 ? 1 : -1; }
  bool mergeWith(const QUndoCommand* other) override {
    const auto* next = static_cast<const BoardEdit*>(other);
    if (next->stroke_ != stroke_) return false;
    after_ = next->after_;
    return true;
  }

 private:
  Board* board_;
  std::vector<BoardElement> before_;
  std::vector<BoardElement> after_;
  std::optional<Board::Owner> fileBefore_;
  std::optional<Board::Owner> fileAfter_;
  int stroke_;
};

int32_t snapToBoard(float local, int32_t first, int32_t last) {
  // nearbyint rounds halves to even under the default rounding mode; clamping first keeps it in range.
  if (std::isnan(local)) return first;
  const float held = std::clamp(local, static_cast<float>(first) - 1, static_cast<float>(last) + 1);
  return std::clamp(static_cast<int32_t>(std::nearbyint(held)), first, last);
}

Board::Board(QObject* parent) : QObject(parent) {}

std::vector<MapRecord> Board::records() const {
  std::vector<MapRecord> records;
  records.reserve(elements_.size());
  for (const BoardElement& e : elements_) records.push_back({e.kind, cellOf(e.x, e.z)});
  return records;
}

namespace {
// The slot of a cell in a shape's index, which spans its ring whatever its format; -1 outside it.
int64_t slotOf(const BoardShape& shape, int32_t x, int32_t z) {
  if (x < -1 || z < -1 || x > shape.width || z > shape.height) return -1;
  return static_cast<int64_t>(z + 1) * (shape.width + 2) + (x + 1);
}
}  // namespace

std::optional<BoardElement> Board::topAt(int32_t x, int32_t z) const {
  if (const int64_t slot = slotOf(shape_, x, z); slot >= 0 && static_cast<size_t>(slot) < top_.size()) {
    const uint32_t top = top_[static_cast<size_t>(slot)];
    return top != 0 ? std::optional<BoardElement>(elements_[top - 1]) : std::nullopt;
  }
  // A map's records may name cells off its board: those are searched.
  for (auto it = elements_.rbegin(); it != elements_.rend(); ++it)
    if (it->x == x && it->z == z) return *it;
  return std::nullopt;
}

std::optional<BoardElement> Board::byId(int32_t id) const {
  for (const BoardElement& e : elements_)
    if (e.id == id) return e;
  return std::nullopt;
}

int Board::count(int32_t kind) const {
  return static_cast<int>(
      std::count_if(elements_.begin(), elements_.end(), [kind](const BoardElement& e) { return e.kind == kind; }));
}

namespace {
// A level kind the game lays out as a block and no start: 65536 is floor in its 16-bit grid, not a block.
bool isBlockValue(int32_t value) { return value != -1 && isBlockKind(value); }
}  // namespace

bool Board::mayStand(int32_t kind, int32_t x, int32_t z) const {
  if (kind < kindTailer || kind > kindOpening) return false;
  return kind != kindOpening || shape_.onRing(x, z);
}

std::optional<int32_t> Board::place(int32_t kind, int32_t x, int32_t z, int32_t value) {
  if (!mayStand(kind, x, z)) return std::nullopt;
  return placeAs(nextId_++, kind, x, z, value);
}

std::optional<int32_t> Board::placeAs(int32_t id, int32_t kind, int32_t x, int32_t z, int32_t value) {
  std::vector<BoardElement> after = elements_;
  std::erase_if(after, [&](const BoardElement& e) { return e.x == x && e.z == z; });
  after.push_back({id, kind, x, z, kind != kindBlock ? 0 : isBlockValue(value) ? value : firstBlockValue});
  joining_ = stroke_;
  push(std::move(after), QCoreApplication::translate("Board", "place"));
  joining_ = 0;
  return id;
}

bool Board::remove(int32_t id) {
  std::vector<BoardElement> after = elements_;
  if (std::erase_if(after, [&](const BoardElement& e) { return e.id == id; }) == 0) return false;
  push(std::move(after), QCoreApplication::translate("Board", "delete"));
  return true;
}

bool Board::move(int32_t id, int32_t x, int32_t z) {
  const std::optional<BoardElement> moving = byId(id);
  if (!moving || (moving->x == x && moving->z == z)) return false;
  std::vector<BoardElement> after = elements_;
  std::erase_if(after, [&](const BoardElement& e) { return e.id != id && e.x == x && e.z == z; });
  for (BoardElement& e : after)
    if (e.id == id) e.x = x, e.z = z;
  push(std::move(after), QCoreApplication::translate("Board", "move"));
  return true;
}

std::optional<int32_t> Board::beginInHand(int32_t kind, int32_t x, int32_t z) {
  inHand_.reset();
  if (kind < kindTailer || kind > kindOpening) return std::nullopt;
  inHand_ = BoardElement{nextId_++, kind, x, z, kind == kindBlock ? firstBlockValue : 0};
  return inHand_->id;
}

void Board::moveInHand(int32_t x, int32_t z) {
  if (inHand_) inHand_->x = x, inHand_->z = z;
}

std::optional<int32_t> Board::commitInHand() {
  if (!inHand_ || !mayStand(inHand_->kind, inHand_->x, inHand_->z)) return std::nullopt;
  // Closed before the place is pushed: whatever the board's change reaches sees it placed, not in hand.
  const BoardElement held = *std::exchange(inHand_, std::nullopt);
  return placeAs(held.id, held.kind, held.x, held.z, held.value);
}

void Board::cancelInHand() { inHand_.reset(); }

std::vector<BoardElement> Board::contents() const {
  std::vector<BoardElement> all = elements_;
  if (inHand_ && mayStand(inHand_->kind, inHand_->x, inHand_->z) &&
      std::none_of(all.begin(), all.end(), [&](const BoardElement& e) {
        return e.kind == inHand_->kind && e.x == inHand_->x && e.z == inHand_->z;
      }))
    all.push_back(*inHand_);
  return all;
}

void Board::beginStroke() { stroke_ = ++lastStroke_; }

void Board::endStroke() { stroke_ = 0; }

void Board::clear(const BoardShape& shape) {
  if (elements_.empty() && file_.isEmpty() && shape_ == shape) {
    // Nothing to undo, but the element in hand still goes.
    if (std::exchange(inHand_, std::nullopt)) emit changed();
    return;
  }
  inHand_.reset();
  push({}, QCoreApplication::translate("Board", "new map"), Owner{QString(), shape});
}

void Board::replace(const std::vector<MapRecord>& records, const QString& what, std::optional<QString> file) {
  inHand_.reset();
  std::vector<BoardElement> after;
  after.reserve(records.size());
  for (const MapRecord& r : records) {
    if (!isMapKind(r.kind)) continue;
    const CellCoords cell = cellCoords(r.cell);
    after.push_back({nextId_++, r.kind, cell.x, cell.z});
  }
  std::optional<Owner> owner;
  if (file) owner = Owner{*file, BoardShape{}};
  push(std::move(after), what, owner);
}

void Board::replace(std::vector<BoardElement> elements, const BoardShape& shape, const QString& what,
                    const QString& file) {
  inHand_.reset();
  for (BoardElement& e : elements) e.id = nextId_++;
  push(std::move(elements), what, Owner{file, shape});
}

void Board::setFile(const QString& file, std::optional<BoardFormat> format) {
  if (file == file_ && (!format || *format == shape_.format)) return;
  file_ = file;
  if (format) shape_.format = *format;
  emit changed();
}

void Board::push(std::vector<BoardElement> after, const QString& text, std::optional<Owner> ownerAfter) {
  std::optional<Owner> ownerBefore;
  if (ownerAfter) ownerBefore = Owner{file_, shape_};
  stack_.push(
      new BoardEdit(this, elements_, std::move(after), std::move(ownerBefore), std::move(ownerAfter), text, joining_));
}

void Board::set(const std::vector<BoardElement>& elements, const std::optional<Owner>& owner) {
  elements_ = elements;
  if (owner) file_ = owner->file, shape_ = owner->shape;
  top_.assign(static_cast<size_t>(shape_.width + 2) * static_cast<size_t>(shape_.height + 2), 0);
  for (size_t i = 0; i < elements_.size(); ++i)
    if (const int64_t slot = slotOf(shape_, elements_[i].x, elements_[i].z); slot >= 0)
      top_[static_cast<size_t>(slot)] = static_cast<uint32_t>(i + 1);
  emit changed();
}
