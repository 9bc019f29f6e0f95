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

QString named(const QString& path) { return shownPath(path); }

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
// A finding of the level checks in the editor's language; arguments go in one pass, so a % sign in a
// file name stays as it is.
QString translated(const Finding& finding) {
  const QString pattern = QCoreApplication::translate("LevelChecks", finding.pattern);
  QString out;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const qsizetype n = i + 1 < pattern.size() && pattern[i] == QChar('%') ? pattern[i + 1].digitValue() : -1;
    if (n >= 1 && static_cast<std::size_t>(n) <= finding.args.size()) {
      out += QString::fromStdString(finding.args[static_cast<std::size_t>(n - 1)]);
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}
}  // namespace

LevelExport exportLevel(const std::vector<MapRecord>& records, const QString& path) {
  LevelExport result;
  const LevelText level = levelTextOf(records);
  if (const QString why = writeFileAtomically(path, QByteArrayView(level.text.data(), static_cast<qsizetype>(level.text.size())));
      !why.isEmpty()) {
    result.error = QStringLiteral("%1: %2").arg(named(path), why);
    return result;
  }
  result.written = true;
  result.warnings = exportNotes(level);
  const CheckResult check = checkLevelFile(encodePath(path).toStdString());
  for (const Finding& e : check.errors.listed()) result.warnings << translated(e);
  for (const Finding& w : check.warnings.listed()) {
    // The note above says it already, in the designer's words.
    if (w.pattern == noStartFinding && level.jumpers == 0) continue;
    result.warnings << translated(w);
  }
  return result;
}

namespace {

bool isMapFileName(const QString& path) { return path.endsWith(QStringLiteral(".snm"), Qt::CaseInsensitive); }

// A non-empty run of whole records of the three kinds, and nothing else.
bool isStrictMap(const QByteArray& bytes, QString* why) {
  if (bytes.size() % qsizetype(mapRecordSize) != 0) {
    *why = QCoreApplication::translate("LevelMap", "the length, %1 bytes, is not a multiple of 8").arg(bytes.size());
    return false;
  }
  const std::vector<MapRecord> records =
      readMap(std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())));
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].kind < kindTailer || records[i].kind > kindJumper) {
      *why = QCoreApplication::translate("LevelMap", "record %1 is of kind %2, and maps have only kinds 1, 2 and 3").arg(i + 1).arg(records[i].kind);
      return false;
    }
  }
  return true;
}

bool sameFile(const QString& a, const QString& b) {
  struct stat first {}, second {};
  return ::stat(encodePath(a).constData(), &first) == 0 && ::stat(encodePath(b).constData(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

ExportRun exportLevelCommand(const QString& mapPath, const QString& levelPath) {
  ExportRun run;
  const auto refuse = [&](const QString& why) {
    run.err << why;
    return run;
  };
  const FileRead map = readRegularFile(mapPath, largestMapFileBytes);
  if (!map.ok) return refuse(mapReadError(mapPath, map));
  QString why;
  if (!isStrictMap(map.bytes, &why))
    return refuse(QCoreApplication::translate("LevelMap", "%1: this is not a map file: %2. The order is: --export-level MAP.snm LEVEL.lvl")
                      .arg(named(mapPath), why));
  if (sameFile(mapPath, levelPath))
    return refuse(QCoreApplication::translate("LevelMap", "%1: this is the map file %2 itself; a level is never written over a map.").arg(named(levelPath), named(mapPath)));
  if (struct stat info {}; ::stat(encodePath(levelPath).constData(), &info) == 0) {
    const FileRead old = readRegularFile(levelPath, largestMapFileBytes);
    if (isMapFileName(levelPath) || (old.ok && !old.bytes.isEmpty() && isStrictMap(old.bytes, &why)))
      return refuse(QCoreApplication::translate("LevelMap", "%1: this is an existing map file; a level is never written over a map.").arg(named(levelPath)));
  }
  const MapContents contents =
      boardContentsOf(std::span(reinterpret_cast<const uint8_t*>(map.bytes.constData()), static_cast<std::size_t>(map.bytes.size())));
  const LevelExport result = exportLevel(contents.records, levelPath);
  if (!result.written) return refuse(result.error);
  run.out = mapNotes(contents) + result.warnings;
  run.code = run.out.isEmpty() ? 0 : 1;
  return run;
}

LevelImport importLevelText(const std::string& text, const QString& name) {
  LevelImport result;
  LevelData level;
  LevelError error;
  if (!parseLevel(text, level, error)) {
    result.error = QCoreApplication::translate("LevelMap", "%1, line %2: \"%3\" is not a number.")
                       .arg(named(name), QString::number(error.line), QString::fromStdString(error.found));
    return result;
  }
  // The game stops on such a file and the checker refuses it; the board would be cleared for nothing.
  if (!level.sizeWritten) {
    result.error = QCoreApplication::translate("LevelMap", "%1, line %2: holds no level: the text ends before the width and height.")
                       .arg(named(name), QString::number(level.endLine));
    return result;
  }
  if (level.width > boardSize || level.height > boardSize) {
    result.error = QCoreApplication::translate("LevelMap", "%1: the level's field, %2 x %3, is larger than the 20 x 20 board.")
                       .arg(named(name), QString::number(level.width), QString::number(level.height));
    return result;
  }
  // The game's own layout, so later records override earlier ones as in play; the game's field and its
  // random numbers are left alone.
  const LevelLayout field = layOutLevel(level);
  const int32_t width = std::max(level.width, 0), height = std::max(level.height, 0);
  for (int32_t z = 0; z < height; ++z) {
    for (int32_t x = 0; x < width; ++x) {
      const int16_t kind = field.cell(x + 1, z + 1);
      if (kind == 0) continue;
      result.records.push_back({kind == levelNoObjects ? kindTailer : kindBrick, cellOf(x, z)});
    }
  }
  int outside = 0;
  std::optional<MapRecord> start;
  for (const LevelRecord& r : level.records) {
    const bool inside = r.a >= 0 && r.a < width && r.b >= 0 && r.b < height;
    if (!inside) ++outside;
    if (r.kind == levelStart) start = inside ? std::optional(MapRecord{kindJumper, cellOf(r.a, r.b)}) : std::nullopt;
  }
  if (start) result.records.push_back(*start);
  if (outside > 0)
    result.notes << QCoreApplication::translate("LevelMap", "Records outside the level's field (on its border or beyond): %1; they do not show on the board.").arg(outside);
  result.ok = true;
  return result;
}

LevelImport importLevel(const QString& path) {
  LevelImport result;
  const FileRead read = readRegularFile(path, largestLevelBytes);
  if (!read.ok) {
    result.error = read.tooLarge ? QCoreApplication::translate("LevelMap", "%1: the file is larger than %2 KiB, too large for a level of the 20 x 20 board.")
                                       .arg(named(path), QString::number(largestLevelBytes / 1024))
                                 : QStringLiteral("%1: %2").arg(named(path), read.error);
    return result;
  }
  return importLevelText(read.bytes.toStdString(), path);
}
