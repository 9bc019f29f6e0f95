/*
 * Tests how level text becomes the playing field. parseLevel turns lines of numbers into a size
 * and records of column, row and kind, or reports a bad line; applyLevel writes them into the
 * global field and returns the start; layOutLevel works the layout out without touching the
 * globals; loadLevel starts from a file and ends the program on failure. Cells count rows from the
 * top while positions count y from the bottom, so a record (column, row) is cell [column + 1][row
 * + 1] and position (column + 1, fieldMaxY - row - 1).
 */
#include "world.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "fixtures.h"
#include "global.h"
#include "services.h"

namespace {
// Level text from values, one per line, with the given line end.
std::string levelText(const std::vector<std::string>& values, const std::string& eol = "\r\n") {
  std::string text;
  for (const std::string& v : values) text += v + eol;
  return text;
}

RStartPosition load(const std::string& text) {
  // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; after a
  // parse error the helper therefore still applies the level.
  LevelData level;
  LevelError error;
  EXPECT_TRUE(parseLevel(text, level, error)) << "line " << error.line << ": " << error.found;
  return applyLevel(level);
}

class WorldTest : public GameTest {};
}  // namespace

TEST_F(WorldTest, SizeLinesAddTheBorderThenClamp) {
  // Each side is the number plus one, held between 0 and 500: 600 gives 601 and then 500, -7 gives
  // -6 and then 0. Adding one to 2147483647 must not wrap to a negative side.
  struct Case {
    const char* w;
    const char* h;
    int32_t maxX, maxY;
  } cases[] = {
      {"3", "2", 4, 3},
      {"0", "0", 1, 1},
      {"-1", "5", 0, 6},
      {"-7", "-3", 0, 0},
      {"600", "499", 500, 500},
      {"+2", "1", 3, 2},
      {"2147483647", "-2147483648", 500, 0},
  };
  for (const Case& c : cases) {
    load(levelText({c.w, c.h}));
    EXPECT_EQ(fieldMaxX, c.maxX) << c.w;
    EXPECT_EQ(fieldMaxY, c.maxY) << c.h;
  }
}

TEST_F(WorldTest, BorderIsWallWithWallTexturesAndInsideIsFloor) {
  load(levelText({"3", "2"}));
  for (int32_t c = 0; c <= 4; ++c) {
    for (int32_t r = 0; r <= 3; ++r) {
      bool border = c == 0 || c == 4 || r == 0 || r == 3;
      EXPECT_EQ(fieldCells[c][r], border ? 1 : 0) << c << "," << r;
      int16_t texture = fieldTextures[c][r];
      if (border) EXPECT_TRUE(texture >= 4 && texture <= 6) << texture;
      else EXPECT_TRUE(texture >= 1 && texture <= 3) << texture;
    }
  }
}

TEST_F(WorldTest, RecordsAddressInteriorCellsFromTheTopLeft) {
  RStartPosition start = load(levelText({"3", "2", "0", "0", "-1", "2", "1", "1"}));
  // Record 0, 0, -1 is cell [1][1], and with fieldMaxY 3 its y is 3 - 1 = 2. Record 2, 1, 1 is
  // cell [3][2], which is position (3, 1).
  EXPECT_FLOAT_EQ(start.x, 1);
  EXPECT_FLOAT_EQ(start.y, 2);
  EXPECT_EQ(fieldCells[1][1], 0) << "the start cell is floor";
  EXPECT_EQ(fieldCells[3][2], 1);
  EXPECT_GE(fieldTextures[3][2], 4) << "a wall record gets a wall texture";
  EXPECT_FALSE(isCellPassable(3, 1)) << "world (3, 1) is the bottom-right interior cell";
  EXPECT_TRUE(isCellPassable(1, 2));
}

