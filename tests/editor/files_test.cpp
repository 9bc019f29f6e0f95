// What the editor does with files that would lose a designer's work or stop the editor: a full disk, a
// command line with its arguments swapped, devices, pipes and files far too long. No display needed;
// the command line is the real program's.
#include "fullfolder.h"
#include "levelmap.h"
#include "levelfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

QByteArray bytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void put(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray mapBytes(const std::vector<MapRecord>& records) {
  const std::vector<uint8_t> bytes = writeMap(records);
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// Records of any kind, written as they are (writeMap leaves unknown kinds out).
QByteArray rawRecords(const std::vector<MapRecord>& records) {
  QByteArray bytes;
  for (const MapRecord& r : records) {
    for (int32_t value : {r.kind, r.cell})
      for (int shift = 0; shift < 32; shift += 8) bytes.append(static_cast<char>(static_cast<uint32_t>(value) >> shift));
  }
  return bytes;
}

struct ProgramRun {
  int code = -1;
  QString out, err;
};

// The program with arguments; a run that does not end in time fails rather than blocks. Any window it
// opened goes to a display of its own that shows nothing.
// With `display` false it has none at all: no X11, no Wayland, no platform named.
ProgramRun runProgram(const QStringList& arguments, const QString& locale = {}, bool display = true) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  if (!display) {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) environment.remove(QString::fromLatin1(name));
  }
  if (!locale.isEmpty()) {
    environment.insert(QStringLiteral("LANG"), locale);
    environment.remove(QStringLiteral("LC_ALL"));
    environment.remove(QStringLiteral("LC_MESSAGES"));
  }
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(PLOTWICK_BINARY), arguments);
  ProgramRun run;
  if (!process.waitForFinished(30000)) {
    process.kill();
    process.waitForFinished();
    run.err = QStringLiteral("did not end within 30 s");
    return run;
  }
  run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
  run.err = QString::fromLocal8Bit(process.readAllStandardError());
  return run;
}

ProgramRun exportCommand(const QString& map, const QString& level) {
  return runProgram({QStringLiteral("--export-level"), map, level});
}

// Runs `body` in a child process ended by an alarm after 20 s: its exit code, 142 for the alarm.
int inChild(const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(20);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Every file of a folder with its bytes, to show that nothing changed.
std::map<QString, QByteArray> folderBytes(const QString& folder) {
  std::map<QString, QByteArray> files;
  for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
    files[entry.fileName()] = entry.isSymLink() ? "-> " + QFile::encodeName(entry.symLinkTarget()) : bytesOf(entry.filePath());
  return files;
}

const std::vector<MapRecord> garden{{kindJumper, cellOf(5, 5)}, {kindBrick, cellOf(1, 1)}};

}  // namespace

TEST(FullDisk, ExportKeepsTheOldLevelAndSaysWhy) {
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  const QString folder = temp.filePath("full");
  ASSERT_TRUE(QDir().mkdir(folder));
  FullFolder full(folder);
  const QString level = full.filePath("level.lvl"), map = temp.filePath("garden.snm");
  const QByteArray old = "20\r\n20\r\n3\r\n3\r\n-1\r\n";
  put(level, old);
  put(map, mapBytes(garden));
  ASSERT_TRUE(full.fill());
  // The export in this process, then the program's.
  const LevelExport result = exportLevel(garden, level);
  EXPECT_FALSE(result.written);
  EXPECT_TRUE(result.error.contains(level)) << result.error.toStdString();
  EXPECT_EQ(bytesOf(level), old);
  const ProgramRun run = exportCommand(map, level);
  EXPECT_EQ(run.code, 2) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(level)) << run.err.toStdString();
  EXPECT_FALSE(run.out.contains("no start cell")) << run.out.toStdString();
  EXPECT_EQ(bytesOf(level), old);
  full.empty();
  // Nothing half-written left beside it.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1) << QDir(folder).entryList(QDir::Files).join(' ').toStdString();
  // With room again the same export goes through.
  EXPECT_TRUE(exportLevel(garden, level).written);
  EXPECT_EQ(bytesOf(level).toStdString(), levelTextOf(garden).text);
}

