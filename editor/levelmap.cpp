#include "levelmap.h"

#include "files.h"
#include "levelchecks.h"
#include "datafile.h"
#include "levelfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <algorithm>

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

QString translatedFinding(const Finding& finding) {
  return QString::fromStdString(filledIn(QCoreApplication::translate("LevelChecks", finding.pattern).toStdString(), finding.args));
}

Result<CheckResult> writeCheckedLevel(const QString& path, const std::string& text, QStringList notes, bool startNoted) {
  if (const Result<> written = writeFileAtomically(path, QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
      !written)
    return Failure{QStringLiteral("%1: %2").arg(shownPath(path), written.error())};
  CheckResult check = checkLevelFile(encodePath(path).toStdString());
  for (const Finding& e : check.errors.listed()) notes << translatedFinding(e);
  for (const Finding& w : check.warnings.listed()) {
    // The notes say it already, in the designer's words.
    if (w.pattern == noStartFinding && startNoted) continue;
    notes << translatedFinding(w);
  }
  return {std::move(check), notes};
}

Result<> exportLevel(const std::vector<MapRecord>& records, const QString& path) {
  const LevelText level = levelTextOf(records);
  const Result<CheckResult> written = writeCheckedLevel(path, level.text, exportNotes(level), level.jumpers == 0);
  if (!written) return written.failure();
  return {Done{}, written.notes()};
}

bool isMapFileName(const QString& path) { return path.endsWith(QStringLiteral(".snm"), Qt::CaseInsensitive); }

namespace {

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

Result<> mayExportOver(const QString& from, const QString& levelPath, bool fromMap) {
  if (sameFile(from, levelPath))
    return Failure{fromMap ? QCoreApplication::translate("LevelMap", "%1: this is the map file %2 itself; a level is never written over a map.").arg(shownPath(levelPath), shownPath(from))
                           : QCoreApplication::translate("LevelMap", "%1: this is the level file %2 itself; an export is never written over the file it is made from.").arg(shownPath(levelPath), shownPath(from))};
  if (struct stat info {}; ::stat(encodePath(levelPath).constData(), &info) == 0) {
    const Result<QByteArray> old = readRegularFile(levelPath, largestMapFileBytes);
    if (isMapFileName(levelPath) || (old && !old->isEmpty() && isStrictMap(*old)))
      return Failure{QCoreApplication::translate("LevelMap", "%1: this is an existing map file; a level is never written over a map.").arg(shownPath(levelPath))};
  }
  return Done{};
}

int exportExitCode(const Result<>& run) { return !run ? 2 : run.notes().isEmpty() ? 0 : 1; }

Result<std::string> levelTextOfBoard(const BoardShape& shape, const std::vector<BoardElement>& elements) {
  LevelOfBoard level = levelOfBoard(shape, elements);
  QStringList notes;
  if (level.outside > 0)
    notes << QCoreApplication::translate("LevelMap", "Elements off the field and its border: %1; they were not put in the level.").arg(level.outside);
  return {std::move(level.text), notes};
}

Result<LevelBoard> levelBoardOfText(const std::string& text, const QString& name) {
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
  if (level.width < 1 || level.height < 1)
    return Failure{QCoreApplication::translate("LevelMap", "%1: the level's field, %2 x %3, has no cell inside its border.")
                       .arg(shownPath(name), QString::number(level.width), QString::number(level.height))};
  LevelOnBoard read = levelOnBoard(level);
  QStringList notes;
  if (read.clamped)
    notes << QCoreApplication::translate("LevelMap", "The level's field, %1 x %2, is played as %3 x %4, the most the game's grid holds.")
                 .arg(level.width).arg(level.height).arg(read.shape.width).arg(read.shape.height);
  // What the records do that the cells do not show: where they lie, the start, the ones written over.
  if (read.startOutside)
    notes << QCoreApplication::translate("LevelMap", "The start lies outside the level's field and border; the board shows no jumper, and the snake would start outside the level.");
  if (read.starts > 1)
    notes << QCoreApplication::translate("LevelMap", "Start records: %1; the jumper stands where the last of them puts the snake.").arg(read.starts);
  if (read.writtenOver > 0)
    notes << QCoreApplication::translate("LevelMap", "Records written over by a later one for the same cell: %1; the board shows each cell as the game lays it out.").arg(read.writtenOver);
  if (read.outside > 0)
    notes << QCoreApplication::translate("LevelMap", "Records outside the level's field and its border: %1; they change nothing in play and are not kept.").arg(read.outside);
  return {LevelBoard{read.shape, std::move(read.elements)}, notes};
}

Result<LevelBoard> readLevelBoard(const QString& path, QByteArray* bytes) {
  const Result<QByteArray> read = readRegularFile(path, static_cast<qint64>(dataFileLimit));
  if (!read)
    return Failure{read.failureKind() == FailureKind::tooLarge
                       ? QCoreApplication::translate("LevelMap", "%1: the file is larger than %2 MiB, more than the game reads.")
                             .arg(shownPath(path), QString::number(dataFileLimit >> 20))
                       : QStringLiteral("%1: %2").arg(shownPath(path), read.error())};
  if (bytes) *bytes = *read;
  return levelBoardOfText(read->toStdString(), path);
}

Result<> fitsAMap(const BoardShape& shape, const std::vector<BoardElement>& elements) {
  if (shape.width != boardSize || shape.height != boardSize)
    return Failure{QCoreApplication::translate("LevelMap", "A map's board is 20 x 20, and this field is %1 x %2. Save it as a level (.lvl).")
                       .arg(shape.width).arg(shape.height)};
  const int blocks = static_cast<int>(std::count_if(elements.begin(), elements.end(), [](const BoardElement& e) { return e.kind == kindBlock; }));
  const int openings = static_cast<int>(std::count_if(elements.begin(), elements.end(), [](const BoardElement& e) { return e.kind == kindOpening; }));
  if (blocks + openings > 0)
    return Failure{QCoreApplication::translate("LevelMap", "A map holds tailers, bricks and jumpers only, and this field has %1 blocks and %2 openings. Save it as a level (.lvl).")
                       .arg(blocks).arg(openings)};
  if (shape.ring()) {
    const int onBorder = static_cast<int>(std::count_if(elements.begin(), elements.end(), [](const BoardElement& e) {
      return e.x < 0 || e.z < 0 || e.x >= boardSize || e.z >= boardSize;
    }));
    if (onBorder > 0)
      return Failure{QCoreApplication::translate("LevelMap", "A map has no border, and this field has %1 elements on its border. Save it as a level (.lvl).").arg(onBorder)};
  }
  return Done{};
}

bool isLevelFileName(const QString& path) { return path.endsWith(QStringLiteral(".lvl"), Qt::CaseInsensitive); }
