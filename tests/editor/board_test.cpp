// The board model without widgets: edits and their undo, the level export checked against the game's
// own loader, and the folder the game is played in.
#include "board.h"
#include "files.h"
#include "language.h"
#include "levelmap.h"
#include "play.h"
#include "levelfile.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <climits>
#include <cmath>
#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace {

struct Placed {
  int32_t kind, x, z;
  bool operator==(const Placed&) const = default;
};

std::vector<Placed> contents(const Board& board) {
  std::vector<Placed> out;
  for (const BoardElement& e : board.elements()) out.push_back({e.kind, e.x, e.z});
  return out;
}

std::ostream& operator<<(std::ostream& out, const Placed& p) {
  return out << "{" << p.kind << ", " << p.x << ", " << p.z << "}";
}

std::string readText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

void writeText(const QString& path, const std::string& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text.data(), static_cast<qint64>(text.size()));
}

// Every edit undoes to the board before it and redoes to the board after it, ids included.
void expectUndoRedo(Board& board, const std::vector<BoardElement>& before) {
  const std::vector<BoardElement> after = board.elements();
  board.undoStack()->undo();
  EXPECT_EQ(board.elements(), before);
  board.undoStack()->redo();
  EXPECT_EQ(board.elements(), after);
}

}  // namespace

TEST(Board, EachEditIsOneUndoStep) {
  Board board;
  int changes = 0;
  QObject::connect(&board, &Board::changed, [&] { ++changes; });
  std::vector<BoardElement> before = board.elements();
  const int32_t brick = *board.place(kindBrick, 3, 5);
  expectUndoRedo(board, before);
  before = board.elements();
  board.place(kindTailer, 4, 5);
  expectUndoRedo(board, before);
  before = board.elements();
  ASSERT_TRUE(board.move(brick, 10, 10));
  expectUndoRedo(board, before);
  before = board.elements();
  ASSERT_TRUE(board.remove(brick));
  expectUndoRedo(board, before);
  before = board.elements();
  board.replace({{kindJumper, cellOf(1, 1)}, {kindBrick, cellOf(2, 2)}}, "load");
  expectUndoRedo(board, before);
  before = board.elements();
  board.clear();
  expectUndoRedo(board, before);
  EXPECT_EQ(board.undoStack()->count(), 6);
  EXPECT_GT(changes, 6);
  // Undo all the way gives the empty board back.
  while (board.undoStack()->canUndo()) board.undoStack()->undo();
  EXPECT_TRUE(board.elements().empty());
}

TEST(Board, OneElementPerCellWhenPlacingOrMoving) {
  Board board;
  board.place(kindBrick, 2, 2);
  const int32_t tailer = *board.place(kindTailer, 3, 3);
  board.place(kindJumper, 2, 2);  // replaces the brick
  EXPECT_EQ(contents(board), (std::vector<Placed>{{kindTailer, 3, 3}, {kindJumper, 2, 2}}));
  board.move(tailer, 2, 2);  // replaces the jumper, keeps its own place in the order
  EXPECT_EQ(contents(board), (std::vector<Placed>{{kindTailer, 2, 2}}));
  board.undoStack()->undo();
  board.undoStack()->undo();
  EXPECT_EQ(contents(board), (std::vector<Placed>{{kindBrick, 2, 2}, {kindTailer, 3, 3}}));
  // Edits that change nothing are no undo steps.
  const int steps = board.undoStack()->count();
  EXPECT_FALSE(board.move(tailer, 3, 3));
  EXPECT_FALSE(board.remove(9999));
  EXPECT_FALSE(board.place(7, 1, 1));
  EXPECT_EQ(board.undoStack()->count(), steps);
}

TEST(Board, LoadKeepsSeveralElementsInOneCellAndDropsUnknownKinds) {
  Board board;
  board.replace({{kindBrick, 21}, {kindTailer, 21}, {9, 21}, {kindJumper, -1}}, "load");
  EXPECT_EQ(contents(board), (std::vector<Placed>{{kindBrick, 1, 1}, {kindTailer, 1, 1}, {kindJumper, -1, 0}}));
  // The top one in a cell is the last placed there; deleting takes one at a time.
  EXPECT_EQ(board.topAt(1, 1)->kind, kindTailer);
  board.remove(board.topAt(1, 1)->id);
  EXPECT_EQ(board.topAt(1, 1)->kind, kindBrick);
  EXPECT_EQ(board.count(kindBrick), 1);
  EXPECT_EQ(board.count(kindTailer), 0);
}

