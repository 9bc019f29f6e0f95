// The map and level formats over bytes, and board files read from the disk by their names: what the
// board takes of a file, what it notes, what it refuses, and the bytes it writes back.
#include "fieldtext.h"
#include "files.h"
#include "formats.h"
#include "levelfile.h"
#include "levelmap.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

QByteArray mapBytes(const std::vector<MapRecord>& records) {
  const std::vector<uint8_t> bytes = writeMap(records);
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// One record of any kind, as it stands (writeMap leaves unknown kinds out).
QByteArray rawRecord(int32_t kind, int32_t cell) {
  QByteArray bytes;
  for (int32_t value : {kind, cell})
    for (int shift = 0; shift < 32; shift += 8) bytes.append(static_cast<char>(static_cast<uint32_t>(value) >> shift));
  return bytes;
}

Result<BoardContents> readLevel(const std::string& text, const QString& name) {
  return LevelFormat().read(QByteArray::fromStdString(text), name);
}

TEST(MapFormat, ReadsWhatTheBoardHoldsAndNotesOrRefusesTheRest) {
  const struct {
    const char* name;
    QByteArray bytes;
    std::vector<BoardElement> elements;
    int notes;
    bool refused;  // no map at all: the error names the file
  } cases[] = {
      {"an empty file is an empty map", {}, {}, 0, false},
      {"a brick in column 3, row 5", QByteArray::fromHex("0200000067000000"), {{0, kindBrick, 3, 5}}, 0, false},
      {"records in file order, a brick and a tailer sharing a cell",
       mapBytes({{kindJumper, 7}}) + mapBytes({{kindBrick, 42}}) + mapBytes({{kindTailer, 42}}),
       {{0, kindJumper, 7, 0}, {0, kindBrick, 2, 2}, {0, kindTailer, 2, 2}},
       0,
       false},
      {"a repeat, an unknown kind and an incomplete record",
       mapBytes({{kindBrick, 21}, {kindBrick, 21}}) + rawRecord(9, 3) + QByteArray("\x02\x00\x00", 3),
       {{0, kindBrick, 1, 1}},
       3,
       false},
      {"only cells off the board is still a map", mapBytes({{kindBrick, -1}, {kindTailer, 400}}), {}, 1, false},
      {"only unknown kinds", rawRecord(0, 1) + rawRecord(9, 2), {}, 0, true},
      {"a level's text", "20\r\n20\r\n3\r\n3\r\n-1\r\n", {}, 0, true},
  };
  for (const auto& c : cases) {
    const Result<BoardContents> read = MapFormat().read(c.bytes, QStringLiteral("dir/garden.snm"));
    ASSERT_EQ(read.ok(), !c.refused) << c.name << ": " << read.error().toStdString();
    if (c.refused) {
      EXPECT_TRUE(read.error().contains(QStringLiteral("garden.snm"))) << c.name << ": " << read.error().toStdString();
      continue;
    }
    EXPECT_EQ(read->shape, BoardShape{}) << c.name;
    EXPECT_EQ(read->elements, c.elements) << c.name;
    EXPECT_EQ(read.notes().size(), c.notes) << c.name << ": " << read.notes().join('\n').toStdString();
  }
}

TEST(MapFormat, WritesKindsGroupedAndReadsBackTheSameBoard) {
  const BoardContents board{
      BoardShape{},
      {{1, kindJumper, 5, 5}, {2, kindBrick, 3, 5}, {3, kindTailer, 19, 19}, {4, kindBrick, 0, 0}}};
  const Result<QByteArray> bytes = MapFormat().write(board);
  ASSERT_TRUE(bytes.ok()) << bytes.error().toStdString();
  EXPECT_TRUE(bytes.notes().isEmpty());
  // Tailers, then bricks, then jumpers, each kind in board order.
  EXPECT_EQ(bytes->toHex(), QByteArray("010000008f010000"
                                       "0200000067000000"
                                       "0200000000000000"
                                       "0300000069000000"));
  const Result<BoardContents> back = MapFormat().read(*bytes, QStringLiteral("garden.snm"));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back->elements, (std::vector<BoardElement>{{0, kindTailer, 19, 19},
                                                       {0, kindBrick, 3, 5},
                                                       {0, kindBrick, 0, 0},
                                                       {0, kindJumper, 5, 5}}));
  EXPECT_EQ(*MapFormat().write(*back), *bytes);
  EXPECT_TRUE(MapFormat().write({}).value().isEmpty());
}