TEST(ExportCommand, RefusesWhatWouldOverwriteAMap) {
  QTemporaryDir temp;
  const QDir dir(temp.path());
  put(dir.filePath("garden.snm"), mapBytes(garden));
  put(dir.filePath("garden.lvl"), QByteArray::fromStdString(levelTextOf(garden).text));
  put(dir.filePath("other.map"), mapBytes({{kindTailer, 7}}));  // a map by its bytes, whatever its name
  put(dir.filePath("empty.snm"), {});
  put(dir.filePath("odd.snm"), mapBytes(garden) + "x");
  put(dir.filePath("kind9.snm"), rawRecords({{kindBrick, 1}, {9, 2}}));
  ASSERT_TRUE(dir.mkdir("sub"));
  ASSERT_TRUE(QFile::link(dir.filePath("garden.snm"), dir.filePath("link.lvl")));
  const struct {
    const char* name;
    QString map, level;
    QString says;
  } cases[] = {
      {"arguments swapped", dir.filePath("garden.lvl"), dir.filePath("garden.snm"), "garden.lvl"},
      {"the same path", dir.filePath("garden.snm"), dir.filePath("garden.snm"), "garden.snm"},
      {"the same file by another path", dir.filePath("garden.snm"), dir.filePath("sub/../garden.snm"), "garden.snm"},
      {"the same file through a link", dir.filePath("garden.snm"), dir.filePath("link.lvl"), "link.lvl"},
      {"another map by its bytes", dir.filePath("garden.snm"), dir.filePath("other.map"), "other.map"},
      {"an empty map by its name", dir.filePath("garden.snm"), dir.filePath("empty.snm"), "empty.snm"},
      {"a length not of whole records", dir.filePath("odd.snm"), dir.filePath("new.lvl"), "odd.snm"},
      {"a kind no map has", dir.filePath("kind9.snm"), dir.filePath("new.lvl"), "kind9.snm"},
  };
  const std::map<QString, QByteArray> before = folderBytes(temp.path());
  for (const auto& c : cases) {
    const ProgramRun run = exportCommand(c.map, c.level);
    EXPECT_EQ(run.code, 2) << c.name << ": " << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(c.says)) << c.name << ": " << run.err.toStdString();
    EXPECT_EQ(folderBytes(temp.path()), before) << c.name;
  }
  // Over an old level, in the right order, it writes.
  const ProgramRun ok = exportCommand(dir.filePath("garden.snm"), dir.filePath("garden.lvl"));
  EXPECT_EQ(ok.code, 0) << ok.err.toStdString() << ok.out.toStdString();
  EXPECT_EQ(bytesOf(dir.filePath("garden.lvl")).toStdString(), levelTextOf(garden).text);
}

TEST(Readers, DevicesPipesAndFoldersAreRefusedAtOnce) {
  QTemporaryDir temp;
  const QString fifo = temp.filePath("fifo.snm"), folder = temp.filePath("folder.snm");
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
  ASSERT_TRUE(QDir().mkdir(folder));
  for (const QString& path : {QStringLiteral("/dev/zero"), fifo, folder, temp.filePath("missing.snm")}) {
    // The level import, in a child that the alarm ends if it waits or grows without end.
    const int imported = inChild([&] {
      const LevelImport result = importLevel(path);
      return !result.ok && result.error.contains(path) ? 0 : 1;
    });
    EXPECT_EQ(imported, 0) << path.toStdString() << " (142: alarm, 134: abort)";
    const ProgramRun run = exportCommand(path, temp.filePath("out.lvl"));
    EXPECT_EQ(run.code, 2) << path.toStdString() << ": " << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(path)) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(temp.filePath("out.lvl")));
  }
  // A pipe where the level goes is neither waited on nor replaced by a file.
  const QString pipe = temp.filePath("pipe.lvl");
  ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
  put(temp.filePath("garden.snm"), mapBytes(garden));
  const ProgramRun onPipe = exportCommand(temp.filePath("garden.snm"), pipe);
  EXPECT_EQ(onPipe.code, 2) << onPipe.out.toStdString();
  EXPECT_TRUE(onPipe.err.contains(pipe)) << onPipe.err.toStdString();
  EXPECT_FALSE(QFileInfo(pipe).isFile());
}

