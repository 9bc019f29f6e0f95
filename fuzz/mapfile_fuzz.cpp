// Map files of any bytes: every whole record is read, writing them back reads back the same board, and
// what the board takes of them is bounded and survives a save.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "mapfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<MapRecord> records = readMap(std::span<const uint8_t>(data, size));
  if (records.size() != size / mapRecordSize) std::abort();
  std::vector<MapRecord> placeable;
  for (int32_t kind : {kindTailer, kindBrick, kindJumper})
    for (const MapRecord& record : records)
      if (record.kind == kind) placeable.push_back(record);
  const std::vector<uint8_t> written = writeMap(records);
  if (written.size() != placeable.size() * mapRecordSize) std::abort();
  if (readMap(written) != placeable) std::abort();
  for (const MapRecord& record : records) (void)cellCoords(record.cell);

  // What the board takes: bounded, on the board, each kind once per cell, every record accounted for,
  // and the same again after a save.
  const MapContents contents = boardContentsOf(std::span<const uint8_t>(data, size));
  if (contents.records.size() > 3u * boardSize * boardSize) std::abort();
  if (contents.records.size() + contents.offBoard + contents.repeated + contents.unknownKinds != records.size())
    std::abort();
  if (contents.trailingBytes != size % mapRecordSize) std::abort();
  std::set<std::pair<int32_t, int32_t>> seen;
  for (const MapRecord& r : contents.records) {
    if (r.kind < kindTailer || r.kind > kindJumper || r.cell < 0 || r.cell >= boardSize * boardSize) std::abort();
    if (!seen.insert({r.kind, r.cell}).second) std::abort();
  }
  const MapContents again = boardContentsOf(writeMap(contents.records));
  if (again.records.size() != contents.records.size() || again.repeated + again.offBoard + again.unknownKinds != 0)
    std::abort();
  return 0;
}