TEST_F(WorldTest, CellKindsAndTheirPassability) {
  // kind 2 is floor without objects, 3 a block with the floor texture it had, 0 on the border opens it
  load(levelText({"4", "1", "0", "0", "2", "1", "0", "3", "3", "-1", "0", "2", "0", "70000"}));
  EXPECT_TRUE(isCellPassable(1, 1));
  EXPECT_FALSE(isCellPassable(2, 1));
  EXPECT_LE(fieldTextures[2][1], 3) << "a block keeps its floor texture";
  // Record 3, -1, 0 is cell [4][0] in the top border; fieldMaxY is 2, so its y is 2 - 0 = 2.
  EXPECT_TRUE(isCellPassable(4, 2)) << "the border opened at column 3, row -1";
  EXPECT_GE(fieldTextures[4][0], 4) << "an opened border keeps its wall texture";
  // The cell keeps 70000 - 65536 = 4464.
  EXPECT_EQ(fieldCells[3][1], static_cast<int16_t>(70000 & 0xFFFF)) << "the low 16 bits are stored";
}

TEST_F(WorldTest, LaterRecordsWinAndTheLastStartCounts) {
  RStartPosition start = load(levelText({"5", "5", "0", "0", "-1", "0", "0", "1", "3", "3", "-1"}));
  EXPECT_EQ(fieldCells[1][1], 1) << "a wall record after the start overrides it";
  EXPECT_FLOAT_EQ(start.x, 4);
  EXPECT_FLOAT_EQ(start.y, 2);
  EXPECT_EQ(fieldCells[4][4], 0);
}