// The element in hand is an edit left open: no step, no change and no element of the board until it is
// committed, then one step under the id it had in hand; cancelled, nothing happened.
TEST(Board, TheElementInHandIsAnOpenEditCommittedOrCancelled) {
  Board board;
  const int32_t brick = *board.place(kindBrick, 3, 5);
  board.setClean();
  int changes = 0;
  QObject::connect(&board, &Board::changed, [&] { ++changes; });
  const std::optional<int32_t> held = board.beginInHand(kindJumper, 0, 0);
  ASSERT_TRUE(held);
  EXPECT_NE(*held, brick);
  board.moveInHand(3, 5);
  EXPECT_EQ(board.inHand(), (BoardElement{*held, kindJumper, 3, 5}));
  EXPECT_EQ(contents(board), (std::vector<Placed>{{kindBrick, 3, 5}}));
  EXPECT_FALSE(board.byId(*held));
  EXPECT_EQ(board.topAt(3, 5)->id, brick);
  EXPECT_EQ(board.undoStack()->count(), 1);
  EXPECT_TRUE(board.isClean());
  EXPECT_EQ(changes, 0);
  // Undo and redo go past it: it stays in hand.
  board.undoStack()->undo();
  board.undoStack()->redo();
  EXPECT_EQ(board.inHand(), (BoardElement{*held, kindJumper, 3, 5}));
  // Committed, it replaces what stood in its cell as a place does, one step; undo takes it off the
  // board and does not put it back in hand.
  changes = 0;
  EXPECT_EQ(board.commitInHand(), held);
  EXPECT_FALSE(board.inHand());
  EXPECT_EQ(board.elements(), (std::vector<BoardElement>{{*held, kindJumper, 3, 5}}));
  EXPECT_EQ(board.undoStack()->count(), 2);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(board.commitInHand());
  EXPECT_EQ(board.undoStack()->count(), 2);
  board.undoStack()->undo();
  EXPECT_EQ(contents(board), (std::vector<Placed>{{kindBrick, 3, 5}}));
  EXPECT_FALSE(board.inHand());
  // Cancelled: the board as it was, nothing to undo.
  board.beginInHand(kindTailer, 7, 7);
  board.cancelInHand();
  EXPECT_FALSE(board.inHand());
  EXPECT_EQ(contents(board), (std::vector<Placed>{{kindBrick, 3, 5}}));
  EXPECT_EQ(board.contents(), board.elements());
  // A kind the board has no element for is never in hand; a new one replaces the one held.
  EXPECT_FALSE(board.beginInHand(7, 1, 1));
  EXPECT_FALSE(board.inHand());
  const int32_t first = *board.beginInHand(kindBrick, 1, 1);
  const int32_t second = *board.beginInHand(kindTailer, 2, 2);
  EXPECT_NE(first, second);
  EXPECT_EQ(board.inHand(), (BoardElement{second, kindTailer, 2, 2}));
}

// What the element in hand adds to the board as written, and whether it can be committed there.
TEST(Board, TheElementInHandCountsAsPlacedWhereItCanStand) {
  const BoardShape level{6, 4, BoardFormat::level};
  const struct {
    const char* name;
    BoardShape shape;
    Placed held;
    bool added;    // last of the contents
    bool commits;  // else it stays in hand
  } cases[] = {
      {"on an empty cell", {}, {kindBrick, 4, 4}, true, true},
      {"over another kind", {}, {kindTailer, 2, 2}, true, true},
      // As right after a Shift placing: written once, and a click still places it (replacing that one).
      {"over its own kind", {}, {kindBrick, 2, 2}, false, true},
      {"a block with its first value", level, {kindBlock, 0, 0}, true, true},
      {"an opening on the border", level, {kindOpening, -1, 2}, true, true},
      {"an opening inside the field", level, {kindOpening, 2, 2}, false, false},
      {"an opening on a map", {}, {kindOpening, 0, 0}, false, false},
  };
  for (const auto& c : cases) {
    Board board;
    board.clear(c.shape);
    const BoardElement standing{*board.place(kindBrick, 2, 2), kindBrick, 2, 2};
    const int32_t id = *board.beginInHand(c.held.kind, c.held.x, c.held.z);
    const BoardElement held{id, c.held.kind, c.held.x, c.held.z, c.held.kind == kindBlock ? firstBlockValue : 0};
    EXPECT_EQ(board.inHand(), held) << c.name;
    std::vector<BoardElement> expected{standing};
    if (c.added) expected.push_back(held);
    EXPECT_EQ(board.contents(), expected) << c.name;
    const int steps = board.undoStack()->count();
    EXPECT_EQ(board.commitInHand().has_value(), c.commits) << c.name;
    EXPECT_EQ(board.undoStack()->count(), steps + (c.commits ? 1 : 0)) << c.name;
    EXPECT_EQ(board.inHand().has_value(), !c.commits) << c.name;
    if (c.commits) {
      EXPECT_EQ(board.topAt(c.held.x, c.held.z), held) << c.name;
    }
  }
}

