// A level file as the board shows it and back, and a map's records as the game's level, in plain C++ (no
// Qt), so the fuzzer drives the very code the editor reads and saves levels with; LevelFormat (formats.h)
// is the editor's level format over it. Column x, row z of the board is the level record (x, z).
#pragma once

#include "levelfile.h"
#include "mapfile.h"

#include <cstdint>
#include <string>
#include <vector>

// One placed element. The id stays with the element through moves, undo and redo, so the scene keeps
// its proxy; column x and row z lie on the board for everything the editor places, but a loaded file
// may put an element anywhere.
struct BoardElement {
  int32_t id;
  int32_t kind;
  int32_t x;
  int32_t z;
  int32_t value = 0;  // a block's level kind (3 and up, or any the game reads as a block); 0 for the others
  bool operator==(const BoardElement&) const = default;
};

// The level kind a new block gets.
inline constexpr int32_t firstBlockValue = 3;

// Kinds of level records.
inline constexpr int32_t levelWall = 1;
inline constexpr int32_t levelNoObjects = 2;
inline constexpr int32_t levelStart = -1;

// What a document is kept as: a map file (.snm) or a level file (.lvl).
enum class BoardFormat { map, level };

// The board's cells: a width x height field of columns 0..width-1 and rows 0..height-1, and for a level
// the ring of border cells around it (column -1 and width, row -1 and height), where openings go.
struct BoardShape {
  int32_t width = boardSize;
  int32_t height = boardSize;
  BoardFormat format = BoardFormat::map;

  bool ring() const { return format == BoardFormat::level; }
  // The first and last column (row) a cell of the board may have.
  int32_t first() const { return ring() ? -1 : 0; }
  int32_t lastColumn() const { return ring() ? width : width - 1; }
  int32_t lastRow() const { return ring() ? height : height - 1; }
  bool contains(int32_t x, int32_t z) const {
    return x >= first() && x <= lastColumn() && z >= first() && z <= lastRow();
  }
  // A cell of the level's border ring.
  bool onRing(int32_t x, int32_t z) const {
    return ring() && contains(x, z) && (x == -1 || z == -1 || x == width || z == height);
  }
  bool operator==(const BoardShape&) const = default;
};
// The largest field a level board takes: the game's grid holds 499 interior cells across.
inline constexpr int32_t largestFieldSize = 499;

// A level kind the game lays out as a block: its low 16 bits, as the game's grid keeps them, are none of
// floor, wall and tailer. -1 is one too (65535 in the grid), written as 65535 so it is no start.
bool isBlockKind(int32_t kind);

// A level read for the board: an element for every cell the game lays out as other than it would be
// without records (a wall inside, floor on the border), in row order, then the jumper where the start is;
// a block keeps the kind its record had, so 65539 stays 65539. What the board cannot show is counted.
struct LevelOnBoard {
  BoardShape shape;
  std::vector<BoardElement> elements;  // ids 0
  bool clamped = false;                // the size is larger than the game's grid; the board has the grid's
  bool startOutside = false;           // the start lies beyond the field and border: no jumper, the start is lost
  int starts = 0;                      // start records in the file
  int writtenOver = 0;                 // records a later one for the same cell overrides
  int outside = 0;                     // records beyond the field and border, which change nothing in play
};
// Needs a level with its size written and at least one cell inside its border.
LevelOnBoard levelOnBoard(const LevelData& level);

// The level text of a board: W, H, the jumpers first, then each element in board order, so what a cell
// shows is what the game lays there; a jumper on the border with nothing else in its cell is followed
// by a wall, as the board shows it. `outside` counts elements off the field and its border, left out.
struct LevelOfBoard {
  std::string text;
  int outside = 0;
};
LevelOfBoard levelOfBoard(const BoardShape& shape, const std::vector<BoardElement>& elements);

// A map's records as the game's level: 20 x 20, a brick a wall, a tailer floor on which no objects
// appear, a jumper the start; grouped as a map file is (tailers, bricks, jumpers), each kind in record
// order, so the last of several jumpers is the start and no wall is ever written over it.
struct LevelText {
  std::string text;  // one value per line, CR LF, as the game's own files
  int jumpers = 0;   // start records written; the game takes the last one
  int offBoard = 0;  // records outside the 20 x 20 board, which no level cell can hold, left out
};
LevelText levelTextOf(const std::vector<MapRecord>& records);
