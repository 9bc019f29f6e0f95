// The level checker as a level designer runs it: the real program on level files in a scratch folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
struct Record {
  int64_t a, b, kind;
};

// Level text as the game's files hold it: one value per line, CR LF.
std::string levelText(int32_t width, int32_t height, const std::vector<Record>& records) {
  std::ostringstream text;
  text << width << "\r\n" << height << "\r\n";
  for (const Record& r : records) text << r.a << "\r\n" << r.b << "\r\n" << r.kind << "\r\n";
  return text.str();
}

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct RunResult {
  int status = -1;  // exit status, or -1 when the program did not exit normally (a crash)
  std::string out, err;
};

// Runs the checker with args, no shell between (level names hold spaces and "!"); its stdout goes to
// stdoutPath when one is given, a device there, and is not read back.
RunResult runChecker(const std::vector<std::string>& args, const fs::path& scratch, const fs::path& stdoutPath = {}) {
  fs::path outPath = stdoutPath.empty() ? scratch / "stdout.txt" : stdoutPath, errPath = scratch / "stderr.txt";
  std::vector<char*> argv;
  std::string program = LEVELCHECK_BINARY;
  argv.push_back(program.data());
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  RunResult result;
  int wstatus = 0;
  if (pid > 0 && waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  if (stdoutPath.empty()) result.out = readAll(outPath);
  result.err = readAll(errPath);
  return result;
}

class LevelCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vorlix-levelcheck-XXXXXX";
    scratch = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(scratch); }

  std::string write(const std::string& name, const std::string& text) {
    fs::path path = scratch / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  fs::path scratch;
};

// Replaces every "{}" in pattern with path.
std::string withPath(std::string pattern, const std::string& path) {
  for (size_t at = pattern.find("{}"); at != std::string::npos; at = pattern.find("{}", at + path.size()))
    pattern.replace(at, 2, path);
  return pattern;
}

// One file, its exit status and lines the report must hold ("{}" stands for the file's path).
struct FileCase {
  const char* name;
  const char* fileName;  // nullptr: the file is not there
  std::string text;
  int status;
  std::vector<std::string> lines;
};

// A 20 x 20 level, start in the lower part, nothing in the way: the clean base of most cases.
std::vector<Record> withStart(std::vector<Record> more) {
  more.insert(more.begin(), Record{5, 5, -1});
  return more;
}