// Loading, restoring or emptying the board lets go of the element in hand: it was over the board that went.
TEST(Board, ABoardReplacedLetsGoOfTheElementInHand) {
  const struct {
    const char* name;
    bool placedFirst;
    std::function<void(Board&)> replace;
  } cases[] = {
      {"a map loaded", true,
       [](Board& b) {
         b.replace({{kindJumper, cellOf(1, 1)}}, "load", QString());
       }},
      {"a level opened", true,
       [](Board& b) {
         b.replace({{0, kindBlock, 1, 1, firstBlockValue}}, {6, 4, BoardFormat::level}, "load", "x.lvl");
       }},
      {"a new map", true, [](Board& b) { b.clear(); }},
      {"a new map over an empty one", false, [](Board& b) { b.clear(); }},
  };
  for (const auto& c : cases) {
    Board board;
    if (c.placedFirst) board.place(kindBrick, 2, 2);
    board.beginInHand(kindTailer, 5, 5);
    int changes = 0;
    QObject::connect(&board, &Board::changed, [&] { ++changes; });
    c.replace(board);
    EXPECT_FALSE(board.inHand()) << c.name;
    EXPECT_EQ(board.contents(), board.elements()) << c.name;
    EXPECT_GE(changes, 1) << c.name << ": whatever shows the board hears of it";
  }
}

// A block keeps a value only where the game's 16-bit grid lays it out as a block: 65536 is floor there,
// 65537 a wall, -1 a start; 65535 and -5 are blocks.
TEST(Board, ABlockTakesOnlyAValueTheGameLaysOutAsABlock) {
  Board board;
  board.clear({8, 6, BoardFormat::level});
  const struct {
    int32_t value, kept;
  } cases[] = {{3, 3},
               {65535, 65535},
               {-5, -5},
               {65539, 65539},
               {65536, firstBlockValue},
               {65537, firstBlockValue},
               {131074, firstBlockValue},
               {-1, firstBlockValue},
               {0, firstBlockValue},
               {2, firstBlockValue}};
  for (const auto& c : cases) {
    ASSERT_TRUE(board.place(kindBlock, 1, 1, c.value)) << c.value;
    EXPECT_EQ(board.topAt(1, 1)->value, c.kept) << c.value;
  }
}

TEST(Board, CleanStateFollowsSaveAndUndo) {
  Board board;
  EXPECT_TRUE(board.isClean());
  board.place(kindBrick, 1, 1);
  EXPECT_FALSE(board.isClean());
  board.undoStack()->undo();
  EXPECT_TRUE(board.isClean());
  board.place(kindBrick, 1, 1);
  board.setClean();
  board.place(kindBrick, 2, 1);
  EXPECT_FALSE(board.isClean());
  board.undoStack()->undo();
  EXPECT_TRUE(board.isClean());
}

TEST(Board, TheFileFollowsUndoAndRedo) {
  // Open good, edit, load other, then undo and redo: each board keeps the file it came from, and the
  // name given by a save stays through undoing plain edits.
  Board board;
  board.replace({{kindBrick, 1}}, "load", QStringLiteral("/maps/good.snm"));
  board.place(kindTailer, 5, 5);
  board.replace({{kindJumper, 2}}, "load", QStringLiteral("/maps/other.snm"));
  board.replace({{kindJumper, 3}}, "import", QString());
  const struct {
    const char* step;
    bool undo;
    QString file;
  } steps[] = {{"undo the import", true, "/maps/other.snm"},     {"undo the load", true, "/maps/good.snm"},
               {"undo the edit", true, "/maps/good.snm"},        {"undo the first load", true, ""},
               {"redo the first load", false, "/maps/good.snm"}, {"redo the edit", false, "/maps/good.snm"},
               {"redo the load", false, "/maps/other.snm"},      {"redo the import", false, ""}};
  for (const auto& s : steps) {
    if (s.undo) board.undoStack()->undo();
    else board.undoStack()->redo();
    EXPECT_EQ(board.file(), s.file) << s.step;
  }
  board.setFile(QStringLiteral("/maps/saved.snm"));
  board.place(kindBrick, 9, 9);
  board.undoStack()->undo();
  EXPECT_EQ(board.file(), QStringLiteral("/maps/saved.snm"));
  // A new map belongs to no file, and undoing it gives the name back.
  board.clear();
  EXPECT_TRUE(board.file().isEmpty());
  board.undoStack()->undo();
  EXPECT_EQ(board.file(), QStringLiteral("/maps/saved.snm"));
}

TEST(Board, SnappingHoldsTheCellOnTheBoard) {
  // Local coordinates along the board: the far edge (19.5) rounds to 20 and must stay 19.
  const struct {
    float local;
    int32_t cell;
  } cases[] = {{-0.5f, 0},  {-3, 0},     {0.49f, 0}, {0.5f, 0},   {1.5f, 2},   {2.5f, 2},         {18.5f, 18},
               {19.4f, 19}, {19.5f, 19}, {25, 19},   {1e30f, 19}, {-1e30f, 0}, {std::nanf(""), 0}};
  for (const auto& c : cases) EXPECT_EQ(snapToBoard(c.local), c.cell) << c.local;
}

