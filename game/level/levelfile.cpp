#include "levelfile.h"

#include <algorithm>

#include "datafile.h"

namespace {
// Walks level text the way the format reads it: one value per line, the rest of its line discarded.
class ValueReader {
 public:
  explicit ValueReader(const std::string& text) : text_(text) {}

  bool atEnd() const { return pos_ >= text_.size(); }

  // Reads one value into value; 0 when the text ends first. False when the run is not a decimal integer.
  bool next(int32_t& value, LevelError& error) {
    value = 0;
    while (pos_ < text_.size() && isBlank(text_[pos_])) advance();
    hadValue_ = !atEnd();
    if (atEnd()) {
      valueLine_ = line_;
      return true;
    }
    valueLine_ = line_;
    size_t start = pos_;
    while (pos_ < text_.size() && pos_ - start < 32 && !isBlank(text_[pos_])) ++pos_;
    std::string_view run(text_.data() + start, pos_ - start);
    // The rest of the line, its line end included, is discarded.
    while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
    if (pos_ < text_.size()) advance();
    if (!parseInteger(run, value)) {
      error.line = valueLine_;
      error.found = shown(run);
      return false;
    }
    return true;
  }

  int32_t valueLine() const { return valueLine_; }
  int32_t line() const { return line_; }
  // Whether the last next() found a value rather than the end of the text.
  bool lastHadValue() const { return hadValue_; }

 private:
  void advance() {
    if (text_[pos_] == '\n') ++line_;
    ++pos_;
  }

  // Spaces, tabs and line ends; a NUL byte is none, so a file of zeros is no empty level but a wrong value.
  static bool isBlank(char c) { return c != '\0' && static_cast<unsigned char>(c) <= 32; }

  // Control bytes written out, so a message shows them instead of ending at the first NUL.
  static std::string shown(std::string_view run) {
    std::string text;
    for (char c : run) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte >= 32 && byte != 127) {
        text += c;
        continue;
      }
      const char digits[] = "0123456789ABCDEF";
      text += "\\x";
      text += digits[byte >> 4];
      text += digits[byte & 15];
    }
    return text;
  }

  static bool parseInteger(std::string_view run, int32_t& value) {
    bool negative = false;
    if (!run.empty() && (run[0] == '+' || run[0] == '-')) {
      negative = run[0] == '-';
      run.remove_prefix(1);
    }
    if (run.empty()) return false;
    int64_t magnitude = 0;
    for (char c : run) {
      if (c < '0' || c > '9') return false;
      magnitude = magnitude * 10 + (c - '0');
      if (magnitude > 2147483648LL) return false;
    }
    if (negative) magnitude = -magnitude;
    if (magnitude > 2147483647LL) return false;
    value = static_cast<int32_t>(magnitude);
    return true;
  }

  const std::string& text_;
  size_t pos_ = 0;
  int32_t line_ = 1;
  int32_t valueLine_ = 0;
  bool hadValue_ = false;
};
}  // namespace

bool parseLevel(const std::string& text, LevelData& level, LevelError& error) {
  level = LevelData{};
  // Six bytes is the shortest whole record, so the list grows at most once: for a last record cut short.
  level.records.reserve(text.size() / 6);
  ValueReader reader(text);
  if (!reader.next(level.width, error) || !reader.next(level.height, error)) return false;
  // The height read a value only when the text had not ended before it, so the width did too.
  level.sizeWritten = reader.lastHadValue();
  while (!reader.atEnd()) {
    LevelRecord record;
    if (!reader.next(record.a, error)) return false;
    record.line = reader.valueLine();
    if (!reader.next(record.b, error) || !reader.next(record.kind, error)) return false;
    level.records.push_back(record);
  }
  level.endLine = reader.line();
  return true;
}

LevelFileRead readLevelFile(const std::string& fileName) {
  LevelFileRead read;
  std::string text;
  if (const int failure = readFileText(fileName, text)) {
    read.fault = LevelFault::unreadable;
    read.fileFailure = failure;
  } else if (!parseLevel(text, read.level, read.error)) {
    read.fault = LevelFault::notANumber;
  } else if (!read.level.sizeWritten) {
    // An empty or blank file would play as a field of nothing and end at once.
    read.fault = LevelFault::noSize;
  }
  return read;
}

int32_t gameLevelOfFile(std::string_view path) {
  const std::string_view base = path.substr(path.find_last_of('/') + 1);
  for (int32_t n = 1; n <= 5; ++n)
    if (base.size() == levelFileNames[n].size() + 4 && base.starts_with(levelFileNames[n]) && base.ends_with(".lvl")) return n;
  return 0;
}

bool recordCell(const LevelRecord& record, int32_t& column, int32_t& row) {
  const int64_t c = static_cast<int64_t>(record.a) + 1;
  const int64_t r = static_cast<int64_t>(record.b) + 1;
  // A cell outside the grid would address storage that is not there.
  if (c < 0 || c >= fieldSize || r < 0 || r >= fieldSize) return false;
  column = static_cast<int32_t>(c);
  row = static_cast<int32_t>(r);
  return true;
}

LevelLayout layOutLevel(const LevelData& level) {
  LevelLayout layout;
  // The +1 for the far border comes before the clamp; in 64 bits so the largest width clamps like any other.
  layout.maxX = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(level.width) + 1, 0, 500));
  layout.maxY = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(level.height) + 1, 0, 500));
  const size_t rows = static_cast<size_t>(layout.maxY) + 1;
  layout.cells_.assign(static_cast<size_t>(layout.maxX + 1) * rows, 0);
  for (int32_t c = 0; c <= layout.maxX; ++c) {
    layout.cells_[c * rows] = layout.cells_[c * rows + layout.maxY] = 1;
    if (c == 0 || c == layout.maxX) std::fill_n(layout.cells_.begin() + c * rows, rows, int16_t{1});
  }
  for (const LevelRecord& record : level.records) {
    int32_t c = 0, r = 0;
    if (!recordCell(record, c, r)) continue;
    int32_t kind = record.kind;
    if (kind == -1) {
      layout.start.x = static_cast<float>(c);
      layout.start.y = static_cast<float>(layout.maxY - r);
      kind = 0;
    }
    // Beyond the rectangle a record changes nothing anyone reads.
    if (c > layout.maxX || r > layout.maxY) continue;
    // Only the low 16 bits of a kind are kept, as the grid's cells hold them.
    layout.cells_[c * rows + r] = static_cast<int16_t>(static_cast<uint16_t>(kind));
  }
  return layout;
}
