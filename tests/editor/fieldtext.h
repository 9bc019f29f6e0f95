// The field a level lays out in the game, written out whole: the sizes and the start, then every cell's
// kind row by row, as vorlix-levelcheck --dump prints it. Two levels play alike where these are equal.
#pragma once

#include "levelfile.h"

#include <string>

inline std::string fieldText(const LevelData& level) {
  const LevelLayout field = layOutLevel(level);
  std::string out = std::to_string(field.maxX) + " " + std::to_string(field.maxY) + " " +
                    std::to_string(field.start.x) + " " + std::to_string(field.start.y) + "\n";
  for (int32_t row = 0; row <= field.maxY; ++row) {
    for (int32_t column = 0; column <= field.maxX; ++column) out += std::to_string(field.cell(column, row)) + " ";
    out += "\n";
  }
  return out;
}
