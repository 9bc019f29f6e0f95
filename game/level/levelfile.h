#pragma once
// levelfile: the level files as the game reads them and the field they lay out, free of the game's screens
// and of its random numbers; the game, the level checker and the map editor share it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int32_t fieldSize = 501;  // the grid is fieldSize x fieldSize cells, indexed [column][row]

// The game's five levels: level n is read from "levels/" + name + ".lvl", the fifth once four are passed.
inline constexpr std::string_view levelFileNames[6] = {
    "", "intro", "a little disadvantage", "claustrophobia", "field, the", "right now!"};
inline constexpr int32_t levelTargets[6] = {0, 15, 19, 24, 27, 32};  // targets needed to pass each level
// The game level (1..5) whose file has the name of the file at path, in whatever folder; 0 for any other name.
int32_t gameLevelOfFile(std::string_view path);

struct RStartPosition {
  float x = 0, y = 0;
};

// One cell record of a level file: interior column a, interior row b, kind; line is where a stands.
struct LevelRecord {
  int32_t a = 0, b = 0, kind = 0, line = 0;
};

// A level file as read, before it touches the grid.
struct LevelData {
  int32_t width = 0, height = 0;  // W and H as written
  bool sizeWritten = false;       // both W and H were there: text without them is no level at all
  int32_t endLine = 0;            // the line the text ends on
  std::vector<LevelRecord> records;
};

// A value that is not a decimal integer: where it stands and what it says.
struct LevelError {
  int32_t line = 0;
  std::string found;
};

// Reads level text (CR LF or bare LF). False with error filled when a value is not a number.
bool parseLevel(const std::string& text, LevelData& level, LevelError& error);

// What stands in the way of playing a level file, in the order the game finds it.
enum class LevelFault { none, unreadable, notANumber, noSize };
struct LevelFileRead {
  LevelFault fault = LevelFault::none;
  int fileFailure = 0;  // unreadable: readFileText's failure
  LevelError error;     // notANumber: where and what
  LevelData level;      // noSize: level.endLine is where the text ends
};
// Reads and parses a level file with the game's reader and limit.
LevelFileRead readLevelFile(const std::string& fileName);
// What the game says of a file that ends before its width and height (error 100).
inline constexpr std::string_view noLevelText = "holds no level: the text ends before the width and height";

// Floor, on which the snake moves: kind 0, or 2 where no objects appear.
inline bool isFloorKind(int16_t kind) { return kind == 0 || kind == 2; }

// The grid cell [column][row] a record writes, false when it lies outside the grid (the record is skipped).
bool recordCell(const LevelRecord& record, int32_t& column, int32_t& row);

// The field a level lays out: the border walls, then each record over them in file order. Cells beyond
// the level's rectangle are wall to anyone who asks; the start is the last start record inside the grid.
class LevelLayout {
 public:
  int32_t maxX = 0;  // largest column, 0..500
  int32_t maxY = 0;  // largest row, 0..500
  RStartPosition start;

  // Kind of grid cell [column][row], 0 <= column <= maxX, 0 <= row <= maxY.
  int16_t cell(int32_t column, int32_t row) const { return cells_[static_cast<size_t>(column) * (maxY + 1) + row]; }
  // Cell kind at world (x, y), y upwards, or 1 (wall) outside the level's rectangle.
  int16_t kindAt(int32_t x, int32_t y) const {
    if (x < 0 || x > maxX || y < 0 || y > maxY) return 1;
    return cell(x, maxY - y);
  }
  // True when world cell (x, y) is floor (kind 0 or 2).
  bool isPassable(int32_t x, int32_t y) const { return isFloorKind(kindAt(x, y)); }

 private:
  friend LevelLayout layOutLevel(const LevelData& level);
  std::vector<int16_t> cells_;
};

// Lays a level out as the game does, drawing no random numbers.
LevelLayout layOutLevel(const LevelData& level);
