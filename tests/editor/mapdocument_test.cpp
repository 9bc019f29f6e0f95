// The map document with no window: its file work, what it leaves on failure, and its unsaved state.
#include "files.h"
#include "fullfolder.h"
#include "fieldtext.h"
#include "mapdocument.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string>

#include <csignal>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Files by their names' own bytes (QFile reads a name that is not UTF-8 as another).
QByteArray bytesOf(const QString& path) {
  std::ifstream file(encodePath(path).toStdString(), std::ios::binary);
  if (!file) return "<missing>";
  return QByteArray::fromStdString({std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()});
}

QByteArray mapBytes(const std::vector<MapRecord>& records) {
  const std::vector<uint8_t> bytes = writeMap(records);
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

void put(const QString& path, const QByteArray& bytes) {
  std::ofstream file(encodePath(path).toStdString(), std::ios::binary | std::ios::trunc);
  ASSERT_TRUE(file.write(bytes.constData(), bytes.size()).flush()) << path.toStdString();
}

mode_t modeOf(const QString& path) {
  struct stat info {};
  return ::stat(encodePath(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class MapDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp.isValid());
    QObject::connect(&document, &MapDocument::aboutToReplace, [this] { ++replacing; });
  }
  QString path(const char* name) const { return temp.filePath(QString::fromUtf8(name)); }

  QTemporaryDir temp;
  MapDocument document;
  int replacing = 0;  // aboutToReplace signals seen
};

TEST_F(MapDocumentTest, SaveAndLoadRoundTripWithTheElementInHandLastOfItsKind) {
  Board& board = document.board();
  board.place(kindBrick, 3, 5);
  board.place(kindTailer, 0, 1);
  board.place(kindBrick, 4, 4);
  const QString file = path("garden.snm");
  board.beginInHand(kindBrick, 9, 9);
  const Result<> saved = document.save(file);
  ASSERT_TRUE(saved.ok()) << saved.error().toStdString();
  EXPECT_EQ(bytesOf(file), mapBytes({{kindTailer, cellOf(0, 1)},
                                     {kindBrick, cellOf(3, 5)},
                                     {kindBrick, cellOf(4, 4)},
                                     {kindBrick, cellOf(9, 9)}}));
  // The element in hand was written, not placed: still in hand, and the board saved is the board without it.
  EXPECT_EQ(board.count(kindBrick), 2);
  EXPECT_TRUE(board.inHand());
  EXPECT_FALSE(document.modified());

  MapDocument other;
  const Result<> loaded = other.load(file);
  ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
  EXPECT_TRUE(loaded.notes().isEmpty());
  EXPECT_EQ(other.board().count(kindBrick), 3);
  EXPECT_EQ(other.board().file(), QFileInfo(file).absoluteFilePath());
}

// Held over a cell that has its kind already (as it is right after a Shift placing), the element in hand
// is not written a second time: the map loads again without a note of repeats.
TEST_F(MapDocumentTest, TheElementInHandOverItsOwnKindIsNotWrittenTwice) {
  Board& board = document.board();
  board.place(kindBrick, 3, 5);
  board.place(kindTailer, 4, 4);
  const QString file = path("wall.snm");
  board.beginInHand(kindBrick, 3, 5);
  ASSERT_TRUE(document.save(file).ok());
  board.moveInHand(4, 4);
  ASSERT_TRUE(document.save(path("shared.snm")).ok());
  EXPECT_EQ(bytesOf(file), mapBytes({{kindTailer, cellOf(4, 4)}, {kindBrick, cellOf(3, 5)}}));
  // A brick over a tailer shares its cell, as placed elements may.
  EXPECT_EQ(bytesOf(path("shared.snm")),
            mapBytes({{kindTailer, cellOf(4, 4)}, {kindBrick, cellOf(3, 5)}, {kindBrick, cellOf(4, 4)}}));
  MapDocument other;
  const Result<> loaded = other.load(file);
  ASSERT_TRUE(loaded.ok());
  EXPECT_TRUE(loaded.notes().isEmpty()) << loaded.notes().join(' ').toStdString();
}

TEST_F(MapDocumentTest, NameAndModifiedFollowEveryChange) {
  const QString garden = path("garden.snm"), level = path("garden.lvl");
  put(garden, mapBytes({{kindJumper, cellOf(2, 2)}}));
  MapDocument source;
  source.board().place(kindJumper, 1, 1);
  ASSERT_TRUE(source.exportLevel(level).ok());
  const struct {
    const char* step;
    std::function<void()> act;
    QString name;
    bool modified;
  } steps[] = {
      {"fresh", [] {}, QStringLiteral("Без имени"), false},
      {"edit", [&] { document.board().place(kindBrick, 1, 1); }, QStringLiteral("Без имени"), true},
      {"load", [&] { ASSERT_TRUE(document.load(garden).ok()); }, QStringLiteral("garden.snm"), false},
      {"edit after load", [&] { document.board().place(kindTailer, 2, 2); }, QStringLiteral("garden.snm"), true},
      {"save as", [&] { ASSERT_TRUE(document.save(path("other.snm")).ok()); }, QStringLiteral("other.snm"), false},
      // Undo and redo carry the file with the board: this edit was made on garden.snm's board.
      {"undo", [&] { document.board().undoStack()->undo(); }, QStringLiteral("other.snm"), true},
      {"undo the load", [&] { document.board().undoStack()->undo(); }, QStringLiteral("Без имени"), true},
      {"redo the load", [&] { document.board().undoStack()->redo(); }, QStringLiteral("garden.snm"), true},
      {"open a level", [&] { ASSERT_TRUE(document.load(level).ok()); }, QStringLiteral("garden.lvl"), false},
      {"new", [&] { document.clear(); }, QStringLiteral("Без имени"), false},
  };
  for (const auto& s : steps) {
    s.act();
    EXPECT_EQ(document.name(), s.name) << s.step;
    EXPECT_EQ(document.modified(), s.modified) << s.step;
  }
  EXPECT_TRUE(document.board().elements().empty());
  EXPECT_EQ(replacing, 3);  // load, open, new
}

TEST_F(MapDocumentTest, UndoOfALoadSavesTheEarlierBoardToItsOwnFile) {
  const QString good = path("good.snm"), other = path("other.snm");
  const QByteArray otherBytes = mapBytes({{kindJumper, cellOf(9, 9)}});
  put(good, mapBytes({{kindBrick, cellOf(1, 1)}}));
  put(other, otherBytes);
  ASSERT_TRUE(document.load(good).ok());
  document.board().place(kindTailer, 2, 2);
  ASSERT_TRUE(document.load(other).ok());
  document.board().undoStack()->undo();
  ASSERT_TRUE(document.save(document.board().file()).ok());
  EXPECT_EQ(bytesOf(good), mapBytes({{kindTailer, cellOf(2, 2)}, {kindBrick, cellOf(1, 1)}}));
  EXPECT_EQ(bytesOf(other), otherBytes);
}

TEST_F(MapDocumentTest, EmptyBoardSavesAnEmptyFileThatLoadsAsAnEmptyBoard) {
  const QString file = path("empty.snm");
  ASSERT_TRUE(document.save(file).ok());
  EXPECT_EQ(QFileInfo(file).size(), 0);
  document.board().place(kindTailer, 1, 1);
  ASSERT_TRUE(document.load(file).ok());
  EXPECT_TRUE(document.board().elements().empty());
}

TEST_F(MapDocumentTest, FailedReadsLeaveTheBoardAndNameTheFile) {
  const QString fifo = path("pipe"), huge = path("huge.snm"), level = path("large.lvl");
  const QString levelFifo = path("pipe.lvl"), zero = path("zero.lvl");
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
  ASSERT_EQ(mkfifo(QFile::encodeName(levelFifo).constData(), 0644), 0);
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
  {
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(qint64(1) << 30));  // sparse
  }
  put(level, "30\r\n0\r\n");
  const struct {
    QString path;
    bool level;
    QString says;  // besides the file's name
  } cases[] = {
      {path("missing.snm"), false, {}},
      {temp.path(), false, QStringLiteral("папка")},
      {QStringLiteral("/dev/zero"), false, QStringLiteral("не обычный файл")},
      {fifo, false, QStringLiteral("не обычный файл")},
      {huge, false, QStringLiteral("КиБ")},
      {zero, true, QStringLiteral("не обычный файл")},
      {levelFifo, true, QStringLiteral("не обычный файл")},
      {level, true, QStringLiteral("30 x 0")},
  };
  document.board().place(kindBrick, 4, 4);
  ASSERT_TRUE(document.save(path("kept.snm")).ok());
  const std::vector<BoardElement> before = document.board().elements();
  for (const auto& c : cases) {
    // A reader that waits or grows without end is ended by the alarm, failing the test.
    alarm(60);
    const Result<> outcome = document.load(c.path);
    alarm(0);
    const std::string what = c.path.toStdString();
    EXPECT_FALSE(outcome.ok()) << what;
    EXPECT_TRUE(outcome.error().contains(c.path)) << what << ": " << outcome.error().toStdString();
    EXPECT_TRUE(outcome.error().contains(c.says)) << what << ": " << outcome.error().toStdString();
    EXPECT_EQ(document.board().elements(), before) << what;
    EXPECT_EQ(document.name(), QStringLiteral("kept.snm")) << what;
    EXPECT_FALSE(document.modified()) << what;
  }
  EXPECT_EQ(replacing, 0);
}

