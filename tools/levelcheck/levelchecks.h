#pragma once
// The level checks: loads a level file as the game does and tells what would go wrong in play. Shared by
// vorlix-levelcheck and the map editor's level export.

#include <string>
#include <vector>

#include "levelfile.h"

struct CheckResult {
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
};

// Reads and lays out a level file as the game would; false with an error in result where the game would stop.
bool loadLevelForCheck(const std::string& path, LevelData& level, LevelLayout& layout, CheckResult& result);

// Every error and warning of one level file; each message starts with the path.
CheckResult checkLevelFile(const std::string& path);
