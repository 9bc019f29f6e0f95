// Level text of any bytes: read, then laid onto the grid, then the grid asked about its cells.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data_error.h"
#include "global.h"
#include "world.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installThrowingDataErrorHandler();
  seedRandom(1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  LevelData level;
  LevelError error;
  try {
    if (!parseLevel(text, level, error)) return 0;
  } catch (const DataErrorThrown&) {
    return 0;
  }
  RStartPosition start = applyLevel(level);
  // The play code indexes the grid through these bounds and the start cell.
  if (fieldMaxX < 0 || fieldMaxX >= fieldSize || fieldMaxY < 0 || fieldMaxY >= fieldSize) std::abort();
  const int32_t sx = static_cast<int32_t>(start.x), sy = static_cast<int32_t>(start.y);
  for (int32_t dx = -1; dx <= 1; ++dx)
    for (int32_t dy = -1; dy <= 1; ++dy) (void)isCellPassable(sx + dx, sy + dy);
  (void)cellKindAt(fieldMaxX, fieldMaxY);
  (void)cellKindAt(fieldMaxX + 1, -1);
  return 0;
}