TEST_F(MapDocumentTest, AnOverfullMapLoadsWhatFitsWithNotes) {
  // 50,000 tailers over 1000 cells and a brick off the board: the 400 on it load, the rest is told.
  std::vector<MapRecord> many;
  for (int i = 0; i < 50000; ++i) many.push_back({kindTailer, i % 1000});
  many.push_back({kindBrick, cellOf(0, 25)});
  const QString file = path("many.snm");
  put(file, mapBytes(many));
  const Result<> loaded = document.load(file);
  ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
  const QString notes = loaded.notes().join('\n');
  EXPECT_TRUE(notes.contains(QStringLiteral("30001")) && notes.contains(QStringLiteral("19600")))
      << notes.toStdString();
  EXPECT_EQ(document.board().elements().size(), 400u);
}

TEST_F(MapDocumentTest, SaveThatFailsKeepsTheOldFileAndTheMark) {
  const QString folder = path("full");
  ASSERT_TRUE(QDir().mkdir(folder));
  FullFolder full(folder);
  // A level as much as a map: the old file stays whole.
  const struct {
    const char* name;
    QByteArray old;
  } files[] = {{"garden.lvl", "30\r\n22\r\n1\r\n1\r\n1\r\n"}, {"garden.snm", mapBytes({{kindBrick, cellOf(1, 1)}})}};
  for (const auto& f : files) {
    const QString file = full.filePath(f.name);
    put(file, f.old);
    ASSERT_TRUE(document.load(file).ok()) << f.name;
    for (int x = 0; x < 20; ++x) document.board().place(kindTailer, x, 7);
    ASSERT_TRUE(full.fill());
    const Result<> failed = document.save(file);
    full.empty();
    EXPECT_FALSE(failed.ok()) << f.name;
    EXPECT_TRUE(failed.error().contains(file) && failed.error().contains(QStringLiteral("не изменён")))
        << failed.error().toStdString();
    EXPECT_EQ(bytesOf(file), f.old) << f.name;
    EXPECT_TRUE(document.modified()) << f.name;
  }
  const QString file = full.filePath("garden.snm");
  // A save into a folder that is not there names the file too and changes nothing.
  const QString nowhere = path("no-such-folder/map.snm");
  const Result<> missing = document.save(nowhere);
  EXPECT_FALSE(missing.ok());
  EXPECT_TRUE(missing.error().contains(nowhere)) << missing.error().toStdString();
  // There was no old file to keep.
  EXPECT_FALSE(missing.error().contains(QStringLiteral("не изменён"))) << missing.error().toStdString();
  EXPECT_TRUE(missing.error().contains(QStringLiteral("Карта не сохранена"))) << missing.error().toStdString();
  EXPECT_EQ(document.name(), QStringLiteral("garden.snm"));
  // With room again the same save goes through.
  ASSERT_TRUE(document.save(file).ok());
  EXPECT_EQ(bytesOf(file), mapBytes(document.board().records()));
  EXPECT_FALSE(document.modified());
}