const FileCase fileCases[] = {
    {"Clean", "clean.lvl", levelText(20, 20, withStart({})), 0, {"ok: {}"}},
    {"NotANumberOnLine3",
     "bad.lvl",
     "20\r\n20\r\n12abc\r\n5\r\n-1\r\n",
     2,
     {"error: {}:3: \"12abc\" is not a number (the game stops with error 106)"}},
    {"NotANumberInHeader",
     "badheader.lvl",
     "20\r\nwide\r\n",
     2,
     {"error: {}:2: \"wide\" is not a number (the game stops with error 106)"}},
    {"Missing", nullptr, "", 2, {"error: {}: cannot be opened for reading"}},
    {"NoStart",
     "nostart.lvl",
     levelText(20, 20, {}),
     1,
     {"warning: {}: no start cell; the snake starts inside the corner wall"}},
    // The game stops on a file without its width and height, so the checker does too.
    {"Empty",
     "empty.lvl",
     "",
     2,
     {"error: {}:1: holds no level: the text ends before the width and height (the game stops with error 100)"}},
    {"OnlyAWidth",
     "width.lvl",
     "20\r\n",
     2,
     {"error: {}:2: holds no level: the text ends before the width and height (the game stops with error 100)"}},
    // Cells are named as the file names them: (column, row), 0 the top-left interior cell.
    {"StartWalledOver",
     "startwall.lvl",
     levelText(20, 20, withStart({{5, 5, 1}})),
     1,
     {"warning: {}: start cell (5, 5) is not free"}},
    {"StartUnderWall",
     "startunder.lvl",
     levelText(20, 20, withStart({{5, 4, 1}})),
     1,
     {"warning: {}: the cell above the start (5, 4) is not free; the snake's first move costs a life"}},
    {"BorderOpened",
     "border.lvl",
     levelText(20, 20, withStart({{-1, 7, 0}})),
     1,
     {"warning: {}: border opened at (-1, 7)"}},
    // Each opening is a finding of its own, from the top row down.
    {"ThreeOpenings",
     "openings.lvl",
     levelText(20, 20, withStart({{-1, 7, 0}, {20, 3, 2}, {6, 20, 0}})),
     1,
     {"warning: {}: border opened at (20, 3)", "warning: {}: border opened at (-1, 7)",
      "warning: {}: border opened at (6, 20)"}},
    {"WalledPocket",
     "pocket.lvl",
     levelText(20, 20, withStart({{14, 14, 1}, {16, 14, 1}, {15, 13, 1}, {15, 15, 1}})),
     1,
     {"warning: {}: 1 free cells cannot be reached from the start, the first at (15, 14)"}},
    {"TooSmallForTargets",
     "small.lvl",
     levelText(3, 3, {{1, 1, -1}}),
     1,
     {"warning: {}: only 9 reachable cells where targets may appear; 32 targets need at least 126"}},
    // Named as a game level, the file is held to that level's target count (15 for the first).
    {"TooSmallForItsLevel",
     "intro.lvl",
     levelText(5, 5, {{1, 1, -1}}),
     1,
     {"warning: {}: only 25 reachable cells where targets may appear; 15 targets need at least 61"}},
    {"OutsideTheGrid",
     "outside.lvl",
     levelText(20, 20, withStart({{600, 3, 1}, {-5, 2, 1}, {2147483647, -2147483648LL, -1}})),
     1,
     {"warning: {}:6: record (600, 3) lies outside the 501 x 501 grid and is ignored",
      "warning: {}:9: record (-5, 2) lies outside the 501 x 501 grid and is ignored",
      "warning: {}:12: record (2147483647, -2147483648) lies outside the 501 x 501 grid and is ignored"}},
    {"OutsideTheLevel",
     "beyond.lvl",
     levelText(20, 20, withStart({{30, 3, 1}})),
     1,
     {"warning: {}:6: record (30, 3) lies outside the level and has no effect on the field"}},
    // The game starts the snake there all the same, in the wall beyond the level.
    {"StartBeyondTheLevel",
     "startbeyond.lvl",
     levelText(20, 20, {{30, 3, -1}}),
     1,
     {"warning: {}:3: record (30, 3) lies outside the level and has no effect on the field",
      "warning: {}: start cell (30, 3) is not free"}},
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class LevelCheckFile : public LevelCheck, public ::testing::WithParamInterface<FileCase> {};

TEST_P(LevelCheckFile, StatusAndReport) {
  const FileCase& c = GetParam();
  std::string path = c.fileName ? write(c.fileName, c.text) : (scratch / "missing.lvl").string();
  RunResult run = runChecker({path}, scratch);
  EXPECT_EQ(run.status, c.status) << run.out << run.err;
  for (const std::string& line : c.lines)
    EXPECT_NE(run.out.find(withPath(line, path) + "\n"), std::string::npos)
        << "wanted: " << withPath(line, path) << "\ngot:\n"
        << run.out;
  // Nothing reported beyond what the case names, and no "ok" for a file with findings.
  size_t findings = 0;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("warning: ", 0) == 0 || line.rfind("error: ", 0) == 0) ++findings;
    if (c.status != 0) {
      EXPECT_NE(line.rfind("ok: ", 0), 0u) << run.out;
    }
  }
  EXPECT_EQ(findings, c.status == 0 ? 0 : c.lines.size()) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Files, LevelCheckFile, ::testing::ValuesIn(fileCases),
                         [](const ::testing::TestParamInfo<FileCase>& info) { return info.param.name; });

TEST_F(LevelCheck, SeveralFilesExitWithTheWorstStatus) {
  std::string clean = write("clean.lvl", levelText(20, 20, withStart({})));
  std::string warned = write("nostart.lvl", levelText(20, 20, {}));
  std::string broken = write("bad.lvl", "20\r\n20\r\nx\r\n");
  struct Case {
    std::vector<std::string> files;
    int status;
  };
  const Case cases[] = {
      {{clean, clean}, 0},          {{clean, warned}, 1}, {{warned, clean}, 1},
      {{clean, broken, warned}, 2}, {{broken, clean}, 2},
  };
  for (const Case& c : cases) {
    RunResult run = runChecker(c.files, scratch);
    EXPECT_EQ(run.status, c.status) << run.out;
    // Every file is reported, a clean one as clean whatever came before it.
    for (const std::string& f : c.files) {
      std::string mark = f == clean ? "ok: " + f + "\n" : (f == warned ? "warning: " : "error: ") + f + ":";
      EXPECT_NE(run.out.find(mark), std::string::npos) << mark << "\n" << run.out;
    }
  }
}

TEST_F(LevelCheck, DumpPrintsTheGrid) {
  std::string path = write("tiny.lvl", levelText(3, 2, {{0, 0, -1}, {2, 1, 1}}));
  RunResult run = runChecker({"--dump", path}, scratch);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "4 3 1 2\n"
            "1 1 1 1 1\n"
            "1 0 0 0 1\n"
            "1 0 0 1 1\n"
            "1 1 1 1 1\n");
}

TEST_F(LevelCheck, DumpShowsOtherKindsAsWritten) {
  // Kinds beyond wall and floor are kept as written; with no start record the start stays at (0, 0).
  std::string path = write("kinds.lvl", levelText(2, 1, {{0, 0, 2}, {1, 0, -2}}));
  RunResult run = runChecker({"--dump", path}, scratch);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "3 2 0 0\n1 1 1 1\n1 2 -2 1\n1 1 1 1\n");
}

