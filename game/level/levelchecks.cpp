#include "levelchecks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <queue>

#include "datafile.h"

// Marks a template for the editor's translations; the checker itself links no Qt.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(context, text) text
#endif

std::string filledIn(std::string_view pattern, const std::vector<std::string>& args) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const std::size_t n = i + 1 < pattern.size() && pattern[i] == '%' && pattern[i + 1] >= '1' && pattern[i + 1] <= '9'
                              ? static_cast<std::size_t>(pattern[i + 1] - '0')
                              : 0;
    if (n >= 1 && n <= args.size()) {
      out += args[n - 1];
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

std::string Finding::text() const { return filledIn(pattern, args); }

const char* const noStartFinding =
    QT_TRANSLATE_NOOP("LevelChecks", "%1: no start cell; the snake starts inside the corner wall");
const char* const moreFinding = QT_TRANSLATE_NOOP("LevelChecks", "%1: ... and %2 more");

void Findings::add(Finding finding) {
  for (Kind& kind : kinds_) {
    // By text, not address: one template written twice is still one kind.
    if (std::strcmp(kind.shown.front().pattern, finding.pattern) != 0) continue;
    if (kind.shown.size() < shownPerKind) kind.shown.push_back(std::move(finding));
    else ++kind.more;
    return;
  }
  kinds_.push_back({{std::move(finding)}, 0});
}

std::vector<Finding> Findings::listed() const {
  std::vector<Finding> out;
  for (const Kind& kind : kinds_) {
    out.insert(out.end(), kind.shown.begin(), kind.shown.end());
    if (kind.more == 0) continue;
    const std::vector<std::string>& first = kind.shown.front().args;
    out.push_back({moreFinding, {first.empty() ? std::string() : first.front(), std::to_string(kind.more)}});
  }
  return out;
}

namespace {
// Grid cell [column][row] as the file names it: the grid has the border at column and row 0.
LevelCell gridToFile(int32_t column, int32_t row) { return {column - 1, row - 1}; }

// World cell (x, y), y upwards, as the file names it.
LevelCell fileCell(const LevelLayout& field, int32_t x, int32_t y) { return gridToFile(x, field.maxY - y); }

std::string cellName(LevelCell cell) {
  return "(" + std::to_string(cell.column) + ", " + std::to_string(cell.row) + ")";
}

// The snake needs room for its final length several times over to keep out of its own way.
int32_t roomNeeded(int32_t targets) {
  double finalLength = (2 + 2.0 * targets) * 0.48;
  return static_cast<int32_t>(4 * finalLength);
}

}  // namespace

bool loadLevelForCheck(const std::string& path, LevelData& level, LevelLayout& layout, CheckResult& result) {
  LevelFileRead read = readLevelFile(path);
  switch (read.fault) {
    case LevelFault::unreadable:
      // A missing file needs no reason; a folder, a pipe or a file over the game's limit does.
      if (read.fileFailure == ENOENT)
        result.errors.add({QT_TRANSLATE_NOOP("LevelChecks", "%1: cannot be opened for reading"), {path}});
      else
        result.errors.add({QT_TRANSLATE_NOOP("LevelChecks", "%1: cannot be opened for reading: %2"),
                           {path, fileFailureText(read.fileFailure)}});
      return false;
    case LevelFault::notANumber:
      result.errors.add(
          {QT_TRANSLATE_NOOP("LevelChecks", "%1:%2: \"%3\" is not a number (the game stops with error 106)"),
           {path, std::to_string(read.error.line), read.error.found}});
      return false;
    case LevelFault::noSize:
      // The game refuses such a file outright; no finding on the field would say so.
      // The game's own words (noLevelText), spelt out so the editor can translate them.
      result.errors.add({QT_TRANSLATE_NOOP("LevelChecks",
                                           "%1:%2: holds no level: the text ends before the width "
                                           "and height (the game stops with error 100)"),
                         {path, std::to_string(read.level.endLine)}});
      return false;
    case LevelFault::none: break;
  }
  level = std::move(read.level);
  layout = layOutLevel(level);
  return true;
}

namespace {
// The level's target count when the file is one of the game's five, else the most any level needs.
int32_t targetsFor(const std::string& path) {
  const int32_t level = gameLevelOfFile(path);
  return levelTargets[level != 0 ? level : 5];
}

}  // namespace

void checkRecords(const std::string& path, const LevelData& level, const LevelLayout& field, Findings& warnings) {
  for (const LevelRecord& r : level.records) {
    int32_t c = 0, row = 0;
    const std::vector<std::string> where{path, std::to_string(r.line), std::to_string(r.a), std::to_string(r.b)};
    const LevelCell cell{r.a, r.b};
    if (!recordCell(r, c, row))
      warnings.add(
          {QT_TRANSLATE_NOOP("LevelChecks", "%1:%2: record (%3, %4) lies outside the 501 x 501 grid and is ignored"),
           where, cell});
    else if (c > field.maxX || row > field.maxY)
      warnings.add({QT_TRANSLATE_NOOP("LevelChecks",
                                      "%1:%2: record (%3, %4) lies outside the level and has no effect on the field"),
                    where, cell});
  }
}

void checkStart(const std::string& path, const LevelData& level, const LevelLayout& field, Findings& warnings) {
  // The game takes a start beyond the level too (the snake starts in the wall out there), but none
  // beyond the grid.
  const bool hasStart = std::any_of(level.records.begin(), level.records.end(), [](const LevelRecord& r) {
    int32_t c = 0, row = 0;
    return r.kind == -1 && recordCell(r, c, row);
  });
  const int32_t sx = static_cast<int32_t>(field.start.x), sy = static_cast<int32_t>(field.start.y);
  const LevelCell startCell = fileCell(field, sx, sy), above = fileCell(field, sx, sy + 1);
  if (!hasStart) warnings.add({noStartFinding, {path}});
  else if (!field.isPassable(sx, sy))
    warnings.add(
        {QT_TRANSLATE_NOOP("LevelChecks", "%1: start cell %2 is not free"), {path, cellName(startCell)}, startCell});
  else if (!field.isPassable(sx, sy + 1))
    warnings.add({QT_TRANSLATE_NOOP("LevelChecks",
                                    "%1: the cell above the start %2 is not free; the snake's first move costs a life"),
                  {path, cellName(above)},
                  above});
}

void checkBorder(const std::string& path, const LevelLayout& field, Findings& warnings) {
  for (int32_t row = 0; row <= field.maxY; ++row) {
    for (int32_t column = 0; column <= field.maxX; ++column) {
      const bool border = column == 0 || row == 0 || column == field.maxX || row == field.maxY;
      if (!border || !isFloorKind(field.cell(column, row))) continue;
      // Each opening on its own, so the editor marks every one; the findings keep a screenful of them.
      const LevelCell opening = gridToFile(column, row);
      warnings.add({QT_TRANSLATE_NOOP("LevelChecks", "%1: border opened at %2"), {path, cellName(opening)}, opening});
    }
  }
}

Reach reachFromStart(const LevelLayout& field) {
  Reach reach;
  reach.seen.assign(field.maxX + 1, std::vector<bool>(field.maxY + 1, false));
  const int32_t sx = static_cast<int32_t>(field.start.x), sy = static_cast<int32_t>(field.start.y);
  if (!field.isPassable(sx, sy)) return reach;
  // Breadth first over passable cells.
  std::queue<std::pair<int32_t, int32_t>> open;
  open.push({sx, sy});
  reach.seen[sx][sy] = true;
  while (!open.empty()) {
    auto [x, y] = open.front();
    open.pop();
    if (field.kindAt(x, y) == 0) ++reach.targetCells;
    const int32_t dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
    for (int i = 0; i < 4; ++i) {
      int32_t nx = x + dx[i], ny = y + dy[i];
      if (nx < 0 || ny < 0 || nx > field.maxX || ny > field.maxY || reach.seen[nx][ny] || !field.isPassable(nx, ny))
        continue;
      reach.seen[nx][ny] = true;
      open.push({nx, ny});
    }
  }
  return reach;
}

void checkReach(const std::string& path, const LevelLayout& field, const Reach& reach, Findings& warnings) {
  int32_t unreachable = 0;
  LevelCell first;
  for (int32_t row = 0; row <= field.maxY; ++row) {
    for (int32_t column = 0; column <= field.maxX; ++column) {
      const int32_t y = field.maxY - row;
      if (isFloorKind(field.cell(column, row)) && !reach.seen[column][y] && unreachable++ == 0)
        first = gridToFile(column, row);
    }
  }
  if (unreachable > 0)
    warnings.add(
        {QT_TRANSLATE_NOOP("LevelChecks", "%1: %2 free cells cannot be reached from the start, the first at %3"),
         {path, std::to_string(unreachable), cellName(first)},
         first});
}

void checkRoom(const std::string& path, const Reach& reach, Findings& warnings) {
  const int32_t targets = targetsFor(path);
  if (reach.targetCells < roomNeeded(targets))
    warnings.add(
        {QT_TRANSLATE_NOOP("LevelChecks",
                           "%1: only %2 reachable cells where targets may appear; %3 targets need at least %4"),
         {path, std::to_string(reach.targetCells), std::to_string(targets), std::to_string(roomNeeded(targets))}});
}

CheckResult checkLevelFile(const std::string& path) {
  CheckResult result;
  LevelData level;
  LevelLayout field;
  if (!loadLevelForCheck(path, level, field, result)) return result;
  checkRecords(path, level, field, result.warnings);
  checkStart(path, level, field, result.warnings);
  checkBorder(path, field, result.warnings);
  // Without a free start the snake reaches nothing: the start's warning says enough.
  if (field.isPassable(static_cast<int32_t>(field.start.x), static_cast<int32_t>(field.start.y))) {
    const Reach reach = reachFromStart(field);
    checkReach(path, field, reach, result.warnings);
    checkRoom(path, reach, result.warnings);
  }
  return result;
}