TEST(ExportCommand, MapsTooLongOrTooFullAreBounded) {
  QTemporaryDir temp;
  // A sparse gigabyte: refused before it is read.
  const QString huge = temp.filePath("huge.snm");
  {
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(qint64(1) << 30));
  }
  const ProgramRun tooLong = exportCommand(huge, temp.filePath("huge.lvl"));
  EXPECT_EQ(tooLong.code, 2);
  EXPECT_TRUE(tooLong.err.contains("huge.snm") && tooLong.err.contains("КиБ")) << tooLong.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(temp.filePath("huge.lvl")));
  // 20,000 tailers over 1000 cells: the 400 on the board are written, the rest counted.
  std::vector<MapRecord> many;
  for (int i = 0; i < 20000; ++i) many.push_back({kindTailer, i % 1000});
  many.push_back({kindJumper, cellOf(3, 3)});
  put(temp.filePath("many.snm"), mapBytes(many));
  const ProgramRun full = exportCommand(temp.filePath("many.snm"), temp.filePath("many.lvl"));
  EXPECT_EQ(full.code, 1) << full.err.toStdString();
  EXPECT_TRUE(full.out.contains("12000") && full.out.contains("7600")) << full.out.toStdString();
  LevelData level;
  LevelError error;
  ASSERT_TRUE(parseLevel(bytesOf(temp.filePath("many.lvl")).toStdString(), level, error));
  EXPECT_EQ(std::count_if(level.records.begin(), level.records.end(), [](const LevelRecord& r) { return r.kind == levelNoObjects; }), 400);
}

TEST(CommandLine, HelpAndVersionPrintAndEndWithoutAWindow) {
  // The command line speaks the locale's language as the window does, where the terminal takes it. None of
  // these needs a display: they run with none.
  const QString en = QStringLiteral("en_US.UTF-8"), ru = QStringLiteral("ru_RU.UTF-8"), koi8 = QStringLiteral("ru_RU.KOI8-R");
  const struct {
    QStringList arguments;
    QString locale;
    int code;
    QString out, err;  // expected to contain; an empty one must be empty
  } cases[] = {
      {{"--help"}, en, 0, "usage: plotwick [MAP.snm]", ""},
      {{"-h"}, en, 0, "--export-level MAP.snm OUT.lvl", ""},
      {{"garden.snm", "--help"}, en, 0, "usage: plotwick", ""},
      {{"--version"}, en, 0, QStringLiteral("plotwick " PLOTWICK_VERSION "\n"), ""},
      {{"--verbose"}, en, 2, "", "plotwick: unknown option --verbose\nusage: plotwick"},
      {{"-x", "--help"}, en, 0, "usage: plotwick", ""},
      {{"--screenshot"}, en, 2, "", "--screenshot needs a file name"},
      {{"one.snm", "two.snm"}, en, 2, "", "one map at a time: two.snm"},
      {{"--export-level"}, en, 2, "", "usage: plotwick --export-level MAP.snm OUT.lvl"},
      {{"--help"}, ru, 0, QStringLiteral("использование: plotwick [КАРТА.snm]"), ""},
      {{"--verbose"}, ru, 2, "", QStringLiteral("plotwick: неизвестный параметр --verbose\nиспользование: plotwick")},
      {{"--screenshot"}, ru, 2, "", QStringLiteral("после --screenshot нужно имя файла")},
      {{"--export-level"}, ru, 2, "", QStringLiteral("использование: plotwick --export-level КАРТА.snm УРОВЕНЬ.lvl")},
      {{"--bogus"}, en, 2, "", "plotwick: unknown option --bogus\nusage: plotwick"},
      {{"garden.snm", "--bogus"}, en, 2, "", "unknown option --bogus"},
      {{"one%1.snm", "two%2%1.snm"}, en, 2, "", "one map at a time: two%2%1.snm"},
      // A terminal that is not UTF-8 gets English rather than garbled Russian.
      {{"--help"}, koi8, 0, "usage: plotwick [MAP.snm]", ""},
      {{"--bogus"}, koi8, 2, "", "plotwick: unknown option --bogus"},
      {{"--export-level"}, koi8, 2, "", "usage: plotwick --export-level MAP.snm OUT.lvl"},
  };
  for (const auto& c : cases) {
    const QString what = c.arguments.join(' ') + QStringLiteral(" (") + c.locale + QStringLiteral(")");
    const ProgramRun run = runProgram(c.arguments, c.locale, false);
    EXPECT_EQ(run.code, c.code) << what.toStdString() << ": " << run.err.toStdString();
    for (const auto& [shown, expected] : {std::pair{run.out, c.out}, std::pair{run.err, c.err}}) {
      if (expected.isEmpty()) EXPECT_TRUE(shown.isEmpty()) << what.toStdString() << ": " << shown.toStdString();
      else EXPECT_TRUE(shown.contains(expected)) << what.toStdString() << ": " << shown.toStdString();
    }
  }
}
