// The board as one of the game's level files and back. The board is the level's 20 x 20 interior: an
// element in column x, row z is the level record (x, z); a brick is a wall (kind 1), a tailer floor on
// which no objects appear (kind 2), a jumper the snake's start (kind -1).
#pragma once

#include "mapfile.h"
#include "result.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

// Kinds of level records.
inline constexpr int32_t levelWall = 1;
inline constexpr int32_t levelNoObjects = 2;
inline constexpr int32_t levelStart = -1;

struct LevelText {
  std::string text;      // one value per line, CR LF, as the game's own files
  int jumpers = 0;       // start records written; the game takes the last one
  int offBoard = 0;      // elements outside the 20 x 20 board, which no level cell can hold, left out
};

// The level text of a board's records, grouped as a map file is (tailers, bricks, jumpers), each kind
// in record order, so the last of several jumpers is the start.
LevelText levelTextOf(const std::vector<MapRecord>& records);

// The notes a designer needs before playing: a missing or doubled start, elements left out.
QStringList exportNotes(const LevelText& level);

// The level name to suggest for a map file: its name with .lvl (garden.snm -> garden.lvl), or
// level.lvl for a board never saved.
QString levelNameFor(const QString& mapFile);

// Writes the level of a board to a file (whole or not at all) and checks it as vorlix-levelcheck does.
// The notes: the export's, then the level checker's warnings and errors; the error: why nothing was
// written, naming the file.
Result<> exportLevel(const std::vector<MapRecord>& records, const QString& path);

// The command line's export. The map is read strictly: whole records of kinds 1..3 only, so a level or
// any other file given first by mistake is refused. The level is not written over the map itself
// (whatever the path) nor over any other map file. The notes: the map's and the export's.
Result<> exportLevelCommand(const QString& mapPath, const QString& levelPath);
// The command line export's exit code: 0 written, 1 written with notes, 2 nothing written.
int exportExitCode(const Result<>& run);

// A level file read back onto the board: walls and blocks become bricks, kind 2 tailers, the start a
// jumper, floor nothing; tailers, bricks, jumper, each cell in row order. Only levels whose interior
// fits 20 x 20 are taken. The notes: records the board cannot show (the border, outside the interior);
// the error: why the board stays as it was, naming the file.
Result<std::vector<MapRecord>> importLevelText(const std::string& text, const QString& name);
Result<std::vector<MapRecord>> importLevel(const QString& path);
