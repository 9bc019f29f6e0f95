#include "levelmap.h"

#include "files.h"
#include "levelchecks.h"
#include "levelfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

void putLine(std::string& text, int64_t value) {
  text += std::to_string(value);
  text += "\r\n";
}

int32_t levelKindOf(int32_t kind) {
  switch (kind) {
    case kindBrick: return levelWall;
    case kindTailer: return levelNoObjects;
    default: return levelStart;
  }
}

// A level that fits the 20 x 20 board is a few kilobytes; a megabyte leaves room for any overrides.
constexpr qint64 largestLevelBytes = 1 << 20;

}  // namespace

LevelText levelTextOf(const std::vector<MapRecord>& records) {
  LevelText level;
  putLine(level.text, boardSize);
  putLine(level.text, boardSize);
  // Grouped as a map file is: tailers, bricks, then jumpers, so a start is never overwritten by a wall.
  for (int32_t kind : {kindTailer, kindBrick, kindJumper}) {
    for (const MapRecord& r : records) {
      if (r.kind != kind) continue;
      const CellCoords cell = cellCoords(r.cell);
      if (cell.x < 0 || cell.x >= boardSize || cell.z < 0 || cell.z >= boardSize) {
        ++level.offBoard;
        continue;
      }
      putLine(level.text, cell.x);
      putLine(level.text, cell.z);
      putLine(level.text, levelKindOf(r.kind));
      if (r.kind == kindJumper) ++level.jumpers;
    }
  }
  return level;
}

QString levelNameFor(const QString& mapFile) {
  const QString base = QFileInfo(mapFile).completeBaseName();
  return (base.isEmpty() ? QStringLiteral("level") : base) + QStringLiteral(".lvl");
}

QStringList exportNotes(const LevelText& level) {
  QStringList notes;
  if (level.jumpers == 0)
    notes << QCoreApplication::translate("LevelMap", "There is no jumper on the field: the snake has no start, it will begin in a corner of the wall and lose at once.");
  else if (level.jumpers > 1)
    notes << QCoreApplication::translate("LevelMap", "Jumpers on the field: %1; the snake starts from the last of them in the file.").arg(level.jumpers);
  if (level.offBoard > 0)
    notes << QCoreApplication::translate("LevelMap", "Elements off the 20 x 20 field: %1; they were not put in the level.").arg(level.offBoard);
  return notes;
}

namespace {
// A finding of the level checks in the editor's language.
QString translated(const Finding& finding) {
  return QString::fromStdString(filledIn(QCoreApplication::translate("LevelChecks", finding.pattern).toStdString(), finding.args));
}
}  // namespace

Result<> exportLevel(const std::vector<MapRecord>& records, const QString& path) {
  const LevelText level = levelTextOf(records);
  if (const Result<> written = writeFileAtomically(path, QByteArrayView(level.text.data(), static_cast<qsizetype>(level.text.size())));
      !written)
    return Failure{QStringLiteral("%1: %2").arg(shownPath(path), written.error())};
  QStringList notes = exportNotes(level);
  const CheckResult check = checkLevelFile(encodePath(path).toStdString());
  for (const Finding& e : check.errors.listed()) notes << translated(e);
  for (const Finding& w : check.warnings.listed()) {
    // The note above says it already, in the designer's words.
    if (w.pattern == noStartFinding && level.jumpers == 0) continue;
    notes << translated(w);
  }
  return {Done{}, notes};
}

namespace {

bool isMapFileName(const QString& path) { return path.endsWith(QStringLiteral(".snm"), Qt::CaseInsensitive); }

// A run of whole records of the three kinds, and nothing else; the error says why not.
Result<> isStrictMap(const QByteArray& bytes) {
  if (bytes.size() % qsizetype(mapRecordSize) != 0)
    return Failure{QCoreApplication::translate("LevelMap", "the length, %1 bytes, is not a multiple of 8").arg(bytes.size())};
  const std::vector<MapRecord> records = readMap(byteSpan(bytes));
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].kind < kindTailer || records[i].kind > kindJumper)
      return Failure{QCoreApplication::translate("LevelMap", "record %1 is of kind %2, and maps have only kinds 1, 2 and 3").arg(i + 1).arg(records[i].kind)};
  }
  return Done{};
}

