// What the editor does with files that would lose a designer's work or stop the editor: a full disk, a
// command line with its arguments swapped, devices, pipes and files far too long. No display needed;
// the command line is the real program's.
#include "files.h"
#include "fieldtext.h"
#include "fullfolder.h"
#include "levelmap.h"
#include "levelfile.h"
#include "mapdocument.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <functional>
#include <map>
#include <set>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

// The bytes of a file whatever its name's bytes (QFile reads a name that is not UTF-8 as another).
QByteArray bytesOf(const QString& path) {
  std::ifstream file(encodePath(path).toStdString(), std::ios::binary);
  if (!file) return "<missing>";
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  return QByteArray::fromStdString(bytes);
}

void put(const QString& path, const QByteArray& bytes) {
  std::ofstream file(encodePath(path).toStdString(), std::ios::binary | std::ios::trunc);
  ASSERT_TRUE(file.write(bytes.constData(), bytes.size()).flush()) << path.toStdString();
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
      for (int shift = 0; shift < 32; shift += 8)
        bytes.append(static_cast<char>(static_cast<uint32_t>(value) >> shift));
  }
  return bytes;
}

// The field level text lays out in the game, or "no level".
std::string fieldOfText(const std::string& text) {
  LevelData level;
  LevelError error;
  return parseLevel(text, level, error) && level.sizeWritten ? fieldText(level) : "no level";
}
std::string fieldOfFile(const QString& path) { return fieldOfText(bytesOf(path).toStdString()); }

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
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
      environment.remove(QString::fromLatin1(name));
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

// The export command with the names' own bytes, as a shell gives them (QProcess would pass a name that
// is not UTF-8 as another). Its output goes through files; an alarm ends a run that does not end.
ProgramRun exportCommand(const QString& map, const QString& level) {
  QTemporaryDir outputs;
  const QByteArray out = QFile::encodeName(outputs.filePath("out")), err = QFile::encodeName(outputs.filePath("err"));
  const QByteArray program = PLOTWICK_BINARY, option = "--export-level", mapName = encodePath(map),
                   levelName = encodePath(level);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int o = ::open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
              e = ::open(err.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(o, 1);
    ::dup2(e, 2);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    alarm(30);
    char* const argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(option.constData()),
                          const_cast<char*>(mapName.constData()), const_cast<char*>(levelName.constData()), nullptr};
    ::execv(argv[0], argv);
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ProgramRun run;
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = QString::fromLocal8Bit(bytesOf(outputs.filePath("out")));
  run.err = QString::fromLocal8Bit(bytesOf(outputs.filePath("err")));
  if (WIFSIGNALED(status)) run.err += QStringLiteral("ended by signal %1").arg(WTERMSIG(status));
  return run;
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
    files[entry.fileName()] = entry.isSymLink() ? "-> " + QFile::encodeName(entry.symLinkTarget())
                                                : bytesOf(entry.filePath());
  return files;
}

const std::vector<MapRecord> garden{{kindJumper, cellOf(5, 5)}, {kindBrick, cellOf(1, 1)}};

// The names in a folder as bytes, for names that are not UTF-8 too.
std::set<QByteArray> namesIn(const QString& folder) {
  std::set<QByteArray> names;
  if (DIR* dir = ::opendir(encodePath(folder).constData())) {
    while (const dirent* entry = ::readdir(dir))
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.insert(entry->d_name);
    ::closedir(dir);
  }
  return names;
}

// A name of exactly `bytes` bytes ending in `ending`, made of `unit` over and over (a whole number of
// times, so a unit of several bytes fills it only when the sizes fit).
QByteArray nameOfLength(qsizetype bytes, const QByteArray& unit, const QByteArray& ending) {
  QByteArray name;
  while (name.size() + unit.size() + ending.size() <= bytes) name += unit;
  return name + ending;
}

// Removes a folder and all in it, names that are not UTF-8 included (which QTemporaryDir cannot).
void removeTree(const QString& folder) {
  ::nftw(
      encodePath(folder).constData(), [](const char* name, const struct stat*, int, FTW*) { return ::remove(name); },
      16, FTW_DEPTH | FTW_PHYS);
}

struct stat statOf(const QString& path) {
  struct stat info {};
  ::lstat(encodePath(path).constData(), &info);
  return info;
}

