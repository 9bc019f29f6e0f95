#pragma once
// The level checks: loads a level file as the game does and tells what would go wrong in play. Shared by
// vorlix-levelcheck and the map editor's level export.

#include <string>
#include <vector>

#include "levelfile.h"

// One finding: an English template with %1, %2... for its arguments (%1 is always the level file's path).
// The checker prints it filled in; the editor translates the template first, so it shows in its language.
struct Finding {
  const char* pattern;
  std::vector<std::string> args;
  // The template with its arguments put in.
  std::string text() const;
};

// The finding of a level without a start record.
extern const char* const noStartFinding;

struct CheckResult {
  std::vector<Finding> errors;
  std::vector<Finding> warnings;
};

// Reads and lays out a level file as the game would; false with an error in result where the game would stop.
bool loadLevelForCheck(const std::string& path, LevelData& level, LevelLayout& layout, CheckResult& result);

// Every error and warning of one level file; each message starts with the path.
CheckResult checkLevelFile(const std::string& path);
