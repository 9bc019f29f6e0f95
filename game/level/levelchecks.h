#pragma once
// The level checks: loads a level file as the game does and tells what would go wrong in play. Shared by
// vorlix-levelcheck and the map editor's level export.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "levelfile.h"

// `pattern` with each %1..%9 replaced by that argument, in one pass: a % sign in an argument stays as it
// is, and so does a %N with no argument.
std::string filledIn(std::string_view pattern, const std::vector<std::string>& args);

// A cell as the level file names it: 0 is the top-left interior cell, the border is column -1 or W, row -1 or H.
struct LevelCell {
  int32_t column = 0, row = 0;
  friend bool operator==(const LevelCell&, const LevelCell&) = default;
};

// One finding: an English template with %1, %2... for its arguments (%1 is always the level file's path).
// The checker prints it filled in; the editor translates the template first, so it shows in its language.
struct Finding {
  const char* pattern;
  std::vector<std::string> args;
  // The cell it is about, in the file's own coordinates, so the editor can mark it; none for a finding about
  // the whole file or one that stands for several ("... and N more").
  std::optional<LevelCell> cell = std::nullopt;
  // The template with its arguments put in.
  std::string text() const;
};

// The finding of a level without a start record.
extern const char* const noStartFinding;
// What stands for the findings of a kind beyond the first shownPerKind: "%1: ... and %2 more".
extern const char* const moreFinding;

// Findings of one kind (one template) listed before the rest are only counted: a screenful.
constexpr std::size_t shownPerKind = 20;

// The findings of one severity. Of each kind only the first shownPerKind are kept and the rest counted,
// so a level of millions of faulty records costs neither memory nor a flood of lines.
class Findings {
 public:
  void add(Finding finding);
  bool empty() const { return kinds_.empty(); }
  // The kept findings grouped by kind, the kinds in the order they first came, each followed by a
  // moreFinding when some of its kind were only counted.
  std::vector<Finding> listed() const;

 private:
  struct Kind {
    std::vector<Finding> shown;
    int64_t more = 0;
  };
  std::vector<Kind> kinds_;
};

struct CheckResult {
  Findings errors;
  Findings warnings;
};

// Reads and lays out a level file as the game would; false with an error in result where the game would stop.
bool loadLevelForCheck(const std::string& path, LevelData& level, LevelLayout& layout, CheckResult& result);

// The checks of a level loaded as the game would, each adding its warnings, whose messages start with
// `path` and name cells in the file's (column, row). Records outside the grid or the level:
void checkRecords(const std::string& path, const LevelData& level, const LevelLayout& field, Findings& warnings);
// No start, a start in a wall, or a wall above the start (the snake's first move):
void checkStart(const std::string& path, const LevelData& level, const LevelLayout& field, Findings& warnings);
// Every free cell on the level's border, an opening where the snake leaves the field (and loses a life
// a cell later), in reading order (rows from the top):
void checkBorder(const std::string& path, const LevelLayout& field, Findings& warnings);

// The cells the snake can reach from its start ([column][row]; none when the start is not free), and how
// many of them are floor where targets may appear.
struct Reach {
  std::vector<std::vector<bool>> seen;
  int32_t targetCells = 0;
};
Reach reachFromStart(const LevelLayout& field);
// Free cells the snake cannot reach, the first in reading order named:
void checkReach(const std::string& path, const LevelLayout& field, const Reach& reach, Findings& warnings);
// Too few reachable target cells for the level's targets (a game level's own count, by its file name):
void checkRoom(const std::string& path, const Reach& reach, Findings& warnings);

// Every error and warning of one level file; each message starts with the path.
CheckResult checkLevelFile(const std::string& path);
