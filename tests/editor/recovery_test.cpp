// Recovery copies of unsaved work with no window: what a copy holds and gives back, when it is written
// and when it goes, whose it is while its editor runs, and the signals that end the editor.
#include "endings.h"
#include "files.h"
#include "mapdocument.h"
#include "recovery.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace {

QByteArray bytesOf(const QString& path) {
  std::ifstream file(encodePath(path).toStdString(), std::ios::binary);
  if (!file) return "<missing>";
  return QByteArray::fromStdString({std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()});
}

void put(const QString& path, const QByteArray& bytes) {
  std::ofstream file(encodePath(path).toStdString(), std::ios::binary | std::ios::trunc);
  ASSERT_TRUE(file.write(bytes.constData(), bytes.size()).flush()) << path.toStdString();
}

// Runs the event loop until `done` holds or ten seconds have passed; whether it holds.
bool eventsUntil(const std::function<bool()>& done) {
  const QDeadlineTimer deadline(10000);
  while (!done() && !deadline.hasExpired()) {
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return done();
}

// Elements without their ids, which a restore gives anew.
std::vector<BoardElement> withoutIds(std::vector<BoardElement> elements) {
  for (BoardElement& e : elements) e.id = 0;
  return elements;
}

class RecoveryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(temp.isValid()); }
  QString path(const char* name) const { return temp.filePath(QString::fromUtf8(name)); }
  // The copies and locks in the folder, hidden ones (a write's temporary) too.
  QStringList inFolder() const {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }
  QStringList copies() const { return QDir(folder).entryList({QStringLiteral("*.recovery")}, QDir::Files); }

  QTemporaryDir temp;
  QString folder = temp.filePath(QStringLiteral("state/plotwick"));
};

TEST(RecoveryFolder, FollowsXdgStateHomeWhereItIsAbsolute) {
  const QByteArray saved = qgetenv("XDG_STATE_HOME");
  const struct {
    const char* value;  // nullptr: unset
    QString folder;
  } cases[] = {
      {"/var/tmp/state", QStringLiteral("/var/tmp/state/plotwick")},
      {"/var/tmp/state/", QStringLiteral("/var/tmp/state/plotwick")},
      {"relative/state", QDir::homePath() + QStringLiteral("/.local/state/plotwick")},
      {"", QDir::homePath() + QStringLiteral("/.local/state/plotwick")},
      {nullptr, QDir::homePath() + QStringLiteral("/.local/state/plotwick")},
  };
  for (const auto& c : cases) {
    if (c.value) qputenv("XDG_STATE_HOME", c.value);
    else qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(recoveryFolder(), QDir::cleanPath(c.folder)) << (c.value ? c.value : "unset");
  }
  qputenv("XDG_STATE_HOME", saved);
}

TEST(RecoveryCopyText, GivesBackWhatItHolds) {
  const RecoveryCopy cases[] = {
      {QString(), BoardShape{}, {}, {}},
      {QStringLiteral("/home/user/garden.snm"),
       BoardShape{},
       {{0, kindBrick, 0, 0}, {0, kindTailer, 19, 19}, {0, kindJumper, 3, 5}, {0, kindBrick, 3, 5}},
       contentDigest("the map as loaded")},
      {decodePath("/tmp/a level\nwith %20 and \xff bytes.lvl"),
       BoardShape{30, 22, BoardFormat::level},
       {{0, kindBlock, -1, 4, 65535}, {0, kindOpening, 30, 0}, {0, kindBlock, 29, 21, -5}, {0, kindJumper, 0, 21}},
       contentDigest("the level")},
      {QString(), BoardShape{499, 1, BoardFormat::level}, {{0, kindBrick, 498, 0}}, {}},
  };
  for (const RecoveryCopy& copy : cases) {
    const Result<RecoveryCopy> back = recoveryCopyOfText(recoveryCopyText(copy));
    ASSERT_TRUE(back.ok()) << back.error().toStdString();
    EXPECT_EQ(*back, copy) << shownPath(copy.file).toStdString();
  }
}

