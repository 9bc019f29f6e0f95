// vorlix-levelcheck: loads level files as the game does and reports what would go wrong in play.
//   vorlix-levelcheck FILE...     errors and warnings per file; exit 0 clean, 1 warnings, 2 errors
//   vorlix-levelcheck --dump FILE the grid after loading: "fieldMaxX fieldMaxY startX startY", then rows
//   vorlix-levelcheck --help | -h this usage, on stdout
//   vorlix-levelcheck --version   the program's name and version, on stdout

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "levelchecks.h"

namespace {
const char* const usage =
    "usage: vorlix-levelcheck FILE...\n"
    "       vorlix-levelcheck --dump FILE\n"
    "       vorlix-levelcheck --help\n"
    "       vorlix-levelcheck --version\n";

int dump(const std::string& path) {
  CheckResult result;
  LevelData level;
  LevelLayout field;
  if (!loadLevelForCheck(path, level, field, result)) {
    for (const Finding& e : result.errors.listed()) std::fprintf(stderr, "error: %s\n", e.text().c_str());
    return 2;
  }
  std::printf("%d %d %g %g\n", field.maxX, field.maxY, field.start.x, field.start.y);
  for (int32_t row = 0; row <= field.maxY; ++row) {
    for (int32_t column = 0; column <= field.maxX; ++column)
      std::printf(column == 0 ? "%d" : " %d", field.cell(column, row));
    std::printf("\n");
  }
  return 0;
}

// The exit status once everything printed has reached stdout: a report lost (a full disk) is an error of
// its own, never a clean check.
int finish(int status) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
  std::fprintf(stderr, "vorlix-levelcheck: the report could not be written: %s\n", std::strerror(errno));
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(usage, stderr);
    return 2;
  }
  // Asked for, the usage or the version is the answer: on stdout, and a success.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(usage, stdout);
      return finish(0);
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("vorlix-levelcheck %s\n", VORLIX_VERSION);
      return finish(0);
    }
  }
  std::string first = argv[1];
  if (first == "--dump") {
    if (argc != 3) {
      std::fprintf(stderr, "usage: vorlix-levelcheck --dump FILE\n");
      return 2;
    }
    return finish(dump(argv[2]));
  }
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    CheckResult result = checkLevelFile(argv[i]);
    for (const Finding& e : result.errors.listed()) std::printf("error: %s\n", e.text().c_str());
    for (const Finding& w : result.warnings.listed()) std::printf("warning: %s\n", w.text().c_str());
    if (result.errors.empty() && result.warnings.empty()) std::printf("ok: %s\n", argv[i]);
    int fileStatus = !result.errors.empty() ? 2 : !result.warnings.empty() ? 1 : 0;
    if (fileStatus > status) status = fileStatus;
  }
  return finish(status);
}
