// Map files of any bytes: every whole record is read, and writing them back reads back the same board.
#include <cstdint>
#include <cstdlib>
#include <span>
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
  return 0;
}