// Two editors on one map, or another program writing it: a save over a file whose bytes are no longer
// what this document read or wrote there refuses and leaves the file, until told to overwrite it.
TEST_F(MapDocumentTest, SaveRefusesToReplaceAFileChangedOnDisk) {
  const QByteArray theirs = mapBytes({{kindJumper, cellOf(7, 7)}});
  const struct {
    const char* name;
    bool loaded;  // else saved here first
    std::function<void(const QString&)> meanwhile;
    bool refused;
  } cases[] = {
      {"rewritten in place at once, same length", true, [&](const QString& f) { put(f, theirs); }, true},
      {"replaced by another editor's save", false,
       [&](const QString& f) {
         MapDocument other;
         ASSERT_TRUE(other.load(f).ok());
         other.board().place(kindJumper, 7, 7);
         ASSERT_TRUE(other.save(f).ok());
       },
       true},
      {"grown far past any map", true, [&](const QString& f) { put(f, QByteArray(MapFormat::largestBytes + 8, '\0')); },
       true},
      {"emptied", true, [&](const QString& f) { put(f, {}); }, true},
      {"deleted", true, [&](const QString& f) { ASSERT_TRUE(QFile::remove(f)); }, false},
      {"touched, the same bytes", true,
       [&](const QString& f) {
         const QByteArray same = bytesOf(f);
         ASSERT_TRUE(QFile::remove(f));
         put(f, same);
       },
       false},
      {"left alone", false, [](const QString&) {}, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    MapDocument mine;
    const QString file = path("garden") + QString::number(++n) + QStringLiteral(".snm");
    const QByteArray first = mapBytes({{kindBrick, cellOf(1, 1)}});
    put(file, first);
    if (c.loaded) ASSERT_TRUE(mine.load(file).ok()) << c.name;
    else ASSERT_TRUE(mine.save(file).ok()) << c.name;  // an empty board
    c.meanwhile(file);
    const QByteArray before = bytesOf(file);
    mine.board().place(kindTailer, 2, 2);
    const QByteArray wanted = mapBytes(mine.records());
    const Result<> saved = mine.save(file);
    EXPECT_EQ(saved.ok(), !c.refused) << c.name;
    if (c.refused) {
      EXPECT_EQ(saved.failureKind(), FailureKind::changedOnDisk) << c.name;
      EXPECT_TRUE(saved.error().contains(file) && saved.error().contains(QStringLiteral("изменился на диске")))
          << saved.error().toStdString();
      EXPECT_EQ(bytesOf(file), before) << c.name;
      EXPECT_TRUE(mine.modified()) << c.name;
      // Asked again, it still refuses: nothing was learnt from the refusal.
      EXPECT_FALSE(mine.save(file).ok()) << c.name;
      const Result<> overwritten = mine.save(file, ChangedFile::overwrite);
      EXPECT_TRUE(overwritten.ok()) << c.name << ": " << overwritten.error().toStdString();
    }
    EXPECT_EQ(bytesOf(file), wanted) << c.name;
    EXPECT_FALSE(mine.modified()) << c.name;
    // What it wrote is what it knows now: the next save asks nothing.
    mine.board().place(kindBrick, 3, 3);
    EXPECT_TRUE(mine.save(file).ok()) << c.name;
  }
}

// Another program's write that lands while a save writes its new file (after the first look at the old
// one, before the rename) is not replaced: the save is refused as changed, and an overwrite replaces
// only what the user was asked about, not a write that landed after the question.
TEST_F(MapDocumentTest, AWriteLandingDuringASaveIsNotOverwritten) {
  struct SeamReset {
    ~SeamReset() { newFileCompleteForTests = nullptr; }
  } reset;
  for (const char* name : {"during.snm", "during.lvl"}) {
    const QString file = path(name);
    const bool level = QString::fromUtf8(name).endsWith(QStringLiteral(".lvl"));
    MapDocument mine;
    mine.clear(level ? BoardShape{6, 4, BoardFormat::level} : BoardShape{});
    mine.board().place(kindJumper, 2, 2);
    ASSERT_TRUE(mine.save(file).ok()) << name;
    mine.board().place(kindBrick, 3, 3);
    int landed = 0;
    const auto landing = [&](const QByteArray& theirs) {
      newFileCompleteForTests = [&, theirs](const QByteArray& target) {
        EXPECT_EQ(target, encodePath(file)) << name;
        ++landed;
        put(file, theirs);
      };
    };
    landing("theirs");
    const Result<> saved = mine.save(file);
    EXPECT_EQ(landed, 1) << name;
    EXPECT_EQ(saved.failureKind(), FailureKind::changedOnDisk) << name << ": " << saved.error().toStdString();
    EXPECT_TRUE(saved.error().contains(level ? QStringLiteral("уровня") : QStringLiteral("карты")))
        << saved.error().toStdString();
    EXPECT_EQ(bytesOf(file), "theirs") << name;
    EXPECT_TRUE(mine.modified()) << name;
    // Told to overwrite, and yet another write lands meanwhile: refused again, that write kept.
    landing("theirs again");
    EXPECT_EQ(mine.save(file, ChangedFile::overwrite).failureKind(), FailureKind::changedOnDisk) << name;
    EXPECT_EQ(bytesOf(file), "theirs again") << name;
    // Nothing lands now: the overwrite replaces what the user was asked about.
    newFileCompleteForTests = nullptr;
    const Result<> overwritten = mine.save(file, ChangedFile::overwrite);
    ASSERT_TRUE(overwritten.ok()) << name << ": " << overwritten.error().toStdString();
    EXPECT_FALSE(mine.modified()) << name;
    EXPECT_NE(bytesOf(file), "theirs again") << name;
    // No new file of a refused save is left beside the old one.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden).filter(QString::fromUtf8(name)).size(), 1)
        << name;
  }
}

// A read-only map or level (no write bit for anyone, so as root as well) is never replaced, even when
// the user said to overwrite a changed file.
TEST_F(MapDocumentTest, ReadOnlyFilesAreNotReplaced) {
  const QString map = path("kept.snm"), level = path("kept.lvl");
  const QByteArray oldMap = mapBytes({{kindBrick, cellOf(1, 1)}}), oldLevel = "20\r\n20\r\n";
  put(map, oldMap);
  put(level, oldLevel);
  ASSERT_TRUE(document.load(map).ok());
  ASSERT_EQ(::chmod(QFile::encodeName(map).constData(), 0444), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(level).constData(), 0444), 0);
  document.board().place(kindJumper, 4, 4);
  for (const ChangedFile ifChanged : {ChangedFile::refuse, ChangedFile::overwrite}) {
    const Result<> saved = document.save(map, ifChanged);
    EXPECT_FALSE(saved.ok());
    EXPECT_EQ(saved.failureKind(), FailureKind::readOnly);
    EXPECT_TRUE(saved.error().contains(map) && saved.error().contains(QStringLiteral("только для чтения")))
        << saved.error().toStdString();
  }
  const Result<> exported = document.exportLevel(level);
  EXPECT_FALSE(exported.ok());
  EXPECT_TRUE(exported.error().contains(level) && exported.error().contains(QStringLiteral("только для чтения")))
      << exported.error().toStdString();
  EXPECT_EQ(bytesOf(map), oldMap);
  EXPECT_EQ(bytesOf(level), oldLevel);
  EXPECT_EQ(modeOf(map), 0444u);
  EXPECT_EQ(modeOf(level), 0444u);
  EXPECT_TRUE(document.modified());
  EXPECT_EQ(document.board().file(), map);
}

