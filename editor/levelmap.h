// The board as one of the game's level files and back. An element in column x, row z is the level record
// (x, z): column 0, row 0 is the top-left cell inside the border. A brick is a wall (kind 1), a tailer
// floor on which no objects appear (kind 2), a jumper the snake's start (kind -1), a block its own kind
// (3 and up), an opening floor (kind 0) on the border. A map is always the interior of a 20 x 20 level.
#pragma once

#include "board.h"
#include "levelchecks.h"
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

// A finding of the level checks in the editor's language.
QString translatedFinding(const Finding& finding);

// Writes level text to a file (whole or not at all) and checks it as vorlix-levelcheck does. The value:
// what the checks found; the notes: `notes`, then the findings in the editor's language, errors first (a
// missing start only where `startNoted` says the notes do not tell it already); the error: why nothing
// was written, naming the file.
Result<CheckResult> writeCheckedLevel(const QString& path, const std::string& text, QStringList notes, bool startNoted);

// Writes the level of a board to a file and checks it (writeCheckedLevel with the export's notes).
Result<> exportLevel(const std::vector<MapRecord>& records, const QString& path);

// Whether the command line's export of `from` (a map when `fromMap`, else a level) may write
// `levelPath`: never over the file it is made from (whatever the path) nor over any map file, by its
// name or its bytes; the error says why not, naming the files.
Result<> mayExportOver(const QString& from, const QString& levelPath, bool fromMap);
// The command line export's exit code: 0 written, 1 written with notes, 2 nothing written.
int exportExitCode(const Result<>& run);

// A level as the board shows it: its size, and an element for every cell the game reads as other than
// it would be without records (a wall inside, floor on the border), in row order, then the jumper.
struct LevelBoard {
  BoardShape shape;
  std::vector<BoardElement> elements;  // ids 0; the board gives them
};
// The level text of a level board: W, H, the jumper first, then each element in board order, so what a
// cell shows is what the game lays there. The notes: elements off the field and its border, left out.
Result<std::string> levelTextOfBoard(const BoardShape& shape, const std::vector<BoardElement>& elements);
// Reads level text as the game lays it out. The notes: what the board cannot show (records outside the
// field and its border, a start there, records written over by later ones, a size the game clamps);
// the error: why nothing was read (no number, no size, no cell inside the border), naming the file.
Result<LevelBoard> levelBoardOfText(const std::string& text, const QString& name);
// The same, of a level file (a regular file, bounded as the game bounds its data files); `bytes`, when
// given, gets what was read.
Result<LevelBoard> readLevelBoard(const QString& path, QByteArray* bytes = nullptr);
// Whether a board of `shape` holding `elements` can be written as a map file: 20 x 20 and only tailers,
// bricks and jumpers inside it; the error says why not.
Result<> fitsAMap(const BoardShape& shape, const std::vector<BoardElement>& elements);
// Levels and maps are known by their file names' endings, .lvl and .snm.
bool isLevelFileName(const QString& path);
bool isMapFileName(const QString& path);