// The field a level text lays out, as the game lays it.
std::string laidOut(const std::string& text) {
  LevelData level;
  LevelError error;
  return parseLevel(text, level, error) ? fieldText(level) : "not a level";
}

TEST(LevelFormat, EveryCellTheGameReadsIsAnElementAndWritesTheSameField) {
  // 3 x 2 inside its border: a block of kind 5, a tailer, a wall, a start; on the border an opening, a
  // tailer and a block; a cell written over back to floor; a record far outside; a floor record inside.
  const std::string text =
      "3\r\n2\r\n"
      "0\r\n0\r\n5\r\n"    // block 5
      "1\r\n1\r\n2\r\n"    // tailer
      "2\r\n1\r\n1\r\n"    // brick
      "0\r\n1\r\n-1\r\n"   // the start
      "-1\r\n0\r\n0\r\n"   // an opening on the left border
      "3\r\n1\r\n2\r\n"    // a tailer on the right border
      "1\r\n-1\r\n7\r\n"   // a block on the top border
      "2\r\n0\r\n1\r\n"    // a wall...
      "2\r\n0\r\n0\r\n"    // ...written over by floor
      "40\r\n40\r\n1\r\n"  // beyond the border: nothing in play
      "1\r\n0\r\n0\r\n";   // floor where floor is
  const Result<BoardContents> read = readLevel(text, "small.lvl");
  ASSERT_TRUE(read.ok()) << read.error().toStdString();
  EXPECT_EQ(read->shape, (BoardShape{3, 2, BoardFormat::level}));
  const std::vector<BoardElement> expected{{0, kindBlock, 1, -1, 7}, {0, kindOpening, -1, 0}, {0, kindBlock, 0, 0, 5},
                                           {0, kindTailer, 1, 1},    {0, kindBrick, 2, 1},    {0, kindTailer, 3, 1},
                                           {0, kindJumper, 0, 1}};
  EXPECT_EQ(read->elements, expected);
  // Nothing dropped silently: the record written over and the one outside are named.
  EXPECT_EQ(read.notes().size(), 2) << read.notes().join("\n").toStdString();
  const Result<QByteArray> written = LevelFormat().write(*read);
  EXPECT_TRUE(written.notes().isEmpty());
  EXPECT_EQ(laidOut(written->toStdString()), laidOut(text));
}

TEST(LevelFormat, EditedBoardsWriteWhatTheyShow) {
  const BoardShape shape{4, 3, BoardFormat::level};
  // A start and a brick in one cell (as a file may have them): the cell shows the brick, so the level has it.
  const std::vector<BoardElement> elements{{1, kindBrick, 1, 1},
                                           {2, kindJumper, 1, 1},
                                           {3, kindBlock, 2, 2, 300},
                                           {4, kindOpening, 4, 0},
                                           {5, kindBrick, 9, 9}};
  const Result<QByteArray> text = LevelFormat().write({shape, elements});
  EXPECT_EQ(text->toStdString(), "4\r\n3\r\n1\r\n1\r\n-1\r\n1\r\n1\r\n1\r\n2\r\n2\r\n300\r\n4\r\n0\r\n0\r\n");
  // The brick far outside the field and its border is left out, and said so.
  EXPECT_EQ(text.notes().size(), 1);
  const Result<BoardContents> back = LevelFormat().read(*text, "edited.lvl");
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(laidOut(LevelFormat().write(*back)->toStdString()), laidOut(text->toStdString()));
}

TEST(LevelFormat, SizesTheGameReadsAndFilesItCannot) {
  const struct {
    std::string text;
    bool ok;
    BoardShape shape;
    QString says;  // in the error, or a note
  } cases[] = {
      {"22\r\n15\r\n", true, {22, 15, BoardFormat::level}, {}},
      {"1\r\n1\r\n", true, {1, 1, BoardFormat::level}, {}},
      {"100\r\n100\r\n", true, {100, 100, BoardFormat::level}, {}},
      // The game clamps its grid; the board takes what the game plays, and says so.
      {"600\r\n2\r\n", true, {499, 2, BoardFormat::level}, "600 x 2"},
      {"0\r\n5\r\n", false, {}, "0 x 5"},
      {"3\r\n-1\r\n", false, {}, "3 x -1"},
      {"20\r\n20\r\n1\r\n2x\r\n1\r\n", false, {}, "2x"},
      {"", false, {}, "bad.lvl, line 1"},
  };
  for (const auto& c : cases) {
    const Result<BoardContents> read = readLevel(c.text, "bad.lvl");
    ASSERT_EQ(read.ok(), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_TRUE(read.error().contains(c.says) && read.error().contains("bad.lvl")) << read.error().toStdString();
      continue;
    }
    EXPECT_EQ(read->shape, c.shape) << c.text;
    EXPECT_EQ(read.notes().join("\n").contains(c.says), true) << read.notes().join("\n").toStdString();
  }
}