// A name holding %1 or %2 shows as it is in every message, beside the numbers the message gives.
TEST_F(MapDocumentTest, EveryMessageShowsTheFileNameAsItIs) {
  const QString name = QStringLiteral("%1 big %2 %3");
  const QString huge = path("%1 big %2 %3.snm"), level = path("%1 big %2 %3.lvl"), bad = path("%1 big %2 %3 bad.lvl"),
                wide = path("%1 big %2 %3 wide.lvl"), text = path("%1 big %2 %3.txt"),
                readOnly = path("%1 big %2 %3 ro.snm");
  {
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(qint64(1) << 21));
  }
  {
    QFile file(level);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize((qint64(64) << 20) + 1));
  }
  put(bad, "20\r\n20\r\nx7\r\n");
  put(wide, "30\r\n0\r\n");
  put(text, "hello, this is no map at all\n");
  put(readOnly, {});
  ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
  const struct {
    const char* what;
    std::function<Result<>()> act;
    QString file;
    QString says;  // the numbers and words around the name
  } cases[] = {
      {"load of a file too long", [&] { return document.load(huge); }, huge, QStringLiteral("1024 КиБ")},
      {"load of no map", [&] { return document.load(text); }, text, QStringLiteral("не файл карты")},
      {"load of a missing file",
       [&] { return document.load(path("%1 big %2 %3 gone.snm")); },
       path("%1 big %2 %3 gone.snm"),
       {}},
      {"open of a level too long", [&] { return document.load(level); }, level, QStringLiteral("64 МиБ")},
      {"open of a bad number", [&] { return document.load(bad); }, bad, QStringLiteral(", строка 3: «x7»")},
      {"open of a field with no cell", [&] { return document.load(wide); }, wide, QStringLiteral("30 x 0")},
      {"save into a missing folder",
       [&] { return document.save(path("%1 big %2 %3/x.snm")); },
       path("%1 big %2 %3/x.snm"),
       {}},
      {"save over a read-only file", [&] { return document.save(readOnly); }, readOnly,
       QStringLiteral("только для чтения")},
      {"export into a missing folder",
       [&] { return document.exportLevel(path("%1 big %2 %3/x.lvl")); },
       path("%1 big %2 %3/x.lvl"),
       {}},
  };
  for (const auto& c : cases) {
    const Result<> outcome = c.act();
    EXPECT_FALSE(outcome.ok()) << c.what;
    EXPECT_TRUE(outcome.error().startsWith(c.file)) << c.what << ": " << outcome.error().toStdString();
    EXPECT_TRUE(outcome.error().contains(c.says)) << c.what << ": " << outcome.error().toStdString();
    EXPECT_EQ(outcome.error().count(name), 1) << c.what << ": " << outcome.error().toStdString();
  }
}

