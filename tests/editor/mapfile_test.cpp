/*
 * Pins down the map format as a flat run of eight-byte records, kind then cell, each a
 * little-endian 32-bit integer with no header. Bytes go through writeMap and readMap, which apply
 * no board limits, while boardContentsOf filters the same bytes down to what a board can hold and
 * counts what it left out. Cells are numbered row by row, so cellOf and cellCoords are checked
 * both on the board and outside it.
 */
#include "mapfile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Goes through writeMap, so it yields bytes only for the three known kinds. An unknown kind would
// come back empty, which is why the tests spell those records out as raw bytes.
Bytes record(int32_t kind, int32_t cell) { return writeMap(std::vector<MapRecord>{{kind, cell}}); }

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The cell is 5 * 20 + 3 = 103, or 0x67, and the brick kind is stored as 2.
TEST(MapFile, BrickAtColumn3Row5HasTheDocumentedBytes) {
  const MapRecord brick{kindBrick, cellOf(3, 5)};
  EXPECT_EQ(brick.cell, 103);
  EXPECT_EQ(writeMap(std::vector<MapRecord>{brick}), (Bytes{2, 0, 0, 0, 0x67, 0, 0, 0}));
}

TEST(MapFile, NegativeAndLargeValuesAreLittleEndianTwosComplement) {
  EXPECT_EQ(record(kindJumper, -1), (Bytes{3, 0, 0, 0, 0xff, 0xff, 0xff, 0xff}));
  // Four different byte values make any swapped byte order show up.
  EXPECT_EQ(record(kindTailer, 0x01020304), (Bytes{1, 0, 0, 0, 4, 3, 2, 1}));
  EXPECT_EQ(readMap(Bytes{3, 0, 0, 0, 0xff, 0xff, 0xff, 0xff}), (std::vector<MapRecord>{{3, -1}}));
}

TEST(MapFile, EmptyBoardIsAnEmptyFileAndBack) {
  EXPECT_TRUE(writeMap({}).empty());
  EXPECT_TRUE(readMap({}).empty());
}

// Neither reading nor writing drops duplicates; that happens only in boardContentsOf.
TEST(MapFile, TwoElementsInOneCellStayTwoRecords) {
  const std::vector<MapRecord> both{{kindBrick, 42}, {kindBrick, 42}};
  const Bytes bytes = writeMap(both);
  EXPECT_EQ(bytes.size(), 16u);
  EXPECT_EQ(readMap(bytes), both);
}

TEST(MapFile, SaveRegroupsKindsKeepingOrderWithinAKind) {
  // Read in file order, written back tailers first, then bricks, then jumpers.
  const Bytes mixed = concat({record(kindJumper, 7), record(kindBrick, 5), record(kindTailer, 9), record(kindBrick, 1),
                              record(kindTailer, 3), record(kindJumper, 2)});
  const std::vector<MapRecord> read = readMap(mixed);
  // Must stop the test here on failure, since front() on an empty vector is undefined.
  ASSERT_EQ(read.size(), 6u);
  EXPECT_EQ(read.front(), (MapRecord{kindJumper, 7}));
  EXPECT_EQ(readMap(writeMap(read)), (std::vector<MapRecord>{{kindTailer, 9},
                                                             {kindTailer, 3},
                                                             {kindBrick, 5},
                                                             {kindBrick, 1},
                                                             {kindJumper, 7},
                                                             {kindJumper, 2}}));
}

// An unknown kind still takes up a full eight bytes, so the reader stays aligned for the jumper
// after it. Saving what was read therefore loses the unknown record.
TEST(MapFile, UnknownKindsAreReadSoThatLaterRecordsStillCountAndAreNeverWritten) {
  const Bytes bytes = concat({record(kindBrick, 1), Bytes{9, 0, 0, 0, 5, 0, 0, 0}, record(kindJumper, 2)});
  const std::vector<MapRecord> read = readMap(bytes);
  EXPECT_EQ(read, (std::vector<MapRecord>{{kindBrick, 1}, {9, 5}, {kindJumper, 2}}));
  EXPECT_EQ(writeMap(read), concat({record(kindBrick, 1), record(kindJumper, 2)}));
}

TEST(MapFile, TrailingBytesOfAnIncompleteRecordAreIgnored) {
  const Bytes whole = record(kindTailer, 21);
  for (std::size_t extra = 1; extra < mapRecordSize; ++extra) {
    Bytes bytes = whole;
    // The tail would read as a brick if its missing bytes were taken as zero or as stale data.
    const Bytes tail{2, 0, 0, 0, 5, 0, 0};
    // The tail holds seven bytes, one short of a record, so the largest extra reaches exactly its
    // end. A larger mapRecordSize would need a longer tail.
    bytes.insert(bytes.end(), tail.begin(), tail.begin() + static_cast<long>(extra));
    EXPECT_EQ(readMap(bytes), (std::vector<MapRecord>{{kindTailer, 21}})) << extra << " extra bytes";
  }
  EXPECT_TRUE(readMap(Bytes{2, 0, 0}).empty());
}