TEST(MapFormat, HoldsTwentyByTwentyCellsOfTheFirstThreeKinds) {
  const BoardShape map{}, level{20, 20, BoardFormat::level}, wide{30, 20, BoardFormat::level};
  const struct {
    const char* name;
    BoardShape shape;
    std::vector<BoardElement> elements;
    QString says;  // empty: it fits
  } cases[] = {
      {"a map", map, {{1, kindBrick, 0, 0}, {2, kindTailer, 19, 19}, {3, kindJumper, 5, 5}}, {}},
      {"a 20 x 20 level of map kinds", level, {{1, kindBrick, 0, 0}, {2, kindJumper, 19, 19}}, {}},
      {"another size", wide, {}, "30 x 20"},
      {"a block", level, {{1, kindBlock, 3, 3, 4}}, "1 blocks"},
      {"an opening", level, {{1, kindOpening, -1, 3}}, "1 openings"},
      {"a tailer on the border", level, {{1, kindTailer, 20, 3}}, "1 elements on its border"},
  };
  for (const auto& c : cases) {
    const Result<QByteArray> fits = MapFormat().write({c.shape, c.elements});
    EXPECT_EQ(fits.ok(), c.says.isEmpty()) << c.name;
    if (!fits) {
      EXPECT_TRUE(fits.error().contains(c.says)) << c.name << ": " << fits.error().toStdString();
    }
  }
}

// Every board file goes through one reader: its name says its format, its format bounds what is read,
// and every error names the file.
TEST(BoardFiles, ReadByTheFormatTheirNamesSayBoundedAndNamedInEveryError) {
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  const QDir dir(temp.path());
  const QByteArray map = mapBytes({{kindTailer, 7}, {kindJumper, cellOf(3, 3)}}), level = "6\r\n4\r\n2\r\n2\r\n-1\r\n";
  const auto put = [&](const char* name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) << name;
  };
  const auto sparse = [&](const char* name, qint64 size) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(size)) << name;
  };
  put("garden.snm", map);
  put("garden.map", map);
  put("garden.LVL", level);
  put("level.snm", level);
  put("map.lvl", map);
  // Longer than any map, well within what the game reads of a level.
  QByteArray big = "1\r\n1\r\n";
  while (big.size() <= MapFormat::largestBytes) big += "0\r\n0\r\n2\r\n";
  put("big.lvl", big);
  sparse("long.snm", MapFormat::largestBytes + 1);
  sparse("long.lvl", LevelFormat().largestFile() + 1);
  ASSERT_TRUE(dir.mkdir("folder.lvl"));
  const struct {
    const char* name;
    bool ok;
    BoardShape shape;  // when ok
    QString says;      // in the error besides the name
  } cases[] = {
      {"garden.snm", true, BoardShape{}, {}},
      {"garden.map", true, BoardShape{}, {}},  // any name but a level's is a map's
      {"garden.LVL", true, {6, 4, BoardFormat::level}, {}},
      {"big.lvl", true, {1, 1, BoardFormat::level}, {}},
      {"level.snm", false, {}, {}},
      {"map.lvl", false, {}, QStringLiteral(", line 1")},  // where the first value that is no number stands
      {"long.snm", false, {}, QString::number(MapFormat::largestBytes / 1024)},
      {"long.lvl", false, {}, QString::number(LevelFormat().largestFile() >> 20)},
      {"folder.lvl", false, {}, {}},
      {"missing.snm", false, {}, {}},
  };
  for (const auto& c : cases) {
    const QString path = dir.filePath(c.name);
    const Result<BoardFile> read = readBoardFile(path);
    ASSERT_EQ(read.ok(), c.ok) << c.name << ": " << read.error().toStdString();
    if (!c.ok) {
      EXPECT_TRUE(read.error().startsWith(path) && read.error().contains(c.says))
          << c.name << ": " << read.error().toStdString();
      EXPECT_TRUE(read.notes().isEmpty()) << c.name;
      continue;
    }
    EXPECT_EQ(read->contents.shape, c.shape) << c.name;
    EXPECT_FALSE(read->contents.elements.empty()) << c.name;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(read->digest, contentDigest(file.readAll())) << c.name;
  }
}

}  // namespace