bool sameFile(const QString& a, const QString& b) {
  struct stat first {}, second {};
  return ::stat(encodePath(a).constData(), &first) == 0 && ::stat(encodePath(b).constData(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

Result<> exportLevelCommand(const QString& mapPath, const QString& levelPath) {
  const Result<QByteArray> map = readRegularFile(mapPath, largestMapFileBytes);
  if (!map) return Failure{mapReadError(mapPath, map)};
  if (const Result<> strict = isStrictMap(*map); !strict)
    return Failure{QCoreApplication::translate("LevelMap", "%1: this is not a map file: %2. The order is: --export-level MAP.snm LEVEL.lvl")
                       .arg(shownPath(mapPath), strict.error())};
  if (sameFile(mapPath, levelPath))
    return Failure{QCoreApplication::translate("LevelMap", "%1: this is the map file %2 itself; a level is never written over a map.").arg(shownPath(levelPath), shownPath(mapPath))};
  if (struct stat info {}; ::stat(encodePath(levelPath).constData(), &info) == 0) {
    const Result<QByteArray> old = readRegularFile(levelPath, largestMapFileBytes);
    if (isMapFileName(levelPath) || (old && !old->isEmpty() && isStrictMap(*old)))
      return Failure{QCoreApplication::translate("LevelMap", "%1: this is an existing map file; a level is never written over a map.").arg(shownPath(levelPath))};
  }
  const MapContents contents = boardContentsOf(byteSpan(*map));
  const Result<> written = exportLevel(contents.records, levelPath);
  if (!written) return written;
  return {Done{}, mapNotes(contents) + written.notes()};
}

int exportExitCode(const Result<>& run) { return !run ? 2 : run.notes().isEmpty() ? 0 : 1; }

Result<std::vector<MapRecord>> importLevelText(const std::string& text, const QString& name) {
  LevelData level;
  LevelError error;
  if (!parseLevel(text, level, error)) {
    return Failure{QCoreApplication::translate("LevelMap", "%1, line %2: \"%3\" is not a number.")
                       .arg(shownPath(name), QString::number(error.line), QString::fromStdString(error.found))};
  }
  // The game stops on such a file and the checker refuses it; the board would be cleared for nothing.
  if (!level.sizeWritten)
    return Failure{QCoreApplication::translate("LevelMap", "%1, line %2: holds no level: the text ends before the width and height.")
                       .arg(shownPath(name), QString::number(level.endLine))};
  if (level.width > boardSize || level.height > boardSize)
    return Failure{QCoreApplication::translate("LevelMap", "%1: the level's field, %2 x %3, is larger than the 20 x 20 board.")
                       .arg(shownPath(name), QString::number(level.width), QString::number(level.height))};
  // The game's own layout, so later records override earlier ones as in play; the game's field and its
  // random numbers are left alone.
  const LevelLayout field = layOutLevel(level);
  std::vector<MapRecord> records;
  const int32_t width = std::max(level.width, 0), height = std::max(level.height, 0);
  for (int32_t z = 0; z < height; ++z) {
    for (int32_t x = 0; x < width; ++x) {
      const int16_t kind = field.cell(x + 1, z + 1);
      if (kind == 0) continue;
      records.push_back({kind == levelNoObjects ? kindTailer : kindBrick, cellOf(x, z)});
    }
  }
  int outside = 0;
  std::optional<MapRecord> start;
  for (const LevelRecord& r : level.records) {
    const bool inside = r.a >= 0 && r.a < width && r.b >= 0 && r.b < height;
    if (!inside) ++outside;
    if (r.kind == levelStart) start = inside ? std::optional(MapRecord{kindJumper, cellOf(r.a, r.b)}) : std::nullopt;
  }
  if (start) records.push_back(*start);
  QStringList notes;
  if (outside > 0)
    notes << QCoreApplication::translate("LevelMap", "Records outside the level's field (on its border or beyond): %1; they do not show on the board.").arg(outside);
  return {std::move(records), notes};
}

Result<std::vector<MapRecord>> importLevel(const QString& path) {
  const Result<QByteArray> read = readRegularFile(path, largestLevelBytes);
  if (!read)
    return Failure{read.failureKind() == FailureKind::tooLarge ? QCoreApplication::translate("LevelMap", "%1: the file is larger than %2 KiB, too large for a level of the 20 x 20 board.")
                                       .arg(shownPath(path), QString::number(largestLevelBytes / 1024))
                                 : QStringLiteral("%1: %2").arg(shownPath(path), read.error())};
  return importLevelText(read->toStdString(), path);
}