// A save of `path` killed half-way, as by a crash or kill -9: the child dies of SIGXFSZ on its first
// write past one byte, leaving its temporary file behind. The signal it died of.
int killedSave(const QString& path) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(20);
    std::signal(SIGXFSZ, SIG_DFL);
    const rlimit one{1, 1};
    ::setrlimit(RLIMIT_FSIZE, &one);
    (void)writeFileAtomically(path, QByteArray(4096, 'k'));
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

}  // namespace

// What a careful editor keeps when it saves: any name the file system takes, the target of a link even
// before it exists, no temporary file left over from a save that was killed.
TEST(AtomicSave, WritesEveryNameAndLeavesOnlyTheFile) {
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  const QByteArray old = "old map";
  const QByteArray cyrillic = "\xd0\xb4";  // д: a name cut short must not end inside it
  std::set<QByteArray> leftovers;
  const struct {
    const char* name;
    QByteArray file;     // the name written to
    QByteArray written;  // the name the bytes are found under (a link's target)
    std::function<void(const QString& folder)> before;
  } cases[] = {
      {"a short name", "garden.snm", "garden.snm", {}},
      {"a 250-byte name", nameOfLength(250, "n", ".snm"), nameOfLength(250, "n", ".snm"), {}},
      {"a 255-byte name over an old file", nameOfLength(255, "o", ".snm"), nameOfLength(255, "o", ".snm"),
       [&](const QString& f) { put(decodePath(encodePath(f) + '/' + nameOfLength(255, "o", ".snm")), old); }},
      {"a 250-byte Cyrillic name", nameOfLength(250, cyrillic, ".snm"), nameOfLength(250, cyrillic, ".snm"), {}},
      {"a name that is not UTF-8", "\xff\xfe map \xc0\xaf.snm", "\xff\xfe map \xc0\xaf.snm", {}},
      {"%1 and %2 in the name", "%1 big %2.snm", "%1 big %2.snm", {}},
      {"a dangling link", "link.snm", "target.snm",
       [](const QString& f) { ASSERT_EQ(::symlink("target.snm", encodePath(f + "/link.snm").constData()), 0); }},
      {"a chain of links, the last dangling", "first.snm", "target.snm",
       [](const QString& f) {
         ASSERT_EQ(::symlink("second.snm", encodePath(f + "/first.snm").constData()), 0);
         ASSERT_EQ(::symlink(encodePath(f + "/target.snm").constData(), encodePath(f + "/second.snm").constData()), 0);
       }},
      {"a link to an old file", "link.snm", "target.snm",
       [&](const QString& f) {
         put(f + "/target.snm", old);
         ASSERT_EQ(::symlink("target.snm", encodePath(f + "/link.snm").constData()), 0);
       }},
      {"a temporary file left by a killed save", "garden.snm", "garden.snm",
       [&](const QString& f) {
         put(f + "/garden.snm", old);
         ASSERT_EQ(killedSave(f + "/garden.snm"), SIGXFSZ);
         leftovers = namesIn(f);
         leftovers.erase("garden.snm");
         ASSERT_EQ(leftovers.size(), 1u) << "the killed save left no temporary file";
       }},
  };
  int n = 0;
  for (const auto& c : cases) {
    const QString folder = temp.filePath(QString::number(++n));
    ASSERT_TRUE(QDir().mkdir(folder));
    if (c.before) c.before(folder);
    // What was there, but for the killed save's leftover.
    std::set<QByteArray> expected;
    for (const QByteArray& name : namesIn(folder))
      if (!leftovers.count(name)) expected.insert(name);
    expected.insert(c.file);
    expected.insert(c.written);
    const QString path = decodePath(encodePath(folder) + '/' + c.file);
    const QByteArray bytes = mapBytes(garden);
    EXPECT_EQ(writeFileAtomically(path, bytes).error(), QString()) << c.name;
    const QString written = decodePath(encodePath(folder) + '/' + c.written);
    EXPECT_EQ(bytesOf(written), bytes) << c.name;
    EXPECT_TRUE(S_ISREG(statOf(written).st_mode)) << c.name;
    if (c.written != c.file) {
      EXPECT_TRUE(S_ISLNK(statOf(path).st_mode)) << c.name << ": the link was replaced";
    }
    // Nothing else beside it: no temporary file, the killed save's included.
    EXPECT_EQ(namesIn(folder), expected) << c.name;
    // The same again, over the file just written.
    EXPECT_EQ(writeFileAtomically(path, bytes + bytes).error(), QString()) << c.name;
    EXPECT_EQ(bytesOf(written), bytes + bytes) << c.name;
    EXPECT_EQ(namesIn(folder), expected) << c.name;
  }
  removeTree(temp.path());
}