TEST(RecoveryCopyText, RefusesAnythingElse) {
  const QByteArray good =
      recoveryCopyText({QStringLiteral("/m.snm"), BoardShape{}, {{0, kindBrick, 1, 2}}, contentDigest("x")});
  const auto replaced = [&](const char* from, const char* to) { return QByteArray(good).replace(from, to); };
  const struct {
    const char* name;
    QByteArray text;
  } cases[] = {
      {"empty", {}},
      {"cut short", good.chopped(1)},
      {"cut inside the elements", good.chopped(4)},
      {"another first line", replaced("copy 1", "copy 2")},
      {"a level file", "12\r\n8\r\n1\r\n1\r\n-1\r\n"},
      {"more elements than counted", good + "2 3 4 0\n"},
      {"fewer elements than counted", replaced("elements 1", "elements 2")},
      {"an unknown kind", replaced("\n2 1 2 0\n", "\n9 1 2 0\n")},
      {"a number that is none", replaced("\n2 1 2 0\n", "\n2 1 2x 0\n")},
      {"a field too wide", replaced("shape 20 20", "shape 500 20")},
      {"no field", replaced("shape 20 20", "shape 0 20")},
      {"an unknown format", replaced(" map\n", " board\n")},
      {"a digest that is no hex", replaced("digest ", "digest zz")},
      {"a space in the file name", replaced("file /m.snm", "file /m .snm")},
  };
  for (const auto& c : cases) EXPECT_FALSE(recoveryCopyOfText(c.text).ok()) << c.name;
}

// The whole way with no window: work on a level, the copy written, its editor gone (as SIGKILL leaves
// it), the next editor takes it, restores it and saves it to its file.
TEST_F(RecoveryTest, TheCopyIsWrittenAndRestoredWithoutAWindow) {
  const QString level = path("garden.lvl");
  std::vector<BoardElement> worked;
  {
    MapDocument document;
    document.clear(BoardShape{12, 8, BoardFormat::level});
    document.board().place(kindJumper, 5, 5);
    ASSERT_TRUE(document.save(level).ok());
    RecoveryKeeper keeper(document, folder);
    document.board().place(kindBrick, 2, 3);
    document.board().place(kindBlock, 7, 1, 42);
    document.board().place(kindOpening, -1, 4);
    worked = withoutIds(document.board().elements());
    ASSERT_TRUE(keeper.writeNow().ok());
    ASSERT_TRUE(QFileInfo(keeper.copyPath()).isFile());
    // The folder made for the copies is its user's alone.
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
  }
  ASSERT_EQ(copies().size(), 1);

  // Offered for its own file, and for none; not for another file.
  EXPECT_TRUE(takeLeftCopies(folder, path("other.lvl")).empty());
  std::vector<std::unique_ptr<LeftCopy>> left = takeLeftCopies(folder, level);
  ASSERT_EQ(left.size(), 1u);
  const RecoveryCopy& copy = left.front()->copy();
  EXPECT_EQ(copy.file, QFileInfo(level).absoluteFilePath());

  MapDocument next;
  RecoveryKeeper nextKeeper(next, folder);
  next.restore(copy);
  EXPECT_EQ(withoutIds(next.board().elements()), worked);
  EXPECT_EQ(next.board().shape(), (BoardShape{12, 8, BoardFormat::level}));
  EXPECT_EQ(next.name(), QStringLiteral("garden.lvl"));
  EXPECT_TRUE(next.modified());
  // Undo has nothing before the restored work.
  EXPECT_FALSE(next.board().undoStack()->canUndo());
  ASSERT_TRUE(nextKeeper.writeNow().ok());
  left.front()->discard();
  EXPECT_EQ(copies(), QStringList{QFileInfo(nextKeeper.copyPath()).fileName()});

  // Save writes the work where it belongs, and the copy goes with the unsaved mark.
  ASSERT_TRUE(next.save(next.board().file()).ok());
  MapDocument reread;
  ASSERT_TRUE(reread.load(level).ok());
  const std::vector<BoardElement> read = withoutIds(reread.board().elements());
  EXPECT_EQ(read.size(), worked.size());
  for (const BoardElement& e : worked)
    EXPECT_NE(std::find(read.begin(), read.end(), e), read.end()) << e.kind << " at " << e.x << ", " << e.z;
  EXPECT_TRUE(copies().isEmpty());
}