TEST_F(WorldTest, LineEndsBlanksAndShortEndings) {
  // The start record 1, 1, -1 on a 2 x 2 level gives x = 2 and y = 3 - 2 = 1. The cut record reads
  // as 1, 0, 0, a floor cell, so the start stays at the corner. Missing sizes also read as 0,
  // which makes both sides 1.
  struct Case {
    const char* name;
    std::string text;
    int32_t maxX, maxY;
    float startX, startY;
  } cases[] = {
      {"CR LF", "2\r\n2\r\n1\r\n1\r\n-1\r\n", 3, 3, 2, 1},
      {"bare LF", "2\n2\n1\n1\n-1\n", 3, 3, 2, 1},
      {"blank lines and indents", "\r\n  2\r\n\t2\r\n\r\n1\r\n 1 \r\n-1", 3, 3, 2, 1},
      {"second number on a line discarded", "2 9\r\n2 9\r\n1 7\r\n1 7\r\n-1 7\r\n", 3, 3, 2, 1},
      {"no start record: corner", "2\r\n2\r\n", 3, 3, 0, 0},
      {"record cut short reads 0", "2\r\n2\r\n1\r\n", 3, 3, 0, 0},
      {"empty file", "", 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    RStartPosition start = load(c.text);
    EXPECT_EQ(fieldMaxX, c.maxX) << c.name;
    EXPECT_EQ(fieldMaxY, c.maxY) << c.name;
    EXPECT_FLOAT_EQ(start.x, c.startX) << c.name;
    EXPECT_FLOAT_EQ(start.y, c.startY) << c.name;
  }
}

TEST_F(WorldTest, TrailingEmptyLineAddsAFloorRecordAtTheTopLeft) {
  LevelData level;
  LevelError error;
  // The wall record 0, 0, 1 is complete; the blank last line then begins a second record whose
  // three numbers read as 0, and that floor record overwrites the wall.
  ASSERT_TRUE(parseLevel("3\r\n3\r\n0\r\n0\r\n1\r\n\r\n", level, error));
  ASSERT_EQ(level.records.size(), 2u);
  applyLevel(level);
  EXPECT_EQ(fieldCells[1][1], 0);
}

TEST_F(WorldTest, ValuesThatAreNotNumbersNameTheirLine) {
  struct Case {
    std::string text;
    int32_t line;
    const char* found;
  } cases[] = {
      {"3\r\n2\r\n12abc\r\n", 3, "12abc"},
      {"x\r\n", 1, "x"},
      {"3\r\n\r\n\r\n-\r\n", 4, "-"},
      {"3\n2\n0\n0\n99999999999\n", 5, "99999999999"},
      {"3\n2\n1.5\n", 3, "1.5"},
      // What shows nothing is written out, so the message says why the value is refused.
      {"\xEF\xBB\xBF"
       "12\r\n8\r\n",
       1, "\\xEF\\xBB\\xBF12"},
      {"3\n2\n\xE2\x80\x8B"
       "5\n",
       3, "\\xE2\\x80\\x8B5"},
      {"3\n\xC2\xA0"
       "2\n",
       2, "\\xC2\\xA02"},
      {"3\n2\n\xFF"
       "7\n",
       3, "\\xFF7"},
      {std::string("3\n2\n\0"
                   "1\n",
                   7),
       3, "\\x001"},
      {"3\n2\n7\xD0\xB6\n", 3, "7\xD0\xB6"},  // a letter that shows stays as it is
  };
  for (const Case& c : cases) {
    LevelData level;
    LevelError error;
    EXPECT_FALSE(parseLevel(c.text, level, error)) << c.found;
    EXPECT_EQ(error.line, c.line) << c.found;
    EXPECT_EQ(error.found, c.found);
  }
}

TEST_F(WorldTest, RecordsOutsideTheGridAreIgnored) {
  // Row 500 would be cell row 501, past the largest side, and column 2147483647 would overflow
  // when the border is added.
  load(levelText({"3", "3", "-2", "0", "1", "0", "500", "1", "600", "600", "-1", "2147483647", "0", "1"}));
  EXPECT_EQ(fieldMaxX, 4);
  EXPECT_EQ(fieldCells[1][1], 0);
}

TEST_F(WorldTest, OutsideTheLevelIsWallWhateverThePosition) {
  load(levelText({"3", "3"}));
  for (auto [x, y] :
       std::vector<std::pair<int32_t, int32_t>>{{-1, 2}, {5, 2}, {2, -1}, {2, 5}, {-100000, 7}, {501, 501}})
    EXPECT_FALSE(isCellPassable(x, y)) << x << "," << y;
}

TEST_F(WorldTest, LoadingDrawsOneNumberPerCellOnePerBorderCellAndOnePerWallRecord) {
  // 3 x 3 cells: 9 draws, 8 border cells, one wall record: 18 draws in all.
  seedRandom(42);
  load(levelText({"1", "1", "0", "0", "1"}));
  // The next draw stands for the generator's state. Comparing it with the draw after 18 calls
  // relies on a call taking one step whatever its range.
  int32_t afterLoad = randomInt(1000000);
  seedRandom(42);
  for (int i = 0; i < 18; ++i) randomInt(3);
  EXPECT_EQ(randomInt(1000000), afterLoad);
}

TEST_F(WorldTest, ABadNumberEndsTheGameWithError106AfterRestoringTheDisplay) {
  writeFile("levels/bad.lvl", "3\r\n2\r\n12abc\r\n");
  fullscreenMode = true;
  services.restoreDisplayMode = [] { std::fputs("display restored\n", stderr); };
  // The load runs in a child process, so its exit does not end the test. The pattern has the
  // display line ahead of the message, so the restore must come first.
  EXPECT_EXIT(loadLevel("levels/bad.lvl"), ::testing::ExitedWithCode(106),
              "display restored\n.*levels/bad.lvl, line 3: \"12abc\" is not a number.*106");
}

TEST_F(WorldTest, AFileThatCannotBeReadEndsTheGameWithItsOwnError) {
  struct Case {
    const char* name;
    const char* path;
    int code;
    const char* reason;
  } cases[] = {
      {"gone since it was tested", "levels/gone.lvl", 2, "No such file or directory"},
      // A regular file that opens and then fails at the first read.
      {"read fails", "/proc/self/mem", 100, "Input/output error"},
      {"a folder", "levels", 100, "Is a directory"},
  };
  fullscreenMode = true;
  services.restoreDisplayMode = [] { std::fputs("display restored\n", stderr); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(loadLevel(c.path), ::testing::ExitedWithCode(c.code),
                std::string("display restored\n.*") + c.path + ": cannot be read: " + c.reason + " \\(I/O error " +
                    std::to_string(c.code) + "\\)");
  }
}

TEST(IoErrors, EachFailureHasTheNumberOfItsKind) {
  struct Case {
    int errorNumber;
    int32_t code;
  } cases[] = {{ENOENT, 2}, {ENOTDIR, 2}, {EACCES, 5}, {EPERM, 5}, {EIO, 100}, {EISDIR, 100}, {ENOMEM, 100}};
  for (const Case& c : cases) EXPECT_EQ(ioErrorOf(c.errorNumber), c.code) << std::strerror(c.errorNumber);
}

TEST(IoErrors, TheTextNamesFileLineAndError) {
  EXPECT_EQ(dataErrorText({"levels/a.lvl", 3, "\"x\" is not a number", 106}),
            "levels/a.lvl, line 3: \"x\" is not a number (I/O error 106)");
  EXPECT_EQ(dataErrorText({"models/b.vfm", 0, "cannot be read: Permission denied", 5}),
            "models/b.vfm: cannot be read: Permission denied (I/O error 5)");
}

TEST_F(WorldTest, LevelLoadedFromFileMatchesTheText) {
  writeFile("levels/small.lvl", "3\r\n2\r\n0\r\n0\r\n-1\r\n");
  RStartPosition start = loadLevel("levels/small.lvl");
  EXPECT_EQ(fieldMaxX, 4);
  EXPECT_FLOAT_EQ(start.x, 1);
  EXPECT_FLOAT_EQ(start.y, 2);
}

// The level checker and the editor read the layout alone: laying a level out leaves the game's field and its
// random numbers as they were.
TEST_F(WorldTest, LayingALevelOutTouchesNeitherTheFieldNorTheRandomNumbers) {
  LevelData level;
  LevelError error;
  // A start walled over then another, a wall record, a record beyond the level and one beyond the grid.
  ASSERT_TRUE(
      parseLevel(levelText({"6", "4", "0", "0", "-1", "0", "0", "1", "3", "2", "-1", "9", "9", "1", "600", "1", "1"}),
                 level, error));
  // Marks in the global field that would show a write: cell [2][2] is plain floor in this level,
  // so the 9 would turn into 0.
  fieldMaxX = fieldMaxY = 7;
  fieldCells[2][2] = 9;
  fieldTextures[2][2] = 3;
  seedRandom(5);
  // Draws once to learn what comes next, then seeds again so that the layout starts from the same
  // state.
  const int32_t nextDraw = randomInt(1000000);
  seedRandom(5);
  const LevelLayout field = layOutLevel(level);
  EXPECT_EQ(randomInt(1000000), nextDraw);
  EXPECT_EQ(fieldMaxX, 7);
  EXPECT_EQ(fieldMaxY, 7);
  EXPECT_EQ(fieldCells[2][2], 9);
  EXPECT_EQ(fieldTextures[2][2], 3);

  EXPECT_EQ(field.maxX, 7);
  EXPECT_EQ(field.maxY, 5);
  EXPECT_EQ(field.cell(1, 1), 1) << "the wall record after the first start";
  // The second start is record 3, 2, so x is 4 and y is 5 - 3 = 2.
  EXPECT_FLOAT_EQ(field.start.x, 4);
  EXPECT_FLOAT_EQ(field.start.y, 2);
  EXPECT_TRUE(field.isPassable(4, 2));
  EXPECT_EQ(field.kindAt(10, 10), 1) << "beyond the level is wall";
}