// Read-only: the user may not write the file, or no one may by its bits, which holds for root as well.
TEST(AtomicSave, ReadOnlyFilesStayAsTheyAre) {
  QTemporaryDir temp;
  const QByteArray old = mapBytes(garden);
  const struct {
    const char* name;
    mode_t mode;
    bool readOnly;
    bool throughLink;
  } cases[] = {
      {"r--r--r--", 0444, true, false},
      {"r--------", 0400, true, false},
      {"r-xr-xr-x", 0555, true, false},
      {"r--r--r-- through a link", 0444, true, true},
      {"rw-r--r--", 0644, false, false},
      // Its owner may not write it, its group may: read-only for the user, and root may write it.
      {"r--rw-r--", 0464, ::geteuid() != 0, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    const QString file = temp.filePath(QStringLiteral("map%1.snm").arg(++n));
    put(file, old);
    ASSERT_EQ(::chmod(encodePath(file).constData(), c.mode), 0);
    QString path = file;
    if (c.throughLink) {
      path = file + ".link";
      ASSERT_TRUE(QFile::link(file, path));
    }
    EXPECT_EQ(isReadOnlyFile(path), c.readOnly) << c.name;
    const QString why = writeFileAtomically(path, QByteArray("new")).error();
    if (c.readOnly) {
      EXPECT_EQ(why, QStringLiteral("файл только для чтения")) << c.name;
      EXPECT_EQ(bytesOf(file), old) << c.name;
    } else {
      EXPECT_EQ(why, QString()) << c.name;
      EXPECT_EQ(bytesOf(file), "new") << c.name;
    }
    EXPECT_EQ(statOf(file).st_mode & 07777, c.mode) << c.name;
  }
  EXPECT_FALSE(isReadOnlyFile(temp.filePath("missing.snm")));
}

// The owner and group stay where the process may set them: root gives any; a user keeps the file's
// group when a member of it.
TEST(AtomicSave, KeepsTheOwnerAndPermissions) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make a file of another owner";
  QTemporaryDir temp;
  const QString file = temp.filePath("shared.snm");
  put(file, "old");
  ASSERT_EQ(::chown(encodePath(file).constData(), 4321, 1234), 0);
  ASSERT_EQ(::chmod(encodePath(file).constData(), 02664), 0);
  ASSERT_EQ(writeFileAtomically(file, QByteArray("new")).error(), QString());
  const struct stat info = statOf(file);
  EXPECT_EQ(info.st_uid, 4321u);
  EXPECT_EQ(info.st_gid, 1234u);
  EXPECT_EQ(info.st_mode & 07777, 02664u);
  EXPECT_EQ(bytesOf(file), "new");
}