TEST_F(RecoveryTest, NoCopyForAnUntouchedBoardAndOneAfterABurstOfEdits) {
  MapDocument document;
  RecoveryKeeper keeper(document, folder);
  // Untouched: nothing is ever written, not even a lock or the folder.
  QCoreApplication::processEvents();
  EXPECT_FALSE(keeper.pending());
  EXPECT_FALSE(QFileInfo::exists(folder));

  // A burst: a stroke of the mouse and single places, with the loop turning between them.
  document.board().beginStroke();
  for (int x = 0; x < 20; ++x) document.board().place(kindBrick, x, 4);
  document.board().endStroke();
  for (int x = 0; x < 10; ++x) {
    document.board().place(kindTailer, x, 9);
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(keeper.writes(), 0) << "written while the user still edits";
  ASSERT_TRUE(eventsUntil([&] { return !keeper.pending(); }));
  EXPECT_EQ(keeper.writes(), 1);
  EXPECT_EQ(copies().size(), 1);
  const Result<RecoveryCopy> copy = readRecoveryCopy(keeper.copyPath());
  ASSERT_TRUE(copy.ok()) << copy.error().toStdString();
  EXPECT_EQ(copy->elements, withoutIds(document.board().elements()));

  // Undone back to the board it had: nothing to keep, the copy goes; redone, it comes back.
  QUndoStack* stack = document.board().undoStack();
  while (stack->canUndo()) stack->undo();
  EXPECT_TRUE(copies().isEmpty());
  stack->redo();
  ASSERT_TRUE(eventsUntil([&] { return !keeper.pending(); }));
  EXPECT_EQ(keeper.writes(), 2);
  EXPECT_EQ(copies().size(), 1);
}

// Each way the work stops being unsaved takes the copy with it; the keeper's end leaves only a copy.
TEST_F(RecoveryTest, TheCopyGoesWhenTheWorkIsSavedOrDiscarded) {
  const QString map = path("garden.snm");
  const struct {
    const char* way;
    std::function<void(MapDocument&)> act;
  } cases[] = {
      {"saved", [&](MapDocument& d) { ASSERT_TRUE(d.save(map).ok()); }},
      {"a new board instead", [](MapDocument& d) { d.clear(); }},
      {"another file loaded instead", [&](MapDocument& d) { ASSERT_TRUE(d.load(map).ok()); }},
      {"closed normally", [](MapDocument&) {}},  // the form drops it
  };
  put(map, {});
  for (const auto& c : cases) {
    MapDocument document;
    {
      RecoveryKeeper keeper(document, folder);
      document.board().place(kindBrick, 1, 1);
      ASSERT_TRUE(keeper.writeNow().ok()) << c.way;
      ASSERT_EQ(copies().size(), 1) << c.way;
      c.act(document);
      if (!document.modified()) {
        EXPECT_TRUE(copies().isEmpty()) << c.way;
      }
      keeper.drop();
    }
    // Nothing left: no copy, no lock, no temporary.
    EXPECT_TRUE(inFolder().isEmpty()) << c.way << ": " << inFolder().join(' ').toStdString();
  }
}

TEST_F(RecoveryTest, AFailedWriteIsToldOnce) {
  // A folder under a file cannot be made, not even by root.
  put(path("plain"), "a file");
  MapDocument document;
  RecoveryKeeper keeper(document, path("plain") + QStringLiteral("/plotwick"));
  QStringList told;
  QObject::connect(&keeper, &RecoveryKeeper::writeFailed, [&](const QString& why) { told << why; });
  for (int x = 0; x < 3; ++x) {
    document.board().place(kindBrick, x, 0);
    EXPECT_FALSE(keeper.writeNow().ok());
  }
  ASSERT_EQ(told.size(), 1);
  EXPECT_TRUE(told.constFirst().contains(shownPath(path("plain")))) << told.constFirst().toStdString();
}

// Two editors at once, in one process or two: neither is offered the other's copy, nor a copy the other
// is offering now; a process id used again by a new editor does not hide a copy left under it.
TEST_F(RecoveryTest, TwoEditorsNeverTakeEachOthersCopies) {
  MapDocument first, second;
  RecoveryKeeper firstKeeper(first, folder), secondKeeper(second, folder);
  first.board().place(kindBrick, 1, 1);
  second.board().place(kindTailer, 2, 2);
  ASSERT_TRUE(firstKeeper.writeNow().ok());
  ASSERT_TRUE(secondKeeper.writeNow().ok());
  EXPECT_NE(firstKeeper.copyPath(), secondKeeper.copyPath());
  EXPECT_EQ(copies().size(), 2);
  EXPECT_TRUE(takeLeftCopies(folder).empty()) << "a running editor's copy was offered";

  // Another process holds a lock: its copy is left alone while it runs, and offered once it has ended.
  const QString id = QStringLiteral("%1-0badf00d").arg(::getpid());
  put(folder + QChar('/') + id + QStringLiteral(".recovery"),
      recoveryCopyText({QString(), BoardShape{}, {{0, kindJumper, 4, 4}}, {}}));
  // flock(1) holds the lock while cat runs, and cat answers once it runs.
  QProcess holder;
  holder.start(QStringLiteral("flock"),
               {QStringLiteral("-o"), folder + QChar('/') + id + QStringLiteral(".lock"), QStringLiteral("cat")});
  holder.write("held\n");
  ASSERT_TRUE(holder.waitForReadyRead(10000)) << "flock did not take the lock";
  EXPECT_TRUE(takeLeftCopies(folder).empty()) << "the copy of another running process was offered";
  holder.closeWriteChannel();
  ASSERT_TRUE(holder.waitForFinished(10000));

  // Its process id is this test's own, as a reused one would be: it is offered all the same.
  std::vector<std::unique_ptr<LeftCopy>> offered = takeLeftCopies(folder);
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered.front()->copy().elements, (std::vector<BoardElement>{{0, kindJumper, 4, 4}}));
  // While one editor offers it, a second one starting is not offered it too; kept for later, it is.
  EXPECT_TRUE(takeLeftCopies(folder).empty());
  offered.clear();
  offered = takeLeftCopies(folder);
  ASSERT_EQ(offered.size(), 1u);
  offered.front()->discard();
  EXPECT_TRUE(takeLeftCopies(folder).empty());
  EXPECT_EQ(copies().size(), 2);
}