// Names of any length the file system takes and in any bytes load, save and export; the name shows
// its odd bytes as \xNN.
TEST_F(MapDocumentTest, AnyNameTheFileSystemTakesLoadsSavesAndExports) {
  const QByteArray folder = encodePath(temp.path()) + '/';
  const struct {
    const char* what;
    QByteArray name;
    QString shown;
  } cases[] = {
      {"250 bytes", QByteArray(246, 'n') + ".snm", QString(246, QChar('n')) + ".snm"},
      {"255 bytes", QByteArray(251, 'n') + ".snm", QString(251, QChar('n')) + ".snm"},
      {"not UTF-8", "\xff\xfe garden.snm", QStringLiteral("\\xff\\xfe garden.snm")},
  };
  for (const auto& c : cases) {
    const QString file = decodePath(folder + c.name);
    put(file, mapBytes({{kindBrick, cellOf(1, 1)}}));
    const Result<> loaded = document.load(file);
    ASSERT_TRUE(loaded.ok()) << c.what << ": " << loaded.error().toStdString();
    EXPECT_EQ(document.name(), c.shown) << c.what;
    document.board().place(kindJumper, 2, 2);
    const Result<> saved = document.save(file);
    EXPECT_TRUE(saved.ok()) << c.what << ": " << saved.error().toStdString();
    EXPECT_EQ(bytesOf(file), mapBytes(document.records())) << c.what;
    const QString level = decodePath(folder + c.name.chopped(4) + ".lvl");
    const Result<> exported = document.exportLevel(level);
    EXPECT_TRUE(exported.ok()) << c.what << ": " << exported.error().toStdString();
    EXPECT_EQ(bytesOf(level).toStdString(), levelTextOf(document.records()).text) << c.what;
    ASSERT_EQ(::unlink(encodePath(file).constData()), 0) << c.what;
    ASSERT_EQ(::unlink(encodePath(level).constData()), 0) << c.what;
  }
}

TEST_F(MapDocumentTest, AnOpenedLevelReplacesTheBoardAndItsSizeAsOneUndoStep) {
  const QString level = path("level.lvl");
  put(level, "30\r\n22\r\n4\r\n3\r\n3\r\n10\r\n0\r\n-1\r\n");
  document.board().place(kindTailer, 5, 5);
  const Result<> opened = document.load(level);
  ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
  EXPECT_TRUE(opened.notes().isEmpty());
  EXPECT_EQ(document.board().shape(), (BoardShape{30, 22, BoardFormat::level}));
  EXPECT_EQ(document.board().count(kindBlock), 1);
  EXPECT_EQ(document.board().count(kindJumper), 1);
  EXPECT_FALSE(document.modified());
  document.board().undoStack()->undo();
  EXPECT_EQ(document.board().shape(), BoardShape{});
  EXPECT_EQ(document.board().records(), (std::vector<MapRecord>{{kindTailer, cellOf(5, 5)}}));
  document.board().undoStack()->redo();
  EXPECT_EQ(document.board().shape().width, 30);
}

TEST_F(MapDocumentTest, ExportWritesTheLevelWithItsNotes) {
  const struct {
    const char* name;
    std::vector<MapRecord> board;
    std::optional<BoardElement> inHand;  // its id is the board's own
    bool noted;                          // the level is written with notes to look at
  } cases[] = {
      {"start placed", {{kindJumper, cellOf(5, 5)}, {kindBrick, cellOf(1, 1)}}, std::nullopt, false},
      {"start in hand", {{kindBrick, cellOf(1, 1)}}, BoardElement{0, kindJumper, 5, 5}, false},
      {"no start", {{kindBrick, cellOf(1, 1)}}, std::nullopt, true},
  };
  for (const auto& c : cases) {
    document.board().replace(c.board, QStringLiteral("test"));
    if (c.inHand) document.board().beginInHand(c.inHand->kind, c.inHand->x, c.inHand->z);
    const QString level = path(c.name) + QStringLiteral(".lvl");
    const Result<> exported = document.exportLevel(level);
    ASSERT_TRUE(exported.ok()) << c.name << ": " << exported.error().toStdString();
    EXPECT_EQ(!exported.notes().isEmpty(), c.noted) << c.name << ": " << exported.notes().join('\n').toStdString();
    EXPECT_EQ(bytesOf(level).toStdString(), levelTextOf(document.records()).text) << c.name;
  }
  const QString nowhere = path("no-such-folder/x.lvl");
  const Result<> failed = document.exportLevel(nowhere);
  EXPECT_FALSE(failed.ok());
  EXPECT_TRUE(failed.error().contains(nowhere)) << failed.error().toStdString();
}

TEST_F(MapDocumentTest, ExportOfAMapFileEndsWithItsExitCode) {
  const QString good = path("good.snm"), noStart = path("nostart.snm");
  put(good, mapBytes({{kindJumper, cellOf(5, 5)}, {kindBrick, cellOf(1, 1)}}));
  put(noStart, mapBytes({{kindBrick, cellOf(1, 1)}}));
  const struct {
    QString map, level;
    int code;
    QString says;  // in `out` for notes, `err` for errors
  } cases[] = {
      {good, path("good.lvl"), 0, {}},
      {noStart, path("nostart.lvl"), 1,
       QCoreApplication::translate("LevelMap",
                                   "There is no jumper on the field: the snake has no start, it will begin in a corner "
                                   "of the wall and lose at once.")},
      {path("missing.snm"), path("missing.lvl"), 2, path("missing.snm")},
      {good, path("no-such-folder/x.lvl"), 2, path("no-such-folder/x.lvl")},
      {good, good, 2, good},  // never over the map itself
  };
  for (const auto& c : cases) {
    const QByteArray mapBefore = bytesOf(c.map);
    const Result<> run = MapDocument::exportFile(c.map, c.level);
    const std::string what = c.level.toStdString();
    EXPECT_EQ(exportExitCode(run), c.code) << what;
    EXPECT_TRUE((c.code == 2 ? run.error() : run.notes().join('\n')).contains(c.says)) << what;
    if (c.level != c.map) {
      EXPECT_EQ(QFileInfo::exists(c.level), c.code != 2) << what;
    }
    EXPECT_EQ(bytesOf(c.map), mapBefore) << what;
  }
  // Written as Save writes the board as a level.
  ASSERT_TRUE(document.load(good).ok());
  ASSERT_TRUE(document.save(path("saved.lvl")).ok());
  EXPECT_EQ(bytesOf(path("good.lvl")), bytesOf(path("saved.lvl")));
}

