#include "mapfile.h"

#include <cmath>

namespace {

void putInt32(std::vector<uint8_t>& out, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(bits >> shift));
}

int32_t getInt32(std::span<const uint8_t> bytes) {
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(bytes[i]) << (8 * i);
  return static_cast<int32_t>(bits);
}

}  // namespace

int32_t cellOf(int32_t x, int32_t z) { return x + boardSize * z; }

CellCoords cellCoords(int32_t cell) { return {cell % boardSize, cell / boardSize}; }

int32_t cellOfPosition(float x, float z) {
  // lrint under the default rounding mode rounds half to even, as the board snapping does.
  return cellOf(static_cast<int32_t>(std::lrint(x)), static_cast<int32_t>(std::lrint(z)));
}

std::vector<uint8_t> writeMap(std::span<const MapRecord> records) {
  std::vector<uint8_t> out;
  out.reserve(records.size() * mapRecordSize);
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
