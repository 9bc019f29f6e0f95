/*
 * Turns map records into bytes and back, and sifts raw bytes down to what the board can hold. The
 * functions share no state, and both readers decode through the same little-endian helper. Reading
 * alone judges nothing, while the board's reader checks each record and counts what it drops by
 * reason.
 */
#include "mapfile.h"

#include <algorithm>

namespace {

void putInt32(std::vector<uint8_t>& out, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(bits >> shift));
}

// Reads four bytes without checking the length, so callers must pass at least that many.
int32_t getInt32(std::span<const uint8_t> bytes) {
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(bytes[i]) << (8 * i);
  return static_cast<int32_t>(bits);
}

}  // namespace

int32_t cellOf(int32_t x, int32_t z) {
  // Computed in 64 bits so no input overflows; a sum past 32 bits keeps its low 32, as a record would.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(x) + int64_t{boardSize} * z));
}

CellCoords cellCoords(int32_t cell) { return {cell % boardSize, cell / boardSize}; }

std::vector<uint8_t> writeMap(std::span<const MapRecord> records) {
  std::vector<uint8_t> out;
  out.reserve(records.size() * mapRecordSize);
  // One pass per kind groups the output and keeps the given order within each kind.
  for (int32_t kind : {kindTailer, kindBrick, kindJumper}) {
    for (const MapRecord& record : records) {
      if (record.kind != kind) continue;
      putInt32(out, record.kind);
      putInt32(out, record.cell);
    }
  }
  return out;
}

std::vector<MapRecord> readMap(std::span<const uint8_t> bytes) {
  std::vector<MapRecord> records;
  records.reserve(bytes.size() / mapRecordSize);
  for (std::size_t at = 0; at + mapRecordSize <= bytes.size(); at += mapRecordSize) {
    records.push_back({getInt32(bytes.subspan(at, 4)), getInt32(bytes.subspan(at + 4, 4))});
  }
  return records;
}

MapContents boardContentsOf(std::span<const uint8_t> bytes) {
  MapContents contents;
  contents.trailingBytes = bytes.size() % mapRecordSize;
  constexpr int32_t cells = boardSize * boardSize;
  // Walked from the end, so the last of several equal records is the one kept.
  std::vector<bool> taken(3 * cells, false);
  // `at` is the end of a record: 20 bytes leave 4 trailing, so it takes 16, then 8, and stops at 0
  // before the unsigned value could wrap.
  for (std::size_t at = bytes.size() - contents.trailingBytes; at >= mapRecordSize; at -= mapRecordSize) {
    const MapRecord r{getInt32(bytes.subspan(at - mapRecordSize, 4)), getInt32(bytes.subspan(at - 4, 4))};
    // Kind and cell are checked before `taken` is indexed, which keeps the index in range: kind 2,
    // cell 5 gives 405.
    if (r.kind < kindTailer || r.kind > kindJumper) {
      ++contents.unknownKinds;
    } else if (r.cell < 0 || r.cell >= cells) {
      ++contents.offBoard;
    } else if (taken[(r.kind - 1) * cells + r.cell]) {
      ++contents.repeated;
    } else {
      taken[(r.kind - 1) * cells + r.cell] = true;
      contents.records.push_back(r);
    }
  }
  // Collected last to first, so reversing restores file order.
  std::reverse(contents.records.begin(), contents.records.end());
  return contents;
}