// Restored work whose file another program wrote in the meantime is not saved over it unasked; a file
// left alone or deleted since is simply written.
TEST_F(RecoveryTest, ACopyWhoseFileChangedSinceAsksBeforeItIsSaved) {
  const QByteArray theirs = QByteArray("\x03\0\0\0\x07\0\0\0", 8);
  const struct {
    const char* meanwhile;
    std::function<void(const QString&)> act;
    bool asks;
  } cases[] = {
      {"left alone", [](const QString&) {}, false},
      {"written by another program", [&](const QString& f) { put(f, theirs); }, true},
      {"deleted", [](const QString& f) { ASSERT_TRUE(QFile::remove(f)); }, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    const QString map = path("garden") + QString::number(++n) + QStringLiteral(".snm");
    put(map, {});
    RecoveryCopy copy;
    {
      MapDocument document;
      ASSERT_TRUE(document.load(map).ok());
      document.board().place(kindBrick, 6, 6);
      copy = recoveryCopyOf(document);
    }
    c.act(map);
    const QByteArray before = bytesOf(map);
    MapDocument restored;
    restored.restore(copy);
    const Result<> saved = restored.save(restored.board().file());
    EXPECT_EQ(saved.failureKind() == FailureKind::changedOnDisk, c.asks)
        << c.meanwhile << ": " << saved.error().toStdString();
    if (c.asks) {
      EXPECT_EQ(bytesOf(map), before) << c.meanwhile;
      EXPECT_TRUE(restored.modified()) << c.meanwhile;
      ASSERT_TRUE(restored.save(map, ChangedFile::overwrite).ok()) << c.meanwhile;
    }
    EXPECT_EQ(bytesOf(map), QByteArray("\x02\0\0\0\x7e\0\0\0", 8)) << c.meanwhile;
    EXPECT_FALSE(restored.modified()) << c.meanwhile;
  }
}

// Locks of editors that ended without a copy are cleared away; a copy that cannot be read is kept as it
// is and never offered; files that are no copy of the editor's are left alone.
TEST_F(RecoveryTest, WhatIsNoCopyIsNeitherOfferedNorRemoved) {
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString spoiled = folder + QStringLiteral("/12-0000abcd.recovery"),
                stale = folder + QStringLiteral("/13-0000abcd.lock"),
                other = folder + QStringLiteral("/notes.recovery");
  put(spoiled, "plotwick recovery copy 1\nfile \n");
  put(stale, {});
  put(other, recoveryCopyText({}));
  ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/14-0000abcd.recovery")));
  EXPECT_TRUE(takeLeftCopies(folder).empty());
  EXPECT_TRUE(QFileInfo::exists(spoiled));
  EXPECT_FALSE(QFileInfo::exists(stale));
  EXPECT_TRUE(QFileInfo::exists(other));
  EXPECT_TRUE(takeLeftCopies(temp.filePath(QStringLiteral("nowhere"))).empty());
}

TEST(EndingSignals, EachEndingSignalReachesTheLoop) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    EndingSignals endings;
    std::vector<int> arrived;
    QObject::connect(&endings, &EndingSignals::arrived, [&](int s) { arrived.push_back(s); });
    ASSERT_EQ(::raise(signal), 0);
    // The handler only wrote to the pipe; the loop tells it.
    EXPECT_TRUE(arrived.empty());
    ASSERT_TRUE(eventsUntil([&] { return !arrived.empty(); })) << strsignal(signal);
    EXPECT_EQ(arrived, std::vector<int>{signal});
  }
}

TEST(EndingSignals, ASignalStartedIgnoredStaysIgnoredAndEarlierActionsComeBack) {
  std::signal(SIGHUP, SIG_IGN);
  {
    EndingSignals endings;
    bool arrived = false;
    QObject::connect(&endings, &EndingSignals::arrived, [&](int) { arrived = true; });
    ASSERT_EQ(::raise(SIGHUP), 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(arrived);
  }
  struct sigaction now {};
  ::sigaction(SIGHUP, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_IGN);
  ::sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
  std::signal(SIGHUP, SIG_DFL);
}

}  // namespace
