// Each level check on its own, on levels read from text as the game reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "levelchecks.h"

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

std::vector<std::string> texts(const Findings& findings) {
  std::vector<std::string> out;
  for (const Finding& f : findings.listed()) out.push_back(f.text());
  return out;
}

using Texts = std::vector<std::string>;

const Record start{5, 5, -1};

struct Case {
  const char* name;
  int32_t width, height;
  std::vector<Record> records;
  Texts wanted;
  std::string path = "p.lvl";
};

// One check on a case's level, adding its warnings.
using Check = void (*)(const Case& c, const Level& level, Findings& warnings);

void expectWarnings(std::span<const Case> cases, Check check) {
  for (const Case& c : cases) {
    const Level level = levelOf(c.width, c.height, c.records);
    Findings warnings;
    check(c, level, warnings);
    EXPECT_EQ(texts(warnings), c.wanted) << c.name;
  }
}

TEST(CheckRecords, RecordsOutsideTheGridOrTheLevel) {
  const Case cases[] = {
      {"inside", 20, 20, {start, {0, 0, 1}, {19, 19, 2}}, {}},
      // The border is part of the grid the level lays out: a record there changes the field.
      {"on the border", 20, 20, {{-1, 7, 0}, {20, 3, 0}}, {}},
      {"beyond the grid", 20, 20, {start, {600, 3, 1}, {-5, 2, 1}},
       {"p.lvl:6: record (600, 3) lies outside the 501 x 501 grid and is ignored",
        "p.lvl:9: record (-5, 2) lies outside the 501 x 501 grid and is ignored"}},
      {"beyond the level", 20, 20, {{30, 3, 1}}, {"p.lvl:3: record (30, 3) lies outside the level and has no effect on the field"}},
  };
  expectWarnings(cases, [](const Case& c, const Level& level, Findings& warnings) { checkRecords(c.path, level.data, level.field, warnings); });
}

TEST(CheckStart, TheStartAndTheCellAboveAreFree) {
  const Case cases[] = {
      {"free", 20, 20, {start}, {}},
      {"none", 20, 20, {{5, 5, 1}}, {"p.lvl: no start cell; the snake starts inside the corner wall"}},
      // The game ignores a start beyond the grid as it does any record there.
      {"only beyond the grid", 20, 20, {{600, 5, -1}}, {"p.lvl: no start cell; the snake starts inside the corner wall"}},
      {"walled over", 20, 20, {start, {5, 5, 1}}, {"p.lvl: start cell (6, 15) is not free"}},
      {"beyond the level", 20, 20, {{30, 3, -1}}, {"p.lvl: start cell (31, 17) is not free"}},
      {"under a wall", 20, 20, {start, {5, 4, 1}},
       {"p.lvl: the cell above the start (6, 16) is not free; the snake's first move costs a life"}},
      // The last start counts.
      {"two, the last walled", 20, 20, {{2, 2, -1}, start, {5, 5, 1}}, {"p.lvl: start cell (6, 15) is not free"}},
  };
  expectWarnings(cases, [](const Case& c, const Level& level, Findings& warnings) { checkStart(c.path, level.data, level.field, warnings); });
}

TEST(CheckBorder, TheFirstOpeningOnly) {
  const Case cases[] = {
      {"closed", 20, 20, {start}, {}},
      {"opened on the left", 20, 20, {start, {-1, 7, 0}}, {"p.lvl: border opened at (0, 13)"}},
      {"opened twice", 20, 20, {start, {20, 3, 0}, {-1, 7, 0}}, {"p.lvl: border opened at (0, 13)"}},
      {"a wall put on the border", 20, 20, {start, {-1, 7, 1}}, {}},
  };
  expectWarnings(cases, [](const Case& c, const Level& level, Findings& warnings) { checkBorder(c.path, level.field, warnings); });
}

TEST(CheckReach, FreeCellsTheSnakeCannotReach) {
  const Case cases[] = {
      {"open field", 20, 20, {start}, {}},
      {"a walled pocket", 20, 20, {start, {14, 14, 1}, {16, 14, 1}, {15, 13, 1}, {15, 15, 1}},
       {"p.lvl: 1 free cells cannot be reached from the start, the first at (16, 6)"}},
      {"a wall across the field", 3, 3, {{0, 0, -1}, {0, 1, 1}, {1, 1, 1}, {2, 1, 1}},
       {"p.lvl: 3 free cells cannot be reached from the start, the first at (1, 1)"}},
  };
  expectWarnings(cases, [](const Case& c, const Level& level, Findings& warnings) { checkReach(c.path, level.field, reachFromStart(level.field), warnings); });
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
      {"small", 3, 3, {{1, 1, -1}}, {"p.lvl: only 9 reachable cells where targets may appear; 32 targets need at least 126"}},
      // Named as the first game level, the file is held to its 15 targets.
      {"small first level", 5, 5, {{1, 1, -1}},
       {"intro.lvl: only 25 reachable cells where targets may appear; 15 targets need at least 61"}, "intro.lvl"},
      {"first level", 8, 8, {{1, 1, -1}}, {}, "intro.lvl"},
      {"just enough", 14, 9, {{1, 1, -1}}, {}},
      // Kind 2 is floor without targets: it is reached but does not count.
      {"one cell short", 14, 9, {{1, 1, -1}, {0, 0, 2}},
       {"p.lvl: only 125 reachable cells where targets may appear; 32 targets need at least 126"}},
  };
  expectWarnings(cases, [](const Case& c, const Level& level, Findings& warnings) { checkRoom(c.path, reachFromStart(level.field), warnings); });
}
}  // namespace
