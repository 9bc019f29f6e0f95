#include "world.h"

#include <string>

#include "global.h"

int16_t fieldCells[fieldSize][fieldSize];
int16_t fieldTextures[fieldSize][fieldSize];
int32_t fieldMaxX;
int32_t fieldMaxY;

RStartPosition applyLevel(const LevelData& level) {
  const LevelLayout layout = layOutLevel(level);
  fieldMaxX = layout.maxX;
  fieldMaxY = layout.maxY;
  // Every cell draws a floor texture and a border cell a wall texture over it, column by column.
  for (int32_t c = 0; c <= fieldMaxX; ++c) {
    for (int32_t r = 0; r <= fieldMaxY; ++r) {
      fieldCells[c][r] = layout.cell(c, r);
      fieldTextures[c][r] = static_cast<int16_t>(1 + randomInt(3));
      if (c == 0 || c == fieldMaxX || r == 0 || r == fieldMaxY)
        fieldTextures[c][r] = static_cast<int16_t>(4 + randomInt(3));
    }
  }
  // Then a wall texture for each wall record in the grid, in file order.
  for (const LevelRecord& record : level.records) {
    int32_t c = 0, r = 0;
    if (record.kind == 1 && recordCell(record, c, r)) fieldTextures[c][r] = static_cast<int16_t>(4 + randomInt(3));
  }
  return layout.start;
}

RStartPosition loadLevel(const std::string& fileName) {
  const LevelFileRead read = readLevelFile(fileName);
  switch (read.fault) {
    case LevelFault::none: break;
    // Missing, locked, a pipe or device, too large or a read error: fatal, and the message names the file.
    case LevelFault::unreadable: fatalFileError(fileName, read.fileFailure);
    case LevelFault::notANumber: fatalDataError(fileName, read.error.line, read.error.found);
    case LevelFault::noSize: fatalError(RDataError{fileName, read.level.endLine, std::string(noLevelText), 100});
  }
  return applyLevel(read.level);
}

int16_t cellKindAt(int32_t x, int32_t y) {
  if (x < 0 || x > fieldMaxX || y < 0 || y > fieldMaxY) return 1;
  return fieldCells[x][fieldMaxY - y];
}

bool isCellPassable(int32_t x, int32_t y) { return isFloorKind(cellKindAt(x, y)); }
