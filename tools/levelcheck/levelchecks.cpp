/*
 * Parses a level file, lays it out on the playing field and collects errors and warnings about the
 * result. Loading comes first and fills the shared field state; the later checks query it through
 * isCellPassable, cellKindAt and the field limits, not through the parsed level. If loading fails,
 * its error is returned alone. Otherwise the records, the start, the border and the cells
 * reachable from the start are examined in turn, each adding warnings to one result.
 */
#include "levelchecks.h"

#include <fstream>
#include <queue>
#include <sstream>

#include "global.h"

namespace {
// The result reflects the state of file, not of contents, so an empty file succeeds with empty
// text although inserting nothing marks contents as failed.
bool readFile(const std::string& path, std::string& text) {
  if (!fileExists(path)) return false;
  std::ifstream file(path, std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  text = contents.str();
  return static_cast<bool>(file);
}

std::string cellName(int32_t x, int32_t y) {
  return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// The snake needs room for its final length several times over to keep out of its own way.
int32_t roomNeeded(int32_t targets) {
  // With 10 targets the length is 22 * 0.48 = 10.56, and four times that, cut to a whole number,
  // asks for 42 cells.
  double finalLength = (2 + 2.0 * targets) * 0.48;
  return static_cast<int32_t>(4 * finalLength);
}

}  // namespace

bool loadLevelForCheck(const std::string& path, LevelData& level, RStartPosition& start, CheckResult& result) {
  std::string text;
  if (!readFile(path, text)) {
    result.errors.push_back(path + ": cannot be opened for reading");
    return false;
  }
  LevelError error;
  if (!parseLevel(text, level, error)) {
    result.errors.push_back(path + ":" + std::to_string(error.line) + ": \"" + error.found +
                            "\" is not a number (the game stops with error 106)");
    return false;
  }
  start = applyLevel(level);
  return true;
}

namespace {
// The level's target count, when the file is one of the game's five.
int32_t targetsFor(const std::string& path) {
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so a bare file name is kept
  // whole.
  std::string base = path.substr(path.find_last_of('/') + 1);
  for (int n = 1; n <= 5; ++n) {
    std::string name = n == 5 ? "right now!" : levelNames[n];
    if (base == name + ".lvl") return levelTargets[n];
  }
  // A file with another name is measured against the fifth level's target count.
  return levelTargets[5];
}

}  // namespace

CheckResult checkLevelFile(const std::string& path) {
  CheckResult result;
  LevelData level;
  RStartPosition start;
  if (!loadLevelForCheck(path, level, start, result)) return result;

  bool hasStart = false;
  for (const LevelRecord& r : level.records) {
    // Record coordinates are one less than grid coordinates: -1 means column 0. Widening before
    // adding keeps the largest int32_t from overflowing.
    int64_t c = static_cast<int64_t>(r.a) + 1, row = static_cast<int64_t>(r.b) + 1;
    std::string where = path + ":" + std::to_string(r.line) + ": record (" + std::to_string(r.a) + ", " +
                        std::to_string(r.b) + ")";
    if (c < 0 || c >= fieldSize || row < 0 || row >= fieldSize) {
      result.warnings.push_back(where + " lies outside the 501 x 501 grid and is ignored");
      continue;
    }
    if (c > fieldMaxX || row > fieldMaxY)
      result.warnings.push_back(where + " lies outside the level and has no effect on the field");
    // The game takes a start beyond the level too: the snake starts in the wall out there.
    if (r.kind == -1) hasStart = true;
  }
  int32_t sx = static_cast<int32_t>(start.x), sy = static_cast<int32_t>(start.y);
  // Only the first start problem that applies is reported.
  if (!hasStart) result.warnings.push_back(path + ": no start cell; the snake starts inside the corner wall");
  else if (!isCellPassable(sx, sy))
    result.warnings.push_back(path + ": start cell " + cellName(sx, sy) + " is not free");
  else if (!isCellPassable(sx, sy + 1))
    result.warnings.push_back(path + ": the cell above the start " + cellName(sx, sy + 1) +
                              " is not free; the snake's first move costs a life");

  for (int32_t x = 0; x <= fieldMaxX; ++x) {
    for (int32_t y = 0; y <= fieldMaxY; ++y) {
      bool border = x == 0 || y == 0 || x == fieldMaxX || y == fieldMaxY;
      if (border && isCellPassable(x, y)) {
        // The break leaves only the inner loop, so x is pushed past the limit to end the outer
        // one.
        result.warnings.push_back(path + ": border opened at " + cellName(x, y));
        x = fieldMaxX + 1;  // one report is enough
        break;
      }
    }
  }

  // Flood fill from the start over passable cells.
  std::vector<std::vector<bool>> seen(fieldMaxX + 1, std::vector<bool>(fieldMaxY + 1, false));
  int32_t reachableTargetCells = 0;
  // A blocked start has already drawn a warning above; filling from it would only add misleading
  // ones.
  if (isCellPassable(sx, sy)) {
    std::queue<std::pair<int32_t, int32_t>> open;
    open.push({sx, sy});
    // Cells are marked when queued, not when taken out, so none is queued or counted twice.
    seen[sx][sy] = true;
    while (!open.empty()) {
      auto [x, y] = open.front();
      open.pop();
      // Passable cells of other kinds are walked through but not counted.
      if (cellKindAt(x, y) == 0) ++reachableTargetCells;
      const int32_t dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
      for (int i = 0; i < 4; ++i) {
        int32_t nx = x + dx[i], ny = y + dy[i];
        // The range tests must come before seen is indexed.
        if (nx < 0 || ny < 0 || nx > fieldMaxX || ny > fieldMaxY || seen[nx][ny] || !isCellPassable(nx, ny)) continue;
        seen[nx][ny] = true;
        open.push({nx, ny});
      }
    }
    int32_t unreachable = 0;
    std::string first;
    for (int32_t x = 0; x <= fieldMaxX; ++x)
      for (int32_t y = 0; y <= fieldMaxY; ++y)
        if (isCellPassable(x, y) && !seen[x][y]) {
          if (unreachable++ == 0) first = cellName(x, y);
        }
    if (unreachable > 0)
      result.warnings.push_back(path + ": " + std::to_string(unreachable) +
                                " free cells cannot be reached from the start, the first at " + first);
    int32_t targets = targetsFor(path);
    if (reachableTargetCells < roomNeeded(targets))
      result.warnings.push_back(path + ": only " + std::to_string(reachableTargetCells) +
                                " reachable cells where targets may appear; " + std::to_string(targets) +
                                " targets need at least " + std::to_string(roomNeeded(targets)));
  }
  return result;
}

