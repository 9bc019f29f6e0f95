#pragma once
// world: the field grid, the level files that fill it and the snake's collision question.

#include <cstdint>
#include <string>

#include "levelfile.h"

extern int16_t fieldCells[fieldSize][fieldSize];  // cell kind: 0 floor, 1 wall, 2 floor without objects, other blocks
extern int16_t fieldTextures[fieldSize][fieldSize];  // texture kind 1..6 of each cell
extern int32_t fieldMaxX;                            // largest column of the current level, 0..500 (loadLevel)
extern int32_t fieldMaxY;                            // largest row of the current level, 0..500 (loadLevel)

// Fills the grid with a level's layout (layOutLevel), drawing the cell textures in the game's order; returns
// the start position. Records whose cell lies outside the grid are skipped.
RStartPosition applyLevel(const LevelData& level);

// Reads a level file into the grid; the caller has tested that the file opens.
// A value that is not a number ends the program with error 106 (fatalDataError); a file that cannot be
// read, with its own error (fatalFileError: 2 missing, 5 access denied, 100 read failed).
RStartPosition loadLevel(const std::string& fileName);

// True when world cell (x, y) is floor (kind 0 or 2); anything outside the level's rectangle is wall.
bool isCellPassable(int32_t x, int32_t y);

// Cell kind at world (x, y), or 1 (wall) outside the level's rectangle.
int16_t cellKindAt(int32_t x, int32_t y);
