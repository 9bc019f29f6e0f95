// Map files (.snm): a flat run of 8-byte records (kind, cell), both 32-bit signed little-endian,
// with no header. Plain functions over bytes, free of Qt so the fuzzer drives them; MapFormat (formats.h)
// is the editor's map format over them, with its notes and errors.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Element kinds; also the Tag of the palette masters. A map holds the first three; a level all five:
// a block is any level kind other than start, floor, wall and tailer (its value kept), an opening a
// floor cell on the level's border.
enum ElementKind : int32_t { kindTailer = 1, kindBrick = 2, kindJumper = 3, kindBlock = 4, kindOpening = 5 };
inline constexpr bool isMapKind(int32_t kind) { return kind >= kindTailer && kind <= kindJumper; }

// Board columns and rows; cell numbers are column + boardSize * row.
inline constexpr int32_t boardSize = 20;
// Bytes in one record.
inline constexpr std::size_t mapRecordSize = 8;

struct MapRecord {
  int32_t kind;
  int32_t cell;
  bool operator==(const MapRecord&) const = default;
};

struct CellCoords {
  int32_t x;
  int32_t z;
  bool operator==(const CellCoords&) const = default;
};

// The cell number of column x, row z; not bounded, column 20 is column 0 of the next row. Defined for
// every input: cellOf(cellCoords(c)) is c for any 32-bit c.
int32_t cellOf(int32_t x, int32_t z);
// Column and row of a cell, truncating division: cell -1 is column -1, row 0.
CellCoords cellCoords(int32_t cell);

// Encodes the records as a map file: tailers, then bricks, then jumpers, each kind in the order
// given; records of any other kind are left out (the board cannot hold them).
std::vector<uint8_t> writeMap(std::span<const MapRecord> records);
// Decodes every whole record in file order, unknown kinds included (placing skips them); the
// bytes of an incomplete last record are ignored.
std::vector<MapRecord> readMap(std::span<const uint8_t> bytes);

// What of a map file the board takes: records of kinds 1..3 in cells 0..399, at most one of each kind
// per cell (a brick and a tailer may share a cell, as the file allows). Of repeats the last is kept,
// so the last jumper in the file stays the start. In file order, so at most 1200 records whatever the
// file's length.
struct MapContents {
  std::vector<MapRecord> records;
  std::size_t offBoard = 0;       // known kinds outside the 20 x 20 board
  std::size_t repeated = 0;       // a kind again in a cell that already holds it
  std::size_t unknownKinds = 0;   // kinds other than 1..3
  std::size_t trailingBytes = 0;  // an incomplete last record
};
MapContents boardContentsOf(std::span<const uint8_t> bytes);