TEST_F(MapDocumentTest, AStartIsAskedForUnlessThereIsExactlyOne) {
  const struct {
    const char* name;
    std::vector<MapRecord> board;
    std::optional<BoardElement> inHand;
    bool asked;
  } cases[] = {
      {"none", {{kindBrick, cellOf(1, 1)}}, std::nullopt, true},
      {"one", {{kindJumper, cellOf(2, 2)}}, std::nullopt, false},
      {"one in hand", {}, BoardElement{0, kindJumper, 2, 2}, false},
      {"two", {{kindJumper, cellOf(2, 2)}}, BoardElement{0, kindJumper, 3, 3}, true},
  };
  for (const auto& c : cases) {
    document.board().replace(c.board, QStringLiteral("test"));
    if (c.inHand) document.board().beginInHand(c.inHand->kind, c.inHand->x, c.inHand->z);
    EXPECT_EQ(!document.startNote().isEmpty(), c.asked) << c.name;
  }
}

TEST_F(MapDocumentTest, PlayWithoutTheGameSaysWhereItLooked) {
  document.board().place(kindJumper, 2, 2);
  QObject owner;
  const Result<GameRun*> start = document.play(temp.path(), &owner);
  EXPECT_FALSE(start);
  EXPECT_EQ(start.failureKind(), FailureKind::notFound);
  EXPECT_TRUE(start.error().contains(QStringLiteral("/data/vorlix")) &&
              start.error().contains(QStringLiteral("/libexec/vorlix/vorlix")))
      << start.error().toStdString();
}

// A file without the level's width and height is no level: the game stops on it and the checker refuses
// it, so opening it leaves the board as it was and says why, at the line the text ends on.
TEST_F(MapDocumentTest, OpeningAFileWithNoLevelIsRefusedWithItsReason) {
  const struct {
    const char* name;
    QByteArray text;
    int endLine;
  } cases[] = {
      {"empty.lvl", QByteArray(), 1},
      {"ones.lvl", QByteArray(7, '\x01'), 1},
      {"width.lvl", QByteArray("20\r\n"), 2},
      {"blank.lvl", QByteArray("\r\n  \r\n\t\r\n"), 4},
  };
  document.board().place(kindJumper, 4, 4);
  ASSERT_TRUE(document.save(path("kept.snm")).ok());
  const std::vector<BoardElement> before = document.board().elements();
  const int steps = document.board().undoStack()->count();
  for (const auto& c : cases) {
    const QString level = path(c.name);
    put(level, c.text);
    const Result<> outcome = document.load(level);
    const std::string what = c.name;
    EXPECT_FALSE(outcome.ok()) << what;
    EXPECT_EQ(outcome.error().toStdString(),
              QStringLiteral("%1, строка %2: уровня нет: текст кончается раньше ширины и высоты.")
                  .arg(level)
                  .arg(c.endLine)
                  .toStdString());
    EXPECT_EQ(document.board().elements(), before) << what;
    EXPECT_EQ(document.name(), QStringLiteral("kept.snm")) << what;
    EXPECT_FALSE(document.modified()) << what;
  }
  EXPECT_EQ(replacing, 0);
  // Nor is a refused open left in the undo history.
  EXPECT_EQ(document.board().undoStack()->count(), steps);
}

// A value refused for bytes that show nothing in front of it (a byte-order mark, as some editors write
// one) is shown with those bytes written out.
TEST_F(MapDocumentTest, AValueWithInvisibleBytesInFrontShowsThem) {
  const QString level = path("bom.lvl");
  put(level,
      "\xEF\xBB\xBF"
      "12\r\n8\r\n");
  const Result<> opened = document.load(level);
  ASSERT_FALSE(opened.ok());
  EXPECT_TRUE(opened.error().contains(QStringLiteral("\\xEF\\xBB\\xBF12"))) << opened.error().toStdString();
}

// The field a level file lays out in the game.
std::string fieldOf(const QString& path) {
  const LevelFileRead read = readLevelFile(encodePath(path).toStdString());
  return read.fault == LevelFault::none ? fieldText(read.level) : "no level";
}

// Every level the game plays opens, and saved unchanged lays out the very same field.
TEST_F(MapDocumentTest, EachShippedLevelSavedUnchangedLaysOutTheSameField) {
  const struct {
    const char* name;
    BoardShape shape;
    int blocks, tailers, bricks;
  } levels[] = {{"intro.lvl", {22, 15, BoardFormat::level}, 0, 6, 0},
                {"a little disadvantage.lvl", {26, 18, BoardFormat::level}, 4, 0, 24},
                {"claustrophobia.lvl", {30, 22, BoardFormat::level}, 80, 0, 0},
                {"field, the.lvl", {44, 30, BoardFormat::level}, 15, 63, 0},
                {"right now!.lvl", {40, 28, BoardFormat::level}, 0, 0, 58}};
  for (const auto& level : levels) {
    const QString shipped = QStringLiteral(VORLIX_LEVELS "/") + level.name, copy = path(level.name);
    ASSERT_TRUE(QFile::copy(shipped, copy)) << level.name;
    const Result<> opened = document.load(copy);
    ASSERT_TRUE(opened.ok()) << level.name << ": " << opened.error().toStdString();
    EXPECT_TRUE(opened.notes().isEmpty()) << level.name << ": " << opened.notes().join('\n').toStdString();
    const Board& board = document.board();
    EXPECT_EQ(board.shape(), level.shape) << level.name;
    EXPECT_EQ(board.count(kindBlock), level.blocks) << level.name;
    EXPECT_EQ(board.count(kindTailer), level.tailers) << level.name;
    EXPECT_EQ(board.count(kindBrick), level.bricks) << level.name;
    EXPECT_EQ(board.count(kindJumper), 1) << level.name;
    const Result<> saved = document.save(copy);
    ASSERT_TRUE(saved.ok()) << level.name << ": " << saved.error().toStdString();
    EXPECT_EQ(fieldOf(copy), fieldOf(shipped)) << level.name;
  }
}

// One value a line, as the game's files are.
QByteArray levelLines(std::initializer_list<int64_t> values) {
  QByteArray text;
  for (int64_t v : values) text += QByteArray::number(v) + "\r\n";
  return text;
}

