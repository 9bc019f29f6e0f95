#include "levelchecks.h"

#include <cerrno>
#include <cstring>
#include <queue>

#include "datafile.h"

// Marks a template for the editor's translations; the checker itself links no Qt.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(context, text) text
#endif

std::string Finding::text() const {
  std::string out;
  for (const char* p = pattern; *p; ++p) {
    if (p[0] == '%' && p[1] >= '1' && p[1] <= '9' && static_cast<std::size_t>(p[1] - '1') < args.size()) {
      out += args[static_cast<std::size_t>(p[1] - '1')];
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

const char* const noStartFinding =
    QT_TRANSLATE_NOOP("LevelChecks", "%1: no start cell; the snake starts inside the corner wall");
const char* const moreFinding = QT_TRANSLATE_NOOP("LevelChecks", "%1: ... and %2 more");

void Findings::add(Finding finding) {
  for (Kind& kind : kinds_) {
    // By text, not address: one template written twice is still one kind.
    if (std::strcmp(kind.shown.front().pattern, finding.pattern) != 0) continue;
    if (kind.shown.size() < shownPerKind)
      kind.shown.push_back(std::move(finding));
    else
      ++kind.more;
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
std::string cellName(int32_t x, int32_t y) {
  return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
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
      result.errors.add({QT_TRANSLATE_NOOP("LevelChecks", "%1:%2: \"%3\" is not a number (the game stops with error 106)"),
                         {path, std::to_string(read.error.line), read.error.found}});
      return false;
    case LevelFault::noSize:
      // The game refuses such a file outright; no finding on the field would say so.
      // The game's own words (noLevelText), spelt out so the editor can translate them.
      result.errors.add({QT_TRANSLATE_NOOP("LevelChecks", "%1:%2: holds no level: the text ends before the width "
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
// The level's target count, when the file is one of the game's five.
int32_t targetsFor(const std::string& path) {
  std::string base = path.substr(path.find_last_of('/') + 1);
  for (int n = 1; n <= 5; ++n) {
    if (base == std::string(levelFileNames[n]) + ".lvl") return levelTargets[n];
  }
  return levelTargets[5];
}

}  // namespace

CheckResult checkLevelFile(const std::string& path) {
  CheckResult result;
  LevelData level;
  LevelLayout field;
  if (!loadLevelForCheck(path, level, field, result)) return result;

  bool hasStart = false;
  for (const LevelRecord& r : level.records) {
    int32_t c = 0, row = 0;
    const std::vector<std::string> where{path, std::to_string(r.line), std::to_string(r.a), std::to_string(r.b)};
    if (!recordCell(r, c, row)) {
      result.warnings.add(
          {QT_TRANSLATE_NOOP("LevelChecks", "%1:%2: record (%3, %4) lies outside the 501 x 501 grid and is ignored"), where});
      continue;
    }
    if (c > field.maxX || row > field.maxY)
      result.warnings.add(
          {QT_TRANSLATE_NOOP("LevelChecks", "%1:%2: record (%3, %4) lies outside the level and has no effect on the field"),
           where});
    // The game takes a start beyond the level too: the snake starts in the wall out there.
    if (r.kind == -1) hasStart = true;
  }
  int32_t sx = static_cast<int32_t>(field.start.x), sy = static_cast<int32_t>(field.start.y);
  if (!hasStart)
    result.warnings.add({noStartFinding, {path}});
  else if (!field.isPassable(sx, sy))
    result.warnings.add({QT_TRANSLATE_NOOP("LevelChecks", "%1: start cell %2 is not free"), {path, cellName(sx, sy)}});
  else if (!field.isPassable(sx, sy + 1))
    result.warnings.add(
        {QT_TRANSLATE_NOOP("LevelChecks", "%1: the cell above the start %2 is not free; the snake's first move costs a life"),
         {path, cellName(sx, sy + 1)}});

  for (int32_t x = 0; x <= field.maxX; ++x) {
    for (int32_t y = 0; y <= field.maxY; ++y) {
      bool border = x == 0 || y == 0 || x == field.maxX || y == field.maxY;
      if (border && field.isPassable(x, y)) {
        result.warnings.add({QT_TRANSLATE_NOOP("LevelChecks", "%1: border opened at %2"), {path, cellName(x, y)}});
        x = field.maxX + 1;  // one report is enough
        break;
      }
    }
  }

  // Flood fill from the start over passable cells.
  std::vector<std::vector<bool>> seen(field.maxX + 1, std::vector<bool>(field.maxY + 1, false));
  int32_t reachableTargetCells = 0;
  if (field.isPassable(sx, sy)) {
    std::queue<std::pair<int32_t, int32_t>> open;
    open.push({sx, sy});
    seen[sx][sy] = true;
    while (!open.empty()) {
      auto [x, y] = open.front();
      open.pop();
      if (field.kindAt(x, y) == 0) ++reachableTargetCells;
      const int32_t dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
      for (int i = 0; i < 4; ++i) {
        int32_t nx = x + dx[i], ny = y + dy[i];
        if (nx < 0 || ny < 0 || nx > field.maxX || ny > field.maxY || seen[nx][ny] || !field.isPassable(nx, ny)) continue;
        seen[nx][ny] = true;
        open.push({nx, ny});
      }
    }
    int32_t unreachable = 0;
    std::string first;
    for (int32_t x = 0; x <= field.maxX; ++x)
      for (int32_t y = 0; y <= field.maxY; ++y)
        if (field.isPassable(x, y) && !seen[x][y]) {
          if (unreachable++ == 0) first = cellName(x, y);
        }
    if (unreachable > 0)
      result.warnings.add(
          {QT_TRANSLATE_NOOP("LevelChecks", "%1: %2 free cells cannot be reached from the start, the first at %3"),
           {path, std::to_string(unreachable), first}});
    int32_t targets = targetsFor(path);
    if (reachableTargetCells < roomNeeded(targets))
      result.warnings.add(
          {QT_TRANSLATE_NOOP("LevelChecks", "%1: only %2 reachable cells where targets may appear; %3 targets need at least %4"),
           {path, std::to_string(reachableTargetCells), std::to_string(targets), std::to_string(roomNeeded(targets))}});
  }
  return result;
}