// A save of the same file that another process is making now is neither disturbed nor waited for.
TEST(AtomicSave, ASaveGoingOnElsewhereIsLeftAlone) {
  QTemporaryDir temp;
  const QString file = temp.filePath("garden.snm");
  put(file, "old");
  const QString temporary = temp.filePath(QString::fromUtf8(temporaryNameFor("garden.snm")));
  const int other = ::open(encodePath(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  ASSERT_EQ(::write(other, "half", 4), 4);
  const QString why = writeFileAtomically(file, QByteArray("mine")).error();
  EXPECT_TRUE(why.contains(QStringLiteral("сохраняет"))) << why.toStdString();
  EXPECT_EQ(bytesOf(file), "old");
  EXPECT_EQ(bytesOf(temporary), "half");
  ::close(other);  // that save died: its file is a leftover now
  EXPECT_EQ(writeFileAtomically(file, QByteArray("mine")).error(), QString());
  EXPECT_EQ(bytesOf(file), "mine");
  EXPECT_FALSE(QFileInfo::exists(temporary));
}

TEST(AtomicSave, TemporaryNamesAreBoundedAndKeptApart) {
  const QByteArray cyrillic = "\xd0\xb4";
  for (const long longest : {255L, 143L}) {
    for (const QByteArray& name : {QByteArray("a"), nameOfLength(longest, "x", ".snm"),
                                   nameOfLength(250, cyrillic, ".snm"), nameOfLength(255, cyrillic, "\xd0")}) {
      const QByteArray temporary = temporaryNameFor(name, longest);
      EXPECT_LE(temporary.size(), longest) << name.toStdString();
      EXPECT_TRUE(temporary.startsWith('.')) << temporary.toStdString();
      EXPECT_NE(temporary, name);
      // Cut where a whole character ends: a UTF-8 name keeps a UTF-8 temporary.
      EXPECT_EQ(decodePath(temporary).toUtf8(), temporary) << temporary.toStdString();
      EXPECT_EQ(temporaryNameFor(name, longest), temporary) << "the next save finds it by the name";
    }
    // Two long names alike in all they keep still get temporaries of their own.
    EXPECT_NE(temporaryNameFor(nameOfLength(250, "x", "1.snm"), longest),
              temporaryNameFor(nameOfLength(250, "x", "2.snm"), longest));
  }
}

// Names reach the disk with their bytes, whatever they are, and messages show them readably.
TEST(Paths, AnyBytesGoAndComeBack) {
  const QByteArray names[] = {"garden.snm",
                              "\xd0\xb4\xd0\xbe\xd0\xbc.snm",
                              "\xf0\x9f\x90\x8d.snm",
                              "\xff.snm",
                              "a\xc3",
                              "\xc0\xaf",
                              "\xed\xa0\x80",
                              "\xf4\x90\x80\x80",
                              "\xf0\x9f\x90\x8d\x80",
                              "\x80\x80\xbf",
                              "%1 %2 \xe2\x82"};
  for (const QByteArray& name : names) {
    EXPECT_EQ(encodePath(decodePath(name)), name) << name.toStdString();
    const QString valid = QString::fromUtf8(name);
    if (valid.toUtf8() == name) {
      EXPECT_EQ(decodePath(name), valid) << name.toStdString();
    }
  }
  EXPECT_EQ(shownPath(decodePath("/maps/\xff%1.snm")), QStringLiteral("/maps/\\xff%1.snm"));
  EXPECT_EQ(shownPath(decodePath("/maps/\xf0\x9f\x90\x8d\x80")), QStringLiteral("/maps/\U0001F40D\\x80"));
}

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
  const Result<> result = exportLevel(garden, level);
  EXPECT_FALSE(result);
  EXPECT_TRUE(result.error().contains(level)) << result.error().toStdString();
  EXPECT_EQ(bytesOf(level), old);
  const ProgramRun run = exportCommand(map, level);
  EXPECT_EQ(run.code, 2) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(level)) << run.err.toStdString();
  EXPECT_FALSE(run.out.contains("no start cell")) << run.out.toStdString();
  EXPECT_EQ(bytesOf(level), old);
  full.empty();
  // Nothing half-written left beside it.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1)
      << QDir(folder).entryList(QDir::Files).join(' ').toStdString();
  // With room again the same export goes through.
  EXPECT_TRUE(exportLevel(garden, level));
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
  put(dir.filePath("text.txt"), "not a map, not a level\n");
  ASSERT_TRUE(dir.mkdir("sub"));
  ASSERT_TRUE(QFile::link(dir.filePath("garden.snm"), dir.filePath("link.lvl")));
  const struct {
    const char* name;
    QString map, level;
    QString says;
  } cases[] = {
      {"arguments swapped", dir.filePath("garden.lvl"), dir.filePath("garden.snm"), "garden.snm"},
      {"the same path", dir.filePath("garden.snm"), dir.filePath("garden.snm"), "garden.snm"},
      {"the same file by another path", dir.filePath("garden.snm"), dir.filePath("sub/../garden.snm"), "garden.snm"},
      {"the same file through a link", dir.filePath("garden.snm"), dir.filePath("link.lvl"), "link.lvl"},
      {"another map by its bytes", dir.filePath("garden.snm"), dir.filePath("other.map"), "other.map"},
      {"an empty map by its name", dir.filePath("garden.snm"), dir.filePath("empty.snm"), "empty.snm"},
      {"a level over itself", dir.filePath("garden.lvl"), dir.filePath("sub/../garden.lvl"), "garden.lvl"},
      {"a file that is no map", dir.filePath("text.txt"), dir.filePath("new.lvl"), "text.txt"},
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
  EXPECT_EQ(fieldOfFile(dir.filePath("garden.lvl")), fieldOfText(levelTextOf(garden).text));
  // A map the editor opens with notes is written with them: exit 1.
  for (const char* name : {"odd.snm", "kind9.snm"}) {
    const ProgramRun noted = exportCommand(dir.filePath(name), dir.filePath("noted.lvl"));
    EXPECT_EQ(noted.code, 1) << name << ": " << noted.err.toStdString();
    EXPECT_TRUE(noted.out.contains(QStringLiteral("предупреждение: "))) << noted.out.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("noted.lvl"))) << name;
  }
}