TEST(Board, HugeCellNumbersSaveAsTheyLoaded) {
  // Records no editor writes, at the ends of the 32-bit range: the same bytes come back, no overflow.
  const std::vector<MapRecord> records{{kindBrick, INT32_MAX},
                                       {kindBrick, INT32_MIN},
                                       {kindTailer, -1},
                                       {kindJumper, 2000000000}};
  Board board;
  board.replace(records, "load");
  EXPECT_EQ(writeMap(board.records()), writeMap(records));
  for (const MapRecord& r : records) EXPECT_EQ(cellOf(cellCoords(r.cell).x, cellCoords(r.cell).z), r.cell);
}

TEST(LevelExport, TextMatchesTheGameFilesAndItsLoader) {
  const std::vector<MapRecord> records{{kindJumper, cellOf(10, 19)},
                                       {kindBrick, cellOf(0, 0)},
                                       {kindTailer, cellOf(19, 19)},
                                       {kindBrick, cellOf(19, 0)}};
  const LevelText level = levelTextOf(records);
  EXPECT_EQ(level.text,
            "20\r\n20\r\n"
            "19\r\n19\r\n2\r\n"
            "0\r\n0\r\n1\r\n19\r\n0\r\n1\r\n"
            "10\r\n19\r\n-1\r\n");
  EXPECT_EQ(level.jumpers, 1);
  // The game's layout: bricks are walls, the tailer floor without objects, the jumper the start, with
  // row 0 the top row (world y = maxY - 1 - row).
  LevelData data;
  LevelError error;
  ASSERT_TRUE(parseLevel(level.text, data, error));
  const LevelLayout field = layOutLevel(data);
  EXPECT_EQ(field.maxX, 21);
  EXPECT_EQ(field.maxY, 21);
  EXPECT_EQ(field.kindAt(1, 20), 1);   // column 0, row 0: top left
  EXPECT_EQ(field.kindAt(20, 20), 1);  // column 19, row 0: top right
  EXPECT_EQ(field.kindAt(20, 1), 2);   // column 19, row 19: bottom right
  EXPECT_EQ(field.kindAt(5, 5), 0);
  EXPECT_EQ(field.start.x, 11);
  EXPECT_EQ(field.start.y, 1);
  EXPECT_TRUE(field.isPassable(11, 2));  // the snake sets off upwards into free floor
}

TEST(LevelExport, NotesAStartMissingOrDoubledAndElementsOffTheBoard) {
  const struct {
    std::vector<MapRecord> records;
    int jumpers, offBoard, notes;
  } cases[] = {
      {{{kindJumper, cellOf(1, 1)}}, 1, 0, 0},
      {{{kindBrick, cellOf(1, 1)}}, 0, 0, 1},
      {{{kindJumper, cellOf(1, 1)}, {kindJumper, cellOf(2, 1)}}, 2, 0, 1},
      {{{kindJumper, cellOf(1, 1)}, {kindBrick, -1}, {kindBrick, 400}, {kindTailer, cellOf(19, 20)}}, 1, 3, 1},
  };
  for (const auto& c : cases) {
    const LevelText level = levelTextOf(c.records);
    EXPECT_EQ(level.jumpers, c.jumpers);
    EXPECT_EQ(level.offBoard, c.offBoard);
    EXPECT_EQ(LevelFormat::writeFromMap(c.records).notes().size(), c.notes);
  }
  // With two jumpers the last one in the file is the start.
  LevelData data;
  LevelError error;
  ASSERT_TRUE(parseLevel(levelTextOf({{kindJumper, cellOf(1, 1)}, {kindJumper, cellOf(5, 5)}}).text, data, error));
  EXPECT_EQ(layOutLevel(data).start.x, 6);
}

TEST(LevelExport, WritesTheFileAndRunsTheLevelChecks) {
  QTemporaryDir temp;
  const QString good = temp.filePath("good.lvl");
  const Result<> ok = exportLevel({{kindJumper, cellOf(10, 10)}, {kindBrick, cellOf(3, 3)}}, good);
  EXPECT_TRUE(ok.ok());
  EXPECT_TRUE(ok.notes().isEmpty()) << ok.notes().join("\n").toStdString();
  EXPECT_EQ(readText(good), levelTextOf({{kindJumper, cellOf(10, 10)}, {kindBrick, cellOf(3, 3)}}).text);
  // Every finding in the editor's language, and each once. No start: the export's own note, not the
  // checker's saying the same again.
  int argc = 1;
  char name[] = "board_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  const bool russian = installEditorLanguage(app) == EditorLanguage::russian;
  const Result<> noStart = exportLevel({{kindBrick, cellOf(3, 3)}}, temp.filePath("nostart.lvl"));
  EXPECT_TRUE(noStart.ok());
  EXPECT_EQ(noStart.notes(),
            QStringList{QCoreApplication::translate("LevelMap",
                                                    "There is no jumper on the field: the snake has no start, it will "
                                                    "begin in a corner of the wall and lose at once.")})
      << noStart.notes().join("\n").toStdString();
  // A wall straight above the start: the checker says the first move costs a life, in that language.
  const QString blockedPath = temp.filePath("blocked.lvl");
  const Result<> blocked = exportLevel({{kindJumper, cellOf(10, 10)}, {kindBrick, cellOf(10, 9)}}, blockedPath);
  ASSERT_EQ(blocked.notes().size(), 1) << blocked.notes().join("\n").toStdString();
  const QString line = blocked.notes()[0];
  EXPECT_TRUE(line.startsWith(blockedPath + QStringLiteral(": "))) << line.toStdString();
  EXPECT_TRUE(line.endsWith(russian ? QStringLiteral("не свободна; первый же ход змейки стоит жизни")
                                    : QStringLiteral("is not free; the snake's first move costs a life")))
      << line.toStdString();
  // A folder that is not there: nothing written, the file named.
  const QString nowhere = temp.filePath("no/such/level.lvl");
  const Result<> failed = exportLevel({{kindJumper, 0}}, nowhere);
  EXPECT_FALSE(failed.ok());
  EXPECT_TRUE(failed.error().contains(nowhere)) << failed.error().toStdString();
  EXPECT_FALSE(QFileInfo::exists(nowhere));
}

