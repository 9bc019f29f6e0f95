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

  // The value as a message shows it: control bytes, bytes that are no part of UTF-8, and characters
  // that show nothing (a byte-order mark, zero-width and odd spaces) written out as \xNN, so the user
  // sees why "12" is refused and the message does not end at a NUL.
  static std::string shown(std::string_view run) {
    std::string text;
    for (size_t i = 0; i < run.size();) {
      char32_t code = 0;
      const size_t length = utf8Sequence(run.substr(i), code);
      if (length > 0 && !isInvisible(code)) {
        text.append(run.substr(i, length));
      } else {
        for (size_t k = 0; k < std::max<size_t>(length, 1); ++k) {
          const auto byte = static_cast<unsigned char>(run[i + k]);
          const char digits[] = "0123456789ABCDEF";
          text += "\\x";
          text += digits[byte >> 4];
          text += digits[byte & 15];
        }
      }
      i += std::max<size_t>(length, 1);
    }
    return text;
  }

  // The length of the valid UTF-8 sequence `s` starts with and its code point, 0 when there is none.
  static size_t utf8Sequence(std::string_view s, char32_t& code) {
    const auto lead = static_cast<unsigned char>(s[0]);
    if (lead < 0x80) {
      code = lead;
      return 1;
    }
    size_t length = lead >= 0xC2 && lead < 0xE0   ? 2
                    : lead >= 0xE0 && lead < 0xF0 ? 3
                    : lead >= 0xF0 && lead < 0xF5 ? 4
                                                  : 0;
    if (length == 0 || s.size() < length) return 0;
    code = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(s[k]);
      if ((next & 0xC0) != 0x80) return 0;
      code = code << 6 | (next & 0x3F);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
    return length;
  }

  // Characters that draw nothing or look like a blank: controls, spaces other than the plain one,
  // joiners and marks of direction, the byte-order mark, variation selectors, tags.
  static bool isInvisible(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD || c == 0x34F || c == 0x61C || c == 0x115F ||
           c == 0x1160 || c == 0x17B4 || c == 0x17B5 || (c >= 0x180B && c <= 0x180F) || (c >= 0x2000 && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F) || c == 0x2800 || c == 0x3000 || c == 0x3164 ||
           (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFFB) ||
           (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xE0000 && c <= 0xE0FFF);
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
    if (base.size() == levelFileNames[n].size() + 4 && base.starts_with(levelFileNames[n]) && base.ends_with(".lvl"))
      return n;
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