TEST_F(LevelCheck, DumpAndUsageErrors) {
  std::string bad = write("bad.lvl", "3\r\n2\r\n0\r\n0x\r\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string inErr;
  };
  const Case cases[] = {
      {"dump of a bad value", {"--dump", bad}, bad + ":4: \"0x\""},
      {"dump of a missing file", {"--dump", (scratch / "none.lvl").string()}, "cannot be opened"},
      {"dump without a file", {"--dump"}, "usage"},
      {"dump of two files", {"--dump", bad, bad}, "usage"},
      {"no arguments", {}, "usage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult run = runChecker(c.args, scratch);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.inErr), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(LevelCheck, HelpPrintsTheUsageAndSucceeds) {
  const std::string clean = write("clean.lvl", levelText(20, 20, withStart({})));
  const std::vector<std::string> cases[] = {
      {"--help"},
      {"-h"},
      // Asked for anywhere, it is the whole answer: no file is checked.
      {clean, "--help"},
      {"--dump", "-h"},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args.back());
    RunResult run = runChecker(args, scratch);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "usage: vorlix-levelcheck FILE...\n"
              "       vorlix-levelcheck --dump FILE\n"
              "       vorlix-levelcheck --help\n"
              "       vorlix-levelcheck --version\n");
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(LevelCheck, VersionPrintsTheProjectsVersionAndSucceeds) {
  const std::string bad = write("bad.lvl", "20\r\nx\r\n");
  const std::vector<std::string> cases[] = {
      {"--version"},
      // Asked for anywhere, it is the whole answer: no file is checked.
      {bad, "--version"},
      {"--dump", "--version"},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args.front());
    RunResult run = runChecker(args, scratch);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string("vorlix-levelcheck ") + PROJECT_VERSION + "\n");
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(LevelCheck, AReportThatCannotBeWrittenIsAnError) {
  std::string clean = write("clean.lvl", levelText(20, 20, withStart({})));
  RunResult run = runChecker({clean}, scratch, "/dev/full");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("could not be written"), std::string::npos) << run.err;
}

// Of each kind of finding a screenful is listed in file order, then how many more there are; kinds keep
// the order they first came in, each with its own count.
TEST_F(LevelCheck, FindingsAreBoundedPerKind) {
  const int shown = 20;  // a screenful
  const struct {
    const char* name;
    int outsideGrid, outsideLevel;  // records of each kind, the two interleaved
  } cases[] = {
      {"a screenful of each", shown, shown},
      {"one more of one kind", shown + 1, 3},
      {"many of both", 500, 1200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Record> records;
    for (int i = 0; i < std::max(c.outsideGrid, c.outsideLevel); ++i) {
      if (i < c.outsideGrid) records.push_back({600, i % 20, 1});
      if (i < c.outsideLevel) records.push_back({30, i % 20, 1});
    }
    const std::string path = write("many.lvl", levelText(20, 20, withStart(records)));
    // Each kind's lines as the file orders them: the start record takes lines 3 to 5.
    std::string grid, level;
    int gridListed = 0, levelListed = 0;
    for (size_t k = 0; k < records.size(); ++k) {
      const Record& r = records[k];
      const std::string where = path + ":" + std::to_string(6 + 3 * k) + ": record (" + std::to_string(r.a) + ", " +
                                std::to_string(r.b) + ")";
      if (r.a == 600 && gridListed++ < shown)
        grid += "warning: " + where + " lies outside the 501 x 501 grid and is ignored\n";
      if (r.a == 30 && levelListed++ < shown)
        level += "warning: " + where + " lies outside the level and has no effect on the field\n";
    }
    if (c.outsideGrid > shown)
      grid += "warning: " + path + ": ... and " + std::to_string(c.outsideGrid - shown) + " more\n";
    if (c.outsideLevel > shown)
      level += "warning: " + path + ": ... and " + std::to_string(c.outsideLevel - shown) + " more\n";
    RunResult run = runChecker({path}, scratch);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, grid + level);
  }
}

TEST_F(LevelCheck, WhatCannotBeReadIsAnErrorWithItsReason) {
  fs::create_directory(scratch / "folder.lvl");
  // Sparse: over the game's 64 MiB limit without writing it; the checker refuses it unread, as the game does.
  std::string huge = write("huge.lvl", "20\r\n20\r\n");
  fs::resize_file(huge, (size_t{64} << 20) + 1);
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {(scratch / "folder.lvl").string(), "Is a directory"},
      {huge, "larger than 64 MiB"},
  };
  for (const auto& c : cases) {
    RunResult run = runChecker({c.path}, scratch);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "error: " + c.path + ": cannot be opened for reading: " + c.reason + "\n");
  }
}

TEST_F(LevelCheck, ShippedLevelsAreClean) {
  std::vector<std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(VORLIX_SOURCE_DIR) / "data/levels"))
    if (entry.path().extension() == ".lvl") files.push_back(entry.path().string());
  ASSERT_FALSE(files.empty());
  RunResult run = runChecker(files, scratch);
  EXPECT_EQ(run.status, 0) << run.out;
  for (const std::string& f : files) EXPECT_NE(run.out.find("ok: " + f + "\n"), std::string::npos) << run.out;
}
}  // namespace
