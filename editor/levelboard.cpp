#include "levelboard.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

namespace {

// The kind a block of grid kind -1 is written with: the same low 16 bits, and no start.
constexpr int32_t gridMinusOne = 65535;

void putLine(std::string& text, int64_t value) {
  text += std::to_string(value);
  text += "\r\n";
}

int16_t gridKind(int32_t kind) { return static_cast<int16_t>(static_cast<uint16_t>(kind)); }

// The level kind an element writes.
int32_t levelKindOfElement(const BoardElement& e) {
  switch (e.kind) {
    case kindBrick: return levelWall;
    case kindTailer: return levelNoObjects;
    case kindJumper: return levelStart;
    case kindBlock: return e.value == levelStart ? gridMinusOne : e.value;
    default: return 0;  // an opening: floor
  }
}

// The element a laid-out cell shows; none where the cell is what it would be without records. `kind`
// is the kind of the record that laid it out, for a block to keep.
std::optional<BoardElement> elementOfCell(int16_t cell, int32_t kind, int32_t x, int32_t z, bool onBorder) {
  if (cell == (onBorder ? levelWall : 0)) return std::nullopt;
  switch (cell) {
    case levelWall: return BoardElement{0, kindBrick, x, z};
    case levelNoObjects: return BoardElement{0, kindTailer, x, z};
    case 0: return BoardElement{0, kindOpening, x, z};
    default: return BoardElement{0, kindBlock, x, z, gridKind(kind) == cell ? kind : cell};
  }
}

}  // namespace

bool isBlockKind(int32_t kind) {
  const int16_t cell = gridKind(kind);
  return cell != 0 && cell != levelWall && cell != levelNoObjects;
}

LevelOnBoard levelOnBoard(const LevelData& level) {
  LevelOnBoard board;
  board.shape.format = BoardFormat::level;
  board.shape.width = std::min(level.width, largestFieldSize);
  board.shape.height = std::min(level.height, largestFieldSize);
  board.clamped = board.shape.width != level.width || board.shape.height != level.height;
  // The game's own layout, so later records override earlier ones as in play.
  const LevelLayout field = layOutLevel(level);
  const int32_t w = board.shape.width, h = board.shape.height;
  const auto index = [&](int32_t x, int32_t z) { return static_cast<size_t>(z + 1) * (w + 2) + (x + 1); };
  // Per cell of the field and border: the records written there and the kind of the last of them.
  std::vector<int32_t> writes(static_cast<size_t>(w + 2) * (h + 2), 0), lastKind(writes.size(), 0);
  std::optional<CellCoords> start;
  for (const LevelRecord& r : level.records) {
    const bool inside = r.a >= -1 && r.a <= w && r.b >= -1 && r.b <= h;
    if (r.kind == levelStart) {
      ++board.starts;
      if (int32_t c = 0, row = 0; recordCell(r, c, row))
        start = inside ? std::optional(CellCoords{r.a, r.b}) : std::nullopt;
    }
    if (!inside) {
      ++board.outside;
      continue;
    }
    ++writes[index(r.a, r.b)];
    lastKind[index(r.a, r.b)] = r.kind == levelStart ? 0 : r.kind;
  }
  for (int32_t z = -1; z <= h; ++z) {
    for (int32_t x = -1; x <= w; ++x) {
      const bool onBorder = x == -1 || z == -1 || x == w || z == h;
      if (auto e = elementOfCell(field.cell(x + 1, z + 1), lastKind[index(x, z)], x, z, onBorder))
        board.elements.push_back(*e);
    }
  }
  if (start) board.elements.push_back({0, kindJumper, start->x, start->z});
  else board.startOutside = field.start.x != 0 || field.start.y != 0;
  for (int32_t n : writes) board.writtenOver += std::max(n - 1, 0);
  return board;
}

LevelOfBoard levelOfBoard(const BoardShape& shape, const std::vector<BoardElement>& elements) {
  LevelOfBoard level;
  putLine(level.text, shape.width);
  putLine(level.text, shape.height);
  const auto onField = [&](const BoardElement& e) {
    return e.x >= -1 && e.z >= -1 && e.x <= shape.width && e.z <= shape.height;
  };
  // The cells where something other than a jumper is written after the starts.
  std::set<std::pair<int32_t, int32_t>> covered;
  for (const BoardElement& e : elements)
    if (e.kind != kindJumper && onField(e)) covered.insert({e.x, e.z});
  std::set<std::pair<int32_t, int32_t>> walledStarts;
  // The starts first: a record after one in the same cell is what the cell shows.
  for (bool start : {true, false}) {
    for (const BoardElement& e : elements) {
      if ((e.kind == kindJumper) != start) continue;
      if (!onField(e)) {
        ++level.outside;
        continue;
      }
      putLine(level.text, e.x);
      putLine(level.text, e.z);
      putLine(level.text, levelKindOfElement(e));
      // A start lays floor; on the border, where the board shows the wall, the wall goes back over it.
      const bool onBorder = e.x == -1 || e.z == -1 || e.x == shape.width || e.z == shape.height;
      if (start && onBorder && !covered.contains({e.x, e.z})) walledStarts.insert({e.x, e.z});
    }
  }
  for (const auto& [x, z] : walledStarts) {
    putLine(level.text, x);
    putLine(level.text, z);
    putLine(level.text, levelWall);
  }
  return level;
}

LevelText levelTextOf(const std::vector<MapRecord>& records) {
  LevelText level;
  putLine(level.text, boardSize);
  putLine(level.text, boardSize);
  for (int32_t kind : {kindTailer, kindBrick, kindJumper}) {
    for (const MapRecord& r : records) {
      if (r.kind != kind) continue;
      const CellCoords cell = cellCoords(r.cell);
      if (cell.x < 0 || cell.x >= boardSize || cell.z < 0 || cell.z >= boardSize) {
        ++level.offBoard;
        continue;
      }
      putLine(level.text, cell.x);
      putLine(level.text, cell.z);
      putLine(level.text, r.kind == kindBrick ? levelWall : r.kind == kindTailer ? levelNoObjects : levelStart);
      if (r.kind == kindJumper) ++level.jumpers;
    }
  }
  return level;
}