struct CellCase {
  int32_t cell;
  CellCoords coords;
};

// Division rounds toward zero and the remainder keeps the sign: -21 gives row -1 and column -1,
// where flooring would give row -2 and column 19. Nothing is clamped, so 400 becomes row 20.
TEST(MapFile, CellCoordsUseTruncatingDivision) {
  const CellCase cases[] = {
      {0, {0, 0}},   {19, {19, 0}},  {20, {0, 1}},    {103, {3, 5}},  {399, {19, 19}},
      {-1, {-1, 0}}, {-20, {0, -1}}, {-21, {-1, -1}}, {400, {0, 20}},
  };
  for (const CellCase& c : cases) EXPECT_EQ(cellCoords(c.cell), c.coords) << "cell " << c.cell;
}

// Rows may run past the board, but columns must stay below boardSize, because a larger column
// carries into the next row.
TEST(MapFile, CellNumbersRoundTripOverTheBoardAndBelowIt) {
  for (int32_t z = 0; z < 40; ++z)
    for (int32_t x = 0; x < boardSize; ++x) EXPECT_EQ(cellCoords(cellOf(x, z)), (CellCoords{x, z}));
}

// 4 * 20 + 20 = 100, the same number as column 0 of row 5, so the original column can't be
// recovered from the file.
TEST(MapFile, ColumnTwentyLoadsIntoColumnZeroOfTheNextRow) {
  // A hit on the board's far edge snaps to local column 20.
  const std::vector<MapRecord> read = readMap(record(kindBrick, cellOf(20, 4)));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].cell, 100);
  EXPECT_EQ(cellCoords(read[0].cell), (CellCoords{0, 5}));
}

struct ContentsCase {
  const char* name;
  Bytes bytes;
  std::vector<MapRecord> kept;
  // The first three count whole records and the last counts bytes. Kept records plus those three
  // add up to the complete records in the file.
  std::size_t offBoard, repeated, unknownKinds, trailingBytes;
};

// Kept records stay in file order rather than being regrouped by kind. For jumpers in cells 1, 2,
// 1 the earlier duplicate is the one dropped, leaving 2, 1.
TEST(MapFile, BoardContentsTakeWhatTheBoardCanHold) {
  const ContentsCase cases[] = {
      {"a brick and a tailer share a cell",
       concat({record(kindBrick, 42), record(kindTailer, 42)}),
       {{kindBrick, 42}, {kindTailer, 42}},
       0,
       0,
       0,
       0},
      {"the same brick twice", concat({record(kindBrick, 42), record(kindBrick, 42)}), {{kindBrick, 42}}, 0, 1, 0, 0},
      {"of repeated jumpers the last stays the start",
       concat({record(kindJumper, 1), record(kindJumper, 2), record(kindJumper, 1)}),
       {{kindJumper, 2}, {kindJumper, 1}},
       0,
       1,
       0,
       0},
      {"cells off the board",
       concat({record(kindBrick, -1), record(kindBrick, 400), record(kindTailer, 399)}),
       {{kindTailer, 399}},
       2,
       0,
       0,
       0},
      {"unknown kinds and a tail",
       concat({Bytes{0, 0, 0, 0, 1, 0, 0, 0}, Bytes{9, 0, 0, 0, 1, 0, 0, 0}, record(kindBrick, 0), Bytes{2, 0, 0}}),
       {{kindBrick, 0}},
       0,
       0,
       2,
       3},
      {"an empty file", {}, {}, 0, 0, 0, 0},
  };
  for (const ContentsCase& c : cases) {
    const MapContents contents = boardContentsOf(c.bytes);
    EXPECT_EQ(contents.records, c.kept) << c.name;
    EXPECT_EQ(contents.offBoard, c.offBoard) << c.name;
    EXPECT_EQ(contents.repeated, c.repeated) << c.name;
    EXPECT_EQ(contents.unknownKinds, c.unknownKinds) << c.name;
    EXPECT_EQ(contents.trailingBytes, c.trailingBytes) << c.name;
  }
}

// 600 cells, three kinds and ten copies make 18000 records: 1200 kept, 6000 off the board and
// 10800 repeated.
TEST(MapFile, BoardContentsAreBoundedWhateverTheFileHolds) {
  // Every kind in every cell ten times over: the board takes each kind once per cell.
  std::vector<MapRecord> all;
  for (int copy = 0; copy < 10; ++copy)
    for (int32_t cell = -100; cell < 500; ++cell)
      for (int32_t kind : {kindTailer, kindBrick, kindJumper}) all.push_back({kind, cell});
  // Passing through writeMap groups the records by kind first, so the kept ones are already in
  // saving order and can compare equal after another round trip.
  const MapContents contents = boardContentsOf(writeMap(all));
  EXPECT_EQ(contents.records.size(), 1200u);
  EXPECT_EQ(contents.offBoard, 10u * 200 * 3);
  EXPECT_EQ(contents.repeated, 9u * 400 * 3);
  // What was taken saves and loads again unchanged.
  EXPECT_EQ(boardContentsOf(writeMap(contents.records)).records, contents.records);
}

}  // namespace