TEST(Play, FindsTheGameInABuildTreeOrAnInstallation) {
  QTemporaryDir temp;
  const QDir root(temp.path());
  const auto makeGame = [&](const QString& program, const QString& levels) {
    ASSERT_TRUE(root.mkpath(levels));
    ASSERT_TRUE(root.mkpath(QFileInfo(root.filePath(program)).path()));
    writeText(root.filePath(program), "#!/bin/sh\n");
    QFile::setPermissions(root.filePath(program), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  };
  const Result<GameLocation> none = findGame(root.filePath("build/editor"));
  EXPECT_FALSE(none);
  EXPECT_EQ(none.failureKind(), FailureKind::notFound);
  const QStringList looked = none.error().split('\n').mid(1);
  EXPECT_EQ(looked.size(), 2);
  EXPECT_TRUE(looked.contains(root.filePath("build/data/vorlix")));
  makeGame("build/data/vorlix", "build/data/levels");
  const auto built = findGame(root.filePath("build/editor"));
  ASSERT_TRUE(built);
  EXPECT_EQ(built->data, root.filePath("build/data"));
  makeGame("usr/libexec/vorlix/vorlix", "usr/share/vorlix/levels");
  const auto installed = findGame(root.filePath("usr/bin"));
  ASSERT_TRUE(installed);
  EXPECT_EQ(installed->program, root.filePath("usr/libexec/vorlix/vorlix"));
  EXPECT_EQ(installed->data, root.filePath("usr/share/vorlix"));
}

TEST(Play, FolderLinksTheDataWithTheBoardUnderItsName) {
  QTemporaryDir temp;
  const QDir root(temp.path());
  ASSERT_TRUE(root.mkpath("data/levels") && root.mkpath("data/textures") && root.mkpath("plays"));
  writeText(root.filePath("data/levels/intro.lvl"), "original\r\n");
  writeText(root.filePath("data/levels/claustrophobia.lvl"), "30\r\n");
  writeText(root.filePath("data/help.html"), "<p>help</p>");
  const GameLocation game{root.filePath("data/vorlix"), root.filePath("data")};
  const std::string board = "5\r\n5\r\n2\r\n2\r\n-1\r\n";
  // A map plays as the first level; a level under its own name, the game's own in its place.
  for (const QString& name : {QStringLiteral("intro.lvl"), QStringLiteral("claustrophobia.lvl")}) {
    const Result<QString> folder = preparePlayFolder(game, board, name, root.filePath("plays"));
    ASSERT_TRUE(folder) << folder.error().toStdString();
    const QDir play(*folder);
    EXPECT_EQ(readText(play.filePath("levels/" + name)), board);
    EXPECT_FALSE(QFileInfo(play.filePath("levels/" + name)).isSymLink());
    const QString other = name == "intro.lvl" ? QStringLiteral("claustrophobia.lvl") : QStringLiteral("intro.lvl");
    EXPECT_TRUE(QFileInfo(play.filePath("levels/" + other)).isSymLink());
    EXPECT_TRUE(QFileInfo(play.filePath("textures")).isSymLink());
    EXPECT_EQ(readText(play.filePath("help.html")), "<p>help</p>");
  }
  // The installed data is untouched.
  EXPECT_EQ(readText(root.filePath("data/levels/intro.lvl")), "original\r\n");
  EXPECT_EQ(readText(root.filePath("data/levels/claustrophobia.lvl")), "30\r\n");
  // A parent that cannot hold the folder: a message naming it, nothing made.
  const QString missing = root.filePath("no/such/place");
  const Result<QString> none = preparePlayFolder(game, board, "intro.lvl", missing);
  EXPECT_FALSE(none);
  EXPECT_TRUE(none.error().contains(QDir::toNativeSeparators(missing))) << none.error().toStdString();
  // A name that would leave the levels folder is no level name.
  for (const QString& name : {QStringLiteral("../intro.lvl"), QStringLiteral(".."), QString()})
    EXPECT_FALSE(preparePlayFolder(game, board, name, root.filePath("plays"))) << name.toStdString();
}

TEST(Files, TheReaderReadsAtMostTheLimit) {
  QTemporaryDir temp;
  const struct {
    qint64 size, limit;
    bool ok;
  } cases[] = {{0, 10, true}, {10, 10, true}, {11, 10, false}, {5000, 4999, false}, {5000, 100000, true}};
  for (const auto& c : cases) {
    const QString path = temp.filePath(QStringLiteral("f%1-%2").arg(c.size).arg(c.limit));
    writeText(path, std::string(static_cast<std::size_t>(c.size), 'x'));
    const Result<QByteArray> read = readRegularFile(path, c.limit);
    EXPECT_EQ(read.ok(), c.ok) << c.size << " of " << c.limit;
    EXPECT_EQ(read.failureKind() == FailureKind::tooLarge, !c.ok);
    if (c.ok) {
      EXPECT_EQ(read->size(), c.size);
    }
  }
}

TEST(Files, TheWriterReplacesWholeAndKeepsLinksAndPermissions) {
  QTemporaryDir temp;
  const QString real = temp.filePath("real.snm"), link = temp.filePath("link.snm");
  writeText(real, "old");
  ASSERT_EQ(chmod(QFile::encodeName(real).constData(), 0640), 0);
  ASSERT_TRUE(QFile::link(real, link));
  EXPECT_TRUE(writeFileAtomically(link, "new bytes"));
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(readText(real), "new bytes");
  struct stat info {};
  ASSERT_EQ(stat(QFile::encodeName(real).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // A folder or a device is not replaced; a missing folder is named as such.
  EXPECT_FALSE(writeFileAtomically(temp.path(), "x"));
  EXPECT_FALSE(writeFileAtomically(QStringLiteral("/dev/null"), "x"));
  EXPECT_TRUE(QFileInfo(QStringLiteral("/dev/null")).exists() && !QFileInfo(QStringLiteral("/dev/null")).isFile());
  EXPECT_FALSE(writeFileAtomically(temp.filePath("no/such/file"), "x"));
  // Only the two files: nothing half-written left behind.
  EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
}

// The locale's variables in the C library's order for messages: the first one set decides.
TEST(Language, FollowsTheFirstLocaleVariableSet) {
  const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  QByteArray saved[3];
  for (int i = 0; i < 3; ++i) saved[i] = qgetenv(names[i]);
  const struct {
    const char *all, *messages, *lang;
    EditorLanguage expected;
  } cases[] = {{"", "", "ru_RU.UTF-8", EditorLanguage::russian},
               {"", "", "ru_UA", EditorLanguage::russian},
               {"", "", "en_US.UTF-8", EditorLanguage::english},
               {"", "", "C.UTF-8", EditorLanguage::english},
               {"", "", "", EditorLanguage::english},
               {"", "", "de_DE.UTF-8", EditorLanguage::english},
               {"", "", "rubbish", EditorLanguage::english},
               {"", "", "rus_RU.UTF-8", EditorLanguage::english},
               {"", "", "ru", EditorLanguage::russian},
               {"", "", "ru.KOI8-R", EditorLanguage::russian},
               {"", "", "ru@latin", EditorLanguage::russian},
               {"", "en_GB.UTF-8", "ru_RU.UTF-8", EditorLanguage::english},
               {"", "ru_RU.UTF-8", "en_US.UTF-8", EditorLanguage::russian},
               {"C", "ru_RU.UTF-8", "ru_RU.UTF-8", EditorLanguage::english},
               {"ru_RU.UTF-8", "en_US.UTF-8", "C", EditorLanguage::russian}};
  for (const auto& c : cases) {
    const char* values[] = {c.all, c.messages, c.lang};
    for (int i = 0; i < 3; ++i) {
      if (*values[i]) qputenv(names[i], values[i]);
      else qunsetenv(names[i]);
    }
    EXPECT_EQ(localeLanguage(), c.expected) << c.all << " / " << c.messages << " / " << c.lang;
  }
  for (int i = 0; i < 3; ++i) {
    if (saved[i].isNull()) qunsetenv(names[i]);
    else qputenv(names[i], saved[i]);
  }
}

// The terminal hears Russian only where its codeset is UTF-8; any other codeset gets English, not mojibake.
TEST(Language, TheTerminalGetsRussianOnlyInUtf8) {
  const char* names[] = {"LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANG"};
  QByteArray saved[4];
  for (int i = 0; i < 4; ++i) saved[i] = qgetenv(names[i]);
  const struct {
    const char *all, *messages, *ctype, *lang;
    EditorLanguage expected;
  } cases[] = {{"", "", "", "ru_RU.UTF-8", EditorLanguage::russian},
               {"", "", "", "ru_RU.utf8", EditorLanguage::russian},
               {"", "", "", "ru_RU.UTF-8@latin", EditorLanguage::russian},
               {"", "", "", "ru_RU.KOI8-R", EditorLanguage::english},
               {"", "", "", "ru_RU.CP1251", EditorLanguage::english},
               {"", "", "", "ru_RU", EditorLanguage::english},  // the C library's ISO-8859-5
               {"", "", "ru_RU.KOI8-R", "ru_RU.UTF-8", EditorLanguage::english},
               {"", "", "C.UTF-8", "ru_RU.KOI8-R", EditorLanguage::russian},
               {"", "ru_RU.UTF-8", "C.UTF-8", "en_US.UTF-8", EditorLanguage::russian},
               {"ru_RU.UTF-8", "", "ru_RU.KOI8-R", "", EditorLanguage::russian},
               {"", "", "", "en_US.UTF-8", EditorLanguage::english}};
  for (const auto& c : cases) {
    const char* values[] = {c.all, c.messages, c.ctype, c.lang};
    for (int i = 0; i < 4; ++i) {
      if (*values[i]) qputenv(names[i], values[i]);
      else qunsetenv(names[i]);
    }
    EXPECT_EQ(terminalLanguage(), c.expected) << c.all << " / " << c.messages << " / " << c.ctype << " / " << c.lang;
  }
  for (int i = 0; i < 4; ++i) {
    if (saved[i].isNull()) qunsetenv(names[i]);
    else qputenv(names[i], saved[i]);
  }
}

// A play folder goes under $TMPDIR only where that is a folder to write in; else under /tmp, never beside
// the program.
TEST(Play, PlayFoldersGoWhereTheyMay) {
  const QByteArray saved = qgetenv("TMPDIR");
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  writeText(temp.filePath("plain-file"), "x");
  const struct {
    QString tmpdir;  // empty: unset
    QStringList parents;
  } cases[] = {{temp.path(), {temp.path(), "/tmp"}},
               {temp.path() + "/", {temp.path(), "/tmp"}},
               {temp.filePath("missing"), {"/tmp"}},
               {temp.filePath("plain-file"), {"/tmp"}},
               {"relative/folder", {"/tmp"}},
               {"", {"/tmp"}},
               {"/tmp", {"/tmp"}}};
  for (const auto& c : cases) {
    if (c.tmpdir.isEmpty()) qunsetenv("TMPDIR");
    else qputenv("TMPDIR", c.tmpdir.toUtf8());
    EXPECT_EQ(playFolderParents(), c.parents) << c.tmpdir.toStdString();
  }
  if (saved.isNull()) qunsetenv("TMPDIR");
  else qputenv("TMPDIR", saved);
}

// The game is started on the level's file name as its bytes are, whatever they are, in a play folder and
// from a program whose names need not be UTF-8 either.
TEST(Play, TheGameGetsEveryNameAsItsBytesAre) {
  int argc = 1;
  char name[] = "board_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  QTemporaryDir temp;
  const QByteArray root = encodePath(temp.path()) + '/';
  const QByteArray program = root + "g\xfe me", folder = root + "play \xfd\\%b";
  writeText(temp.filePath("plain"), "#!/bin/sh\nprintf '%s|%s|%s' \"$1\" \"$2\" \"$(pwd)\" >\"$ARGS_FILE\"\n");
  ASSERT_EQ(::rename(encodePath(temp.filePath("plain")).constData(), program.constData()), 0);
  ASSERT_EQ(::chmod(program.constData(), 0700), 0);
  ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
  const QByteArray args = root + "args";
  qputenv("ARGS_FILE", args);
  for (const QByteArray& level : {QByteArray("bad\xffname.lvl"), QByteArray("\xd0\xb6 %1 \\0101 $x.lvl")}) {
    ASSERT_EQ(::mkdir(folder.constData(), 0700) == 0 || errno == EEXIST, true);
    const Result<GameRun*> started =
        GameRun::start({decodePath(program), temp.path()}, decodePath(folder), decodePath(level), &app);
    ASSERT_TRUE(started) << started.error().toStdString();
    QEventLoop loop;
    QObject::connect(*started, &GameRun::ended, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    std::ifstream file(args.toStdString(), std::ios::binary);
    const std::string got{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_EQ(got, "--play-level|levels/" + level.toStdString() + "|" + folder.toStdString()) << level.toStdString();
    // The shell removed the play folder once the game had ended.
    struct stat info {};
    EXPECT_NE(::stat(folder.constData(), &info), 0) << level.toStdString();
    delete *started;
  }
  qunsetenv("ARGS_FILE");
  ::unlink(args.constData());
  ::unlink(program.constData());
}

TEST(Play, TokensReachAGameThatTakesThemAndNoOther) {
  int argc = 1;
  char name[] = "board_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  QTemporaryDir temp;
  // The game tells its last argument and its start token, then the first line on its input.
  const QString program = temp.filePath("game"), said = temp.filePath("said");
  writeText(program,
            "#!/bin/sh\nprintf '%s|%s\\n' \"$3\" \"${XDG_ACTIVATION_TOKEN-unset}\" >\"$SAID\"\n"
            "IFS= read -r line; printf '%s' \"$line\" >>\"$SAID\"\n");
  QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("SAID", said.toLocal8Bit());
  // The editor's own start token is never handed on.
  qputenv("XDG_ACTIVATION_TOKEN", "the-editors-own");
  const struct {
    const char* what;
    GameRaising raising;
    QByteArray sent;
    bool taken;
    std::string heard;
  } cases[] = {
      {"tokens on input", {true, "start-1"}, "raise-2", true, "--activation-on-stdin|start-1\nraise-2"},
      {"tokens on input, no start token", {true, {}}, "raise-3", true, "--activation-on-stdin|unset\nraise-3"},
      {"a token that is not one line", {true, {}}, "two\nlines", false, "--activation-on-stdin|unset\n"},
      {"a token with a space", {true, {}}, "a b", false, "--activation-on-stdin|unset\n"},
      {"no tokens: the null device", {}, "raise-4", false, "|unset\n"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const QString folder = temp.filePath(QStringLiteral("play%1").arg(n++));
    ASSERT_TRUE(QDir().mkpath(folder));
    const Result<GameRun*> started = GameRun::start({program, temp.path()}, folder, "intro.lvl", &app, c.raising);
    ASSERT_TRUE(started) << started.error().toStdString();
    GameRun* run = *started;
    EXPECT_EQ(run->sendActivationToken(c.sent), c.taken) << c.what;
    QEventLoop loop;
    bool ended = false;
    QObject::connect(run, &GameRun::ended, [&] {
      ended = true;
      loop.quit();
    });
    // After a refused token the game still waits for a line: its input ends as the pipe closes.
    if (!c.taken && c.raising.tokensOnInput) run->findChild<QProcess*>()->closeWriteChannel();
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(ended) << c.what;
    std::ifstream file(said.toStdString(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()), c.heard) << c.what;
    EXPECT_FALSE(run->sendActivationToken("late")) << c.what << ": the game has ended";
    delete run;
  }
  qunsetenv("XDG_ACTIVATION_TOKEN");
  qunsetenv("SAID");
}

TEST(Play, TheEditorHearsHowTheGameEnded) {
  int argc = 1;
  char name[] = "board_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  installEditorLanguage(app);
  QTemporaryDir temp;
  const struct {
    const char* game;
    bool failed;
    QString says;
  } cases[] = {{"exit 0", false, "завершена"},
               {"exit 3", true, "код выхода 3"},
               {"kill -SEGV $$", true, "аварийно: сигнал 11"},
               {"kill -ABRT $$", true, "аварийно: сигнал 6"},
               {"kill -HUP $$", true, "остановлена сигналом 1"},
               // The shell ended by a signal of its own is told by that signal, not taken for a kill.
               {"kill -KILL $PPID", true, "остановлена сигналом 9"},
               {"kill -SEGV $PPID", true, "аварийно: сигнал 11"},
               // A hangup or termination that reaches the shell waits for the game, and the folder goes.
               {"kill -TERM $PPID; kill -HUP $PPID; exit 0", false, "завершена"}};
  int n = 0;
  for (const auto& c : cases) {
    const QString program = temp.filePath(QStringLiteral("game%1").arg(n));
    const QString folder = temp.filePath(QStringLiteral("play%1").arg(n++));
    writeText(program, std::string("#!/bin/sh\n") + c.game + "\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(QDir().mkpath(folder));
    const Result<GameRun*> started = GameRun::start({program, temp.path()}, folder, "intro.lvl", &app);
    ASSERT_TRUE(started) << started.error().toStdString();
    GameRun* run = *started;
    bool ended = false, failed = false;
    QString message;
    QEventLoop loop;
    QObject::connect(run, &GameRun::ended, [&](bool f, const QString& m) {
      ended = true, failed = f, message = m;
      loop.quit();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(ended) << c.game;
    EXPECT_EQ(failed, c.failed) << c.game;
    EXPECT_TRUE(message.contains(c.says)) << c.game << ": " << message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder)) << c.game;
    delete run;
  }
  // A game that cannot start: the message names it and the folder goes.
  const QString folder = temp.filePath("never");
  ASSERT_TRUE(QDir().mkpath(folder));
  const Result<GameRun*> started =
      GameRun::start({temp.filePath("no-such-game"), temp.path()}, folder, "intro.lvl", &app);
  ASSERT_TRUE(started);  // the shell starts; the game's absence is its exit code
  GameRun* run = *started;
  QEventLoop loop;
  QString message;
  QObject::connect(run, &GameRun::ended, [&](bool, const QString& m) {
    message = m;
    loop.quit();
  });
  QTimer::singleShot(30000, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_TRUE(message.contains("код выхода 127")) << message.toStdString();
  EXPECT_FALSE(QFileInfo::exists(folder));
}