// A level opened and saved unchanged lays out the field it was read as, whatever the kinds in it: a
// block the game's 16-bit grid reads as -1 stays a block and no start, a start on the border under a
// later wall keeps the wall. A block shows the kind its record has.
TEST_F(MapDocumentTest, ALevelSavedUnchangedLaysOutTheFieldItWasRead) {
  const struct {
    const char* what;
    QByteArray text;
    int32_t blockValue;  // of the block at (1, 1) or on the border at (3, -1); 0: none there
  } cases[] = {
      {"block 65535 is -1 in the grid", levelLines({12, 8, 1, 1, 65535, 5, 5, -1}), 65535},
      {"block 131071 is -1 in the grid", levelLines({12, 8, 1, 1, 131071, 5, 5, -1}), 131071},
      {"a start on the border under a wall", levelLines({12, 8, 5, 8, -1, 5, 8, 1}), 0},
      {"a start on the left border under a wall", levelLines({12, 8, -1, 3, -1, -1, 3, 65537}), 0},
      {"kind 3", levelLines({8, 6, 1, 1, 3, 4, 4, -1}), 3},
      {"kind 32767", levelLines({8, 6, 1, 1, 32767, 4, 4, -1}), 32767},
      {"kind 32768", levelLines({8, 6, 1, 1, 32768, 4, 4, -1}), 32768},
      {"kind 65535", levelLines({8, 6, 1, 1, 65535, 4, 4, -1}), 65535},
      {"kind 65539", levelLines({8, 6, 1, 1, 65539, 4, 4, -1}), 65539},
      {"kind -5", levelLines({8, 6, 1, 1, -5, 4, 4, -1}), -5},
      {"kind 65535 on the border", levelLines({8, 6, 3, -1, 65535, 4, 4, -1}), 65535},
      {"kind -5 on the border", levelLines({8, 6, 3, -1, -5, 4, 4, -1}), -5},
      {"kind -1 twice", levelLines({8, 6, 1, 1, -1, 4, 4, -1}), 0},
      {"kind -1 twice, the first on the border", levelLines({8, 6, 3, -1, -1, 4, 4, -1}), 0},
      {"kind -1 twice in one border cell", levelLines({8, 6, 3, -1, -1, 3, -1, -1}), 0},
  };
  for (const auto& c : cases) {
    const QString level = path("kept.lvl"), copy = path("original.lvl");
    put(level, c.text);
    put(copy, c.text);
    ASSERT_TRUE(document.load(level).ok()) << c.what;
    if (c.blockValue != 0) {
      std::optional<BoardElement> block = document.board().topAt(1, 1);
      if (!block || block->kind != kindBlock) block = document.board().topAt(3, -1);
      ASSERT_TRUE(block && block->kind == kindBlock) << c.what;
      EXPECT_EQ(block->value, c.blockValue) << c.what;
    }
    const Result<> saved = document.save(level);
    ASSERT_TRUE(saved.ok()) << c.what << ": " << saved.error().toStdString();
    EXPECT_EQ(fieldOf(level), fieldOf(copy)) << c.what << "\nsaved as:\n" << bytesOf(level).toStdString();
  }
}

// Each kind of element is placed, saved in the level, and comes back where it was, as it was.
TEST_F(MapDocumentTest, EveryKindGoesThroughPlaceSaveAndReopen) {
  const QString level = path("kinds.lvl");
  put(level, "8\r\n6\r\n0\r\n0\r\n-1\r\n");
  const struct {
    ElementKind kind;
    int32_t x, z, value;
  } cases[] = {{kindBrick, 3, 2, 0},    {kindTailer, 4, 2, 0},  {kindBlock, 5, 2, firstBlockValue},
               {kindOpening, -1, 3, 0}, {kindOpening, 8, 0, 0}, {kindOpening, 2, 6, 0},
               {kindJumper, 6, 5, 0}};
  for (const auto& c : cases) {
    ASSERT_TRUE(document.load(level).ok());
    ASSERT_TRUE(document.board().place(c.kind, c.x, c.z)) << c.kind;
    EXPECT_EQ(document.board().count(c.kind), c.kind == kindJumper ? 2 : 1) << c.kind;
    ASSERT_TRUE(document.save(level).ok()) << c.kind;
    MapDocument other;
    ASSERT_TRUE(other.load(level).ok()) << c.kind;
    const std::optional<BoardElement> back = other.board().topAt(c.x, c.z);
    ASSERT_TRUE(back) << c.kind;
    EXPECT_EQ(back->kind, c.kind);
    EXPECT_EQ(back->value, c.value) << c.kind;
    // Removed and saved, the cell is as it was before.
    ASSERT_TRUE(other.board().remove(back->id));
    ASSERT_TRUE(other.save(level).ok());
    put(level, "8\r\n6\r\n0\r\n0\r\n-1\r\n");
  }
  // An opening has no place inside the field.
  ASSERT_TRUE(document.load(level).ok());
  EXPECT_FALSE(document.board().place(kindOpening, 3, 3));
  EXPECT_FALSE(document.modified());
}