// The command takes any file the editor opens, a level as well as a map, and writes the very level Save
// writes, with no display at all: the round trip as a command.
TEST(ExportCommand, AnyFileTheEditorOpensIsWrittenAsSaveWritesIt) {
  QTemporaryDir temp;
  const QDir dir(temp.path());
  const struct {
    const char* name;
    QByteArray bytes;
    int code;  // 1: the load's notes or the checker's findings
  } cases[] = {
      {"garden.snm", mapBytes(garden), 0},
      {"blocks.lvl", "12\r\n8\r\n1\r\n1\r\n65535\r\n2\r\n1\r\n65539\r\n5\r\n8\r\n-1\r\n5\r\n8\r\n1\r\n5\r\n5\r\n-1\r\n",
       1},
      {"intro.lvl", bytesOf(QStringLiteral(VORLIX_LEVELS "/intro.lvl")), 0},
      {"\xff odd.lvl", "6\r\n4\r\n2\r\n2\r\n-1\r\n-1\r\n1\r\n0\r\n", 1},
  };
  for (const auto& c : cases) {
    const QString from = decodePath(encodePath(dir.path()) + '/' + c.name), exported = dir.filePath("exported.lvl");
    put(from, c.bytes);
    const ProgramRun run = exportCommand(from, exported);
    EXPECT_EQ(run.code, c.code) << c.name << ": " << run.err.toStdString() << run.out.toStdString();
    // What Save writes of the same file opened in the editor.
    MapDocument document;
    ASSERT_TRUE(document.load(from).ok()) << c.name;
    const QString saved = dir.filePath("saved.lvl");
    ASSERT_TRUE(document.save(saved).ok()) << c.name;
    EXPECT_EQ(bytesOf(exported), bytesOf(saved)) << c.name;
    if (QString::fromUtf8(c.name).endsWith(QStringLiteral(".lvl"))) {
      EXPECT_EQ(fieldOfFile(exported), fieldOfText(c.bytes.toStdString())) << c.name;
    }
    ASSERT_TRUE(QFile::remove(exported) && QFile::remove(saved));
  }
  removeTree(temp.path());
}

// The command line takes any name the file system does, its bytes as they are, and never replaces a
// level that is read-only: exit 2, the level as it was, its permission bits too.
TEST(ExportCommand, AnyNameIsWrittenAndAReadOnlyLevelIsLeft) {
  QTemporaryDir temp;
  const QByteArray folder = encodePath(temp.path()) + '/';
  const QByteArray old = "20\r\n20\r\n3\r\n3\r\n-1\r\n";
  const struct {
    const char* name;
    QByteArray map, level;
    mode_t levelMode;  // 0: no level there before
    int code;
    QString says;  // in stderr for 2
  } cases[] = {
      {"250-byte names", nameOfLength(250, "m", ".snm"), nameOfLength(250, "l", ".lvl"), 0, 0, {}},
      {"names that are not UTF-8", "\xff\xfe.snm", "\xfe\xff.lvl", 0, 0, {}},
      {"%1 and %2 in the names", "%1 big %2.snm", "%2 small %1.lvl", 0644, 0, {}},
      {"a read-only level", "garden.snm", "kept.lvl", 0444, 2, QStringLiteral("только для чтения")},
      {"a read-only level named %1 %2", "%1 %2.snm", "%2 %1.lvl", 0444, 2,
       QStringLiteral("%2 %1.lvl: файл только для чтения")},
      {"a read-only level not UTF-8", "map.snm", "\xff kept.lvl", 0400, 2,
       QStringLiteral("\\xff kept.lvl: файл только для чтения")},
  };
  for (const auto& c : cases) {
    const QString map = decodePath(folder + c.map), level = decodePath(folder + c.level);
    put(map, mapBytes(garden));
    if (c.levelMode != 0) {
      put(level, old);
      ASSERT_EQ(::chmod(encodePath(level).constData(), c.levelMode), 0);
    }
    const ProgramRun run = exportCommand(map, level);
    EXPECT_EQ(run.code, c.code) << c.name << ": " << run.err.toStdString();
    if (c.code == 2) {
      EXPECT_TRUE(run.err.contains(c.says)) << c.name << ": " << run.err.toStdString();
      EXPECT_EQ(bytesOf(level), old) << c.name;
      EXPECT_EQ(statOf(level).st_mode & 07777, c.levelMode) << c.name;
    } else {
      EXPECT_EQ(fieldOfFile(level), fieldOfText(levelTextOf(garden).text)) << c.name;
    }
  }
  removeTree(temp.path());
}

