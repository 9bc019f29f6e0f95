#pragma once
// world: the field grid, the level files that fill it and the snake's collision question.

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t fieldSize = 501;  // the grid is fieldSize x fieldSize cells, indexed [column][row]

extern int16_t fieldCells[fieldSize][fieldSize];     // cell kind: 0 floor, 1 wall, 2 floor without objects, other blocks
extern int16_t fieldTextures[fieldSize][fieldSize];  // texture kind 1..6 of each cell
extern int32_t fieldMaxX;  // largest column of the current level, 0..500 (loadLevel)
extern int32_t fieldMaxY;  // largest row of the current level, 0..500 (loadLevel)

struct RStartPosition {
  float x = 0, y = 0;
};

// One cell record of a level file: interior column a, interior row b, kind; line is where a stands.
struct LevelRecord {
  int32_t a = 0, b = 0, kind = 0, line = 0;
};

// A level file as read, before it touches the grid.
struct LevelData {
  int32_t width = 0, height = 0;   // W and H as written
  bool sizeWritten = false;        // both W and H were there: text without them is no level at all
  int32_t endLine = 0;             // the line the text ends on
  std::vector<LevelRecord> records;
};

// A value that is not a decimal integer: where it stands and what it says.
struct LevelError {
  int32_t line = 0;
  std::string found;
};

// Reads level text (CR LF or bare LF). False with error filled when a value is not a number.
bool parseLevel(const std::string& text, LevelData& level, LevelError& error);

// Fills the grid from a read level, drawing the cell textures in the game's order; returns the start position.
// Records whose cell lies outside the grid are skipped.
RStartPosition applyLevel(const LevelData& level);

// Reads a level file into the grid; the caller has tested that the file opens.
// A value that is not a number ends the program with error 106 (fatalDataError); a file that cannot be
// read, with its own error (fatalFileError: 2 missing, 5 access denied, 100 read failed).
RStartPosition loadLevel(const std::string& fileName);

// True when world cell (x, y) is floor (kind 0 or 2); anything outside the level's rectangle is wall.
bool isCellPassable(int32_t x, int32_t y);

// Cell kind at world (x, y), or 1 (wall) outside the level's rectangle.
int16_t cellKindAt(int32_t x, int32_t y);