// Save writes the kind of file the board came from; a map only where the board is one.
TEST_F(MapDocumentTest, SaveAsAMapOnlyWhereTheBoardIsOne) {
  const QString level = path("small.lvl");
  put(level, "20\r\n20\r\n3\r\n3\r\n2\r\n5\r\n5\r\n-1\r\n");
  ASSERT_TRUE(document.load(level).ok());
  // Saved as it came: a level, edited.
  document.board().place(kindBrick, 1, 1);
  ASSERT_TRUE(document.save(level).ok());
  EXPECT_TRUE(bytesOf(level).startsWith("20\r\n20\r\n"));
  // 20 x 20 of map kinds: a map too, which the board then is.
  const QString map = path("small.snm");
  ASSERT_TRUE(document.save(map).ok());
  EXPECT_EQ(bytesOf(map),
            mapBytes({{kindTailer, cellOf(3, 3)}, {kindBrick, cellOf(1, 1)}, {kindJumper, cellOf(5, 5)}}));
  EXPECT_EQ(document.board().shape(), BoardShape{});
  // A block or another size is no map: refused with the reason, nothing written, the work unsaved.
  const struct {
    const char* what;
    std::function<void()> make;
    QString says;
  } refusals[] = {
      {"a block", [&] { document.board().place(kindBlock, 2, 2); }, QStringLiteral("1")},
      {"another size",
       [&] {
         document.clear({30, 20, BoardFormat::level});
       },
       QStringLiteral("30 x 20")},
  };
  for (const auto& r : refusals) {
    r.make();
    const QString refused = path("refused.snm");
    const Result<> saved = document.save(refused);
    EXPECT_FALSE(saved.ok()) << r.what;
    EXPECT_TRUE(saved.error().contains(refused) && saved.error().contains(r.says))
        << r.what << ": " << saved.error().toStdString();
    EXPECT_TRUE(saved.error().contains(QStringLiteral(".lvl"))) << saved.error().toStdString();
    EXPECT_FALSE(QFileInfo::exists(refused)) << r.what;
  }
  // A map saved as a level takes its border.
  ASSERT_TRUE(document.load(map).ok());
  ASSERT_TRUE(document.save(path("grown.lvl")).ok());
  EXPECT_EQ(document.board().shape(), (BoardShape{20, 20, BoardFormat::level}));
  EXPECT_EQ(fieldOf(path("grown.lvl")), fieldOf(level));
}

// New takes a size: 20 x 20 is a map, any other a level; undo gives the board before back.
TEST_F(MapDocumentTest, NewBoardsTakeTheirSize) {
  document.board().place(kindBrick, 1, 1);
  const struct {
    BoardShape shape;
  } cases[] = {{{}}, {{44, 30, BoardFormat::level}}, {{1, 1, BoardFormat::level}}, {{100, 100, BoardFormat::level}}};
  for (const auto& c : cases) {
    document.clear(c.shape);
    EXPECT_EQ(document.board().shape(), c.shape);
    EXPECT_TRUE(document.board().elements().empty());
    EXPECT_EQ(document.name(), QStringLiteral("Без имени"));
    EXPECT_FALSE(document.modified());
  }
  // A corner of the largest still takes an element, and its level keeps the size.
  ASSERT_TRUE(document.board().place(kindOpening, 100, 100));
  ASSERT_TRUE(document.board().place(kindJumper, 99, 99));
  ASSERT_TRUE(document.save(path("hundred.lvl")).ok());
  EXPECT_TRUE(bytesOf(path("hundred.lvl")).startsWith("100\r\n100\r\n99\r\n99\r\n-1\r\n"));  // the start comes first
}

// The level checks run on every level saved; their findings name the board's own cells, and an edit
// takes them away, as it may have moved what they name.
TEST_F(MapDocumentTest, FindingsOfASavedLevelNameTheBoardsCells) {
  int told = 0;
  QObject::connect(&document, &MapDocument::findingsChanged, [&] { ++told; });
  document.clear({6, 4, BoardFormat::level});
  document.board().place(kindJumper, 2, 2);
  document.board().place(kindBrick, 2, 1);    // above the start
  document.board().place(kindOpening, 6, 3);  // the right border opened; and too small a field for the targets
  const QString level = path("checked.lvl");
  ASSERT_TRUE(document.save(level).ok());
  EXPECT_EQ(told, 1);
  EXPECT_EQ(document.findings().size(), 3) << document.findings().join('\n').toStdString();
  EXPECT_EQ(document.findingCells(), (std::vector<CellCoords>{{2, 1}, {6, 3}}));
  EXPECT_TRUE(document.findings().join('\n').contains(QStringLiteral("(2, 1)")))
      << document.findings().join('\n').toStdString();
  // Each finding with its own cell, in the same order: the one about the whole field has none.
  EXPECT_EQ(document.cellOfEachFinding(),
            (std::vector<std::optional<CellCoords>>{CellCoords{2, 1}, CellCoords{6, 3}, std::nullopt}));
  EXPECT_TRUE(document.findings()[1].contains(QStringLiteral("(6, 3)"))) << document.findings()[1].toStdString();
  document.board().remove(document.board().topAt(2, 1)->id);
  EXPECT_TRUE(document.findings().isEmpty());
  EXPECT_TRUE(document.findingCells().empty());
  EXPECT_TRUE(document.cellOfEachFinding().empty());
  // A map is no level: saving one checks nothing.
  document.clear();
  ASSERT_TRUE(document.save(path("plain.snm")).ok());
  EXPECT_TRUE(document.findings().isEmpty());
}

// The element in hand is saved where it stands, as placed, but an opening held inside the field has
// no border cell to open and is not written.
TEST_F(MapDocumentTest, TheElementInHandOfALevelIsSavedWhereItCanStand) {
  document.clear({6, 4, BoardFormat::level});
  const struct {
    BoardElement held;
    QByteArray records;  // after the size
  } cases[] = {{{0, kindBlock, 2, 2, firstBlockValue}, "2\r\n2\r\n3\r\n"},
               {{0, kindOpening, -1, 2}, "-1\r\n2\r\n0\r\n"},
               {{0, kindOpening, 2, 2}, ""},
               {{0, kindJumper, 0, 3}, "0\r\n3\r\n-1\r\n"}};
  for (const auto& c : cases) {
    const QString level = path("held.lvl");
    document.board().beginInHand(c.held.kind, c.held.x, c.held.z);
    ASSERT_TRUE(document.save(level, ChangedFile::overwrite).ok());
    EXPECT_EQ(bytesOf(level), "6\r\n4\r\n" + c.records) << c.held.kind;
    EXPECT_TRUE(document.board().elements().empty());
  }
}

}  // namespace