TEST(Readers, DevicesPipesAndFoldersAreRefusedAtOnce) {
  QTemporaryDir temp;
  const QString fifo = temp.filePath("fifo.snm"), folder = temp.filePath("folder.snm");
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
  ASSERT_TRUE(QDir().mkdir(folder));
  for (const QString& path : {QStringLiteral("/dev/zero"), fifo, folder, temp.filePath("missing.snm")}) {
    // The board file reader, in a child that the alarm ends if it waits or grows without end.
    const int imported = inChild([&] {
      const Result<BoardFile> result = readBoardFile(path);
      return !result && result.error().contains(path) ? 0 : 1;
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
  EXPECT_EQ(std::count_if(level.records.begin(), level.records.end(),
                          [](const LevelRecord& r) { return r.kind == levelNoObjects; }),
            400);
}

TEST(CommandLine, HelpAndVersionPrintAndEndWithoutAWindow) {
  // The command line speaks the locale's language as the window does, where the terminal takes it. None of
  // these needs a display: they run with none.
  const QString en = QStringLiteral("en_US.UTF-8"), ru = QStringLiteral("ru_RU.UTF-8"),
                koi8 = QStringLiteral("ru_RU.KOI8-R");
  const struct {
    QStringList arguments;
    QString locale;
    int code;
    QString out, err;  // expected to contain; an empty one must be empty
  } cases[] = {
      {{"--help"}, en, 0, "usage: plotwick [MAP.snm | LEVEL.lvl]", ""},
      {{"-h"}, en, 0, "--export-level MAP.snm|LEVEL.lvl OUT.lvl", ""},
      {{"garden.snm", "--help"}, en, 0, "usage: plotwick", ""},
      {{"--version"}, en, 0, QStringLiteral("plotwick " PLOTWICK_VERSION "\n"), ""},
      {{"--verbose"}, en, 2, "", "plotwick: unknown option --verbose\nusage: plotwick"},
      {{"-x", "--help"}, en, 0, "usage: plotwick", ""},
      {{"--screenshot"}, en, 2, "", "--screenshot needs a file name"},
      {{"one.snm", "two.snm"}, en, 2, "", "one map at a time: two.snm"},
      {{"--export-level"}, en, 2, "", "usage: plotwick --export-level MAP.snm|LEVEL.lvl OUT.lvl"},
      {{"--help"}, ru, 0, QStringLiteral("использование: plotwick [КАРТА.snm | УРОВЕНЬ.lvl]"), ""},
      {{"--verbose"}, ru, 2, "", QStringLiteral("plotwick: неизвестный параметр --verbose\nиспользование: plotwick")},
      {{"--screenshot"}, ru, 2, "", QStringLiteral("после --screenshot нужно имя файла")},
      {{"--export-level"},
       ru,
       2,
       "",
       QStringLiteral("использование: plotwick --export-level КАРТА.snm|УРОВЕНЬ.lvl НОВЫЙ.lvl")},
      {{"--bogus"}, en, 2, "", "plotwick: unknown option --bogus\nusage: plotwick"},
      {{"garden.snm", "--bogus"}, en, 2, "", "unknown option --bogus"},
      {{"one%1.snm", "two%2%1.snm"}, en, 2, "", "one map at a time: two%2%1.snm"},
      // A terminal that is not UTF-8 gets English rather than garbled Russian.
      {{"--help"}, koi8, 0, "usage: plotwick [MAP.snm | LEVEL.lvl]", ""},
      {{"--bogus"}, koi8, 2, "", "plotwick: unknown option --bogus"},
      {{"--export-level"}, koi8, 2, "", "usage: plotwick --export-level MAP.snm|LEVEL.lvl OUT.lvl"},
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
