// Level text of any bytes through the editor's level reader and writer: a level saved unchanged lays
// out the field it was read as, and reads back as the same board.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "levelboard.h"
#include "levelfile.h"

namespace {

bool sameField(const LevelLayout& a, const LevelLayout& b, bool sameStart) {
  if (a.maxX != b.maxX || a.maxY != b.maxY) return false;
  if (sameStart && (a.start.x != b.start.x || a.start.y != b.start.y)) return false;
  for (int32_t column = 0; column <= a.maxX; ++column)
    for (int32_t row = 0; row <= a.maxY; ++row)
      if (a.cell(column, row) != b.cell(column, row)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LevelData level;
  LevelError error;
  // What the editor refuses to open it never saves.
  if (!parseLevel(std::string(reinterpret_cast<const char*>(data), size), level, error)) return 0;
  if (!level.sizeWritten || level.width < 1 || level.height < 1) return 0;
  const LevelOnBoard board = levelOnBoard(level);
  const LevelOfBoard saved = levelOfBoard(board.shape, board.elements);
  if (saved.outside != 0) std::abort();
  LevelData again;
  if (!parseLevel(saved.text, again, error) || !again.sizeWritten) std::abort();
  // A start beyond the field and border the board cannot hold; its reader says so in a note.
  if (!sameField(layOutLevel(level), layOutLevel(again), !board.startOutside)) std::abort();
  const LevelOnBoard reopened = levelOnBoard(again);
  if (reopened.shape != board.shape || reopened.elements != board.elements || reopened.clamped ||
      reopened.startOutside || reopened.outside != 0)
    std::abort();
  return 0;
}
