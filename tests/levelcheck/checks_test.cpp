// Each level check on its own, on levels read from text as the game reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "levelchecks.h"

void PrintTo(const LevelCell& cell, std::ostream* os) { *os << "(" << cell.column << ", " << cell.row << ")"; }

namespace {
struct Record {
  int64_t a, b, kind;
};

// A level as the game's files hold it, read and laid out as the checker does.
struct Level {
  LevelData data;
  LevelLayout field;
};

Level levelOf(int32_t width, int32_t height, const std::vector<Record>& records) {
  std::ostringstream text;
  text << width << "\r\n" << height << "\r\n";
  for (const Record& r : records) text << r.a << "\r\n" << r.b << "\r\n" << r.kind << "\r\n";
  Level level;
  LevelError error;
  EXPECT_TRUE(parseLevel(text.str(), level.data, error));
  level.field = layOutLevel(level.data);
  return level;
}

// A finding as the checker reports it: its text and the cell the editor marks, if any.
struct Wanted {
  std::string text;
  std::optional<LevelCell> cell = std::nullopt;
  friend bool operator==(const Wanted&, const Wanted&) = default;
};
void PrintTo(const Wanted& w, std::ostream* os) {
  *os << '"' << w.text << "\" at ";
  if (w.cell) PrintTo(*w.cell, os);
  else *os << "no cell";
}

std::vector<Wanted> reported(const Findings& findings) {
  std::vector<Wanted> out;
  for (const Finding& f : findings.listed()) out.push_back({f.text(), f.cell});
  return out;
}

const Record start{5, 5, -1};

struct Case {
  const char* name;
  int32_t width, height;
  std::vector<Record> records;
  std::vector<Wanted> wanted;
  std::string path = "p.lvl";
};

// One check on a case's level, adding its warnings.
using Check = void (*)(const Case& c, const Level& level, Findings& warnings);

void expectWarnings(std::span<const Case> cases, Check check) {
  for (const Case& c : cases) {
    const Level level = levelOf(c.width, c.height, c.records);
    Findings warnings;
    check(c, level, warnings);
    EXPECT_EQ(reported(warnings), c.wanted) << c.name;
  }
}

// Every finding names its cell as the file does: (column, row), 0 the top-left interior cell, the border
// column -1 or W and row -1 or H; the editor marks that cell on its board.
TEST(CheckRecords, RecordsOutsideTheGridOrTheLevel) {
  const Case cases[] = {
      {"inside", 20, 20, {start, {0, 0, 1}, {19, 19, 2}}, {}},
      // The border is part of the grid the level lays out: a record there changes the field.
      {"on the border", 20, 20, {{-1, 7, 0}, {20, 3, 0}}, {}},
      {"beyond the grid",
       20,
       20,
       {start, {600, 3, 1}, {-5, 2, 1}},
       {{"p.lvl:6: record (600, 3) lies outside the 501 x 501 grid and is ignored", LevelCell{600, 3}},
        {"p.lvl:9: record (-5, 2) lies outside the 501 x 501 grid and is ignored", LevelCell{-5, 2}}}},
      {"beyond the level",
       20,
       20,
       {{30, 3, 1}},
       {{"p.lvl:3: record (30, 3) lies outside the level and has no effect on the field", LevelCell{30, 3}}}},
      // Row 3 of a level 3 high is its bottom border; row 4 is beyond.
      {"below the level",
       4,
       3,
       {{1, 3, 1}, {1, 4, 1}},
       {{"p.lvl:6: record (1, 4) lies outside the level and has no effect on the field", LevelCell{1, 4}}}},
  };
  expectWarnings(cases, [](const Case& c, const Level& level, Findings& warnings) {
    checkRecords(c.path, level.data, level.field, warnings);
  });
}

TEST(CheckStart, TheStartAndTheCellAboveAreFree) {
  const Case cases[] = {
      {"free", 20, 20, {start}, {}},
      {"none", 20, 20, {{5, 5, 1}}, {{"p.lvl: no start cell; the snake starts inside the corner wall"}}},
      // The game ignores a start beyond the grid as it does any record there.
      {"only beyond the grid",
       20,
       20,
       {{600, 5, -1}},
       {{"p.lvl: no start cell; the snake starts inside the corner wall"}}},
      {"walled over", 20, 20, {start, {5, 5, 1}}, {{"p.lvl: start cell (5, 5) is not free", LevelCell{5, 5}}}},
      {"a block on it", 4, 3, {{2, 1, -1}, {2, 1, 7}}, {{"p.lvl: start cell (2, 1) is not free", LevelCell{2, 1}}}},
      {"beyond the level", 20, 20, {{30, 3, -1}}, {{"p.lvl: start cell (30, 3) is not free", LevelCell{30, 3}}}},
      {"under a wall",
       20,
       20,
       {start, {5, 4, 1}},
       {{"p.lvl: the cell above the start (5, 4) is not free; the snake's first move costs a life", LevelCell{5, 4}}}},
      // Row 0 starts under the top border, row -1.
      {"under the top border",
       4,
       3,
       {{2, 0, -1}},
       {{"p.lvl: the cell above the start (2, -1) is not free; the snake's first move costs a life",
         LevelCell{2, -1}}}},
      {"under an opened top border", 4, 3, {{2, 0, -1}, {2, -1, 0}}, {}},
      // The last start counts.
      {"two, the last walled",
       20,
       20,
       {{2, 2, -1}, start, {5, 5, 1}},
       {{"p.lvl: start cell (5, 5) is not free", LevelCell{5, 5}}}},
  };
  expectWarnings(cases, [](const Case& c, const Level& level, Findings& warnings) {
    checkStart(c.path, level.data, level.field, warnings);
  });
}

// Every opening is named, in reading order, each with its cell; past 20 the rest are counted.
TEST(CheckBorder, EveryOpening) {
  // A level 4 wide and 3 high: its border is columns -1 and 4, rows -1 and 3.
  const Record small{1, 1, -1};
  const Case cases[] = {
      {"closed", 20, 20, {start}, {}},
      {"opened on the left", 4, 3, {small, {-1, 2, 0}}, {{"p.lvl: border opened at (-1, 2)", LevelCell{-1, 2}}}},
      {"opened on the right", 4, 3, {small, {4, 0, 2}}, {{"p.lvl: border opened at (4, 0)", LevelCell{4, 0}}}},
      {"opened at the top", 4, 3, {small, {3, -1, 0}}, {{"p.lvl: border opened at (3, -1)", LevelCell{3, -1}}}},
      {"opened at the bottom", 4, 3, {small, {0, 3, 0}}, {{"p.lvl: border opened at (0, 3)", LevelCell{0, 3}}}},
      {"opened at a corner", 4, 3, {small, {4, 3, 0}}, {{"p.lvl: border opened at (4, 3)", LevelCell{4, 3}}}},
      // In reading order, from the top row down, whatever order the file gives them in.
      {"opened three times",
       20,
       20,
       {start, {-1, 7, 0}, {20, 3, 0}, {4, -1, 2}},
       {{"p.lvl: border opened at (4, -1)", LevelCell{4, -1}},
        {"p.lvl: border opened at (20, 3)", LevelCell{20, 3}},
        {"p.lvl: border opened at (-1, 7)", LevelCell{-1, 7}}}},
      {"a wall put on the border", 20, 20, {start, {-1, 7, 1}}, {}},
  };
  expectWarnings(cases, [](const Case& c, const Level& level, Findings& warnings) {
    checkBorder(c.path, level.field, warnings);
  });

  // The whole top border of a level 30 wide opened: 32 cells, corners included.
  std::vector<Record> top{start};
  for (int64_t column = -1; column <= 30; ++column) top.push_back({column, -1, 0});
  Findings warnings;
  checkBorder("p.lvl", levelOf(30, 20, top).field, warnings);
  const std::vector<Wanted> listed = reported(warnings);
  ASSERT_EQ(listed.size(), shownPerKind + 1);
  EXPECT_EQ(listed.front(), (Wanted{"p.lvl: border opened at (-1, -1)", LevelCell{-1, -1}}));
  EXPECT_EQ(listed[shownPerKind - 1], (Wanted{"p.lvl: border opened at (18, -1)", LevelCell{18, -1}}));
  EXPECT_EQ(listed.back(), (Wanted{"p.lvl: ... and 12 more"}));
}

TEST(CheckReach, FreeCellsTheSnakeCannotReach) {
  const Case cases[] = {
      {"open field", 20, 20, {start}, {}},
      {"a walled pocket",
       20,
       20,
       {start, {14, 14, 1}, {16, 14, 1}, {15, 13, 1}, {15, 15, 1}},
       {{"p.lvl: 1 free cells cannot be reached from the start, the first at (15, 14)", LevelCell{15, 14}}}},
      {"a wall across the field",
       3,
       3,
       {{0, 0, -1}, {0, 1, 1}, {1, 1, 1}, {2, 1, 1}},
       {{"p.lvl: 3 free cells cannot be reached from the start, the first at (0, 2)", LevelCell{0, 2}}}},
      // The first in reading order: the top right before the bottom left.
      {"two pockets",
       4,
       3,
       {{0, 0, -1}, {2, 0, 1}, {3, 1, 1}, {0, 1, 1}, {1, 2, 1}},
       {{"p.lvl: 2 free cells cannot be reached from the start, the first at (3, 0)", LevelCell{3, 0}}}},
  };
  expectWarnings(cases, [](const Case& c, const Level& level, Findings& warnings) {
    checkReach(c.path, level.field, reachFromStart(level.field), warnings);
  });
}

TEST(CheckReach, NothingIsReachedFromAWalledStart) {
  const Level level = levelOf(20, 20, {start, {5, 5, 1}});
  const Reach reach = reachFromStart(level.field);
  EXPECT_EQ(reach.targetCells, 0);
  for (const std::vector<bool>& column : reach.seen) EXPECT_EQ(std::count(column.begin(), column.end(), true), 0);
}

TEST(CheckRoom, EnoughReachableCellsForTheLevelsTargets) {
  const Case cases[] = {
      {"open field", 20, 20, {start}, {}},
      {"small",
       3,
       3,
       {{1, 1, -1}},
       {{"p.lvl: only 9 reachable cells where targets may appear; 32 targets need at least 126"}}},
      // Named as the first game level, the file is held to its 15 targets.
      {"small first level",
       5,
       5,
       {{1, 1, -1}},
       {{"intro.lvl: only 25 reachable cells where targets may appear; 15 targets need at least 61"}},
       "intro.lvl"},
      {"first level", 8, 8, {{1, 1, -1}}, {}, "intro.lvl"},
      {"just enough", 14, 9, {{1, 1, -1}}, {}},
      // Kind 2 is floor without targets: it is reached but does not count.
      {"one cell short",
       14,
       9,
       {{1, 1, -1}, {0, 0, 2}},
       {{"p.lvl: only 125 reachable cells where targets may appear; 32 targets need at least 126"}}},
  };
  expectWarnings(cases, [](const Case& c, const Level& level, Findings& warnings) {
    checkRoom(c.path, reachFromStart(level.field), warnings);
  });
}
// Past a screenful of one kind the rest stand as one count, which is about no single cell.
TEST(Findings, TheCountOfTheRestHasNoCell) {
  std::vector<Record> records{start};
  for (int64_t b = 0; b < 25; ++b) records.push_back({700, b, 1});
  const Level level = levelOf(20, 20, records);
  Findings warnings;
  checkRecords("p.lvl", level.data, level.field, warnings);
  const std::vector<Wanted> listed = reported(warnings);
  ASSERT_EQ(listed.size(), shownPerKind + 1);
  EXPECT_EQ(listed[19],
            (Wanted{"p.lvl:63: record (700, 19) lies outside the 501 x 501 grid and is ignored", LevelCell{700, 19}}));
  EXPECT_EQ(listed.back(), (Wanted{"p.lvl: ... and 5 more"}));
}
}  // namespace
