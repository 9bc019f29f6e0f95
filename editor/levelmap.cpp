#include "levelmap.h"

#include "levelchecks.h"
#include "world.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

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

QString named(const QString& path) { return QDir::toNativeSeparators(path); }

// Levels of a few megabytes are the largest that make sense (500 x 500 cells); anything bigger is no level.
constexpr qint64 largestLevelBytes = 64 << 20;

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

QStringList exportNotes(const LevelText& level) {
  QStringList notes;
  if (level.jumpers == 0)
    notes << QStringLiteral("На поле нет джампера: у змейки нет старта, она начнёт в углу стены и сразу проиграет.");
  else if (level.jumpers > 1)
    notes << QStringLiteral("Джамперов на поле: %1; змейка стартует с последнего из них в файле.").arg(level.jumpers);
  if (level.offBoard > 0)
    notes << QStringLiteral("Элементов вне поля 20 x 20: %1; в уровень они не вошли.").arg(level.offBoard);
  return notes;
}

LevelExport exportLevel(const std::vector<MapRecord>& records, const QString& path) {
  LevelExport result;
  const LevelText level = levelTextOf(records);
  // Written beside the target and moved over it, so a failed export leaves any old file whole.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    result.error = QStringLiteral("%1: %2").arg(named(path), file.errorString());
    return result;
  }
  file.write(level.text.data(), static_cast<qint64>(level.text.size()));
  if (!file.commit()) {
    result.error = QStringLiteral("%1: %2").arg(named(path), file.errorString());
    return result;
  }
  result.written = true;
  result.warnings = exportNotes(level);
  const CheckResult check = checkLevelFile(QFile::encodeName(path).toStdString());
  for (const std::string& e : check.errors) result.warnings << QString::fromStdString(e);
  for (const std::string& w : check.warnings) result.warnings << QString::fromStdString(w);
  return result;
}

LevelImport importLevelText(const std::string& text, const QString& name) {
  LevelImport result;
  LevelData level;
  LevelError error;
  if (!parseLevel(text, level, error)) {
    result.error = QStringLiteral("%1, строка %2: «%3» — не число.")
                       .arg(named(name))
                       .arg(error.line)
                       .arg(QString::fromStdString(error.found));
    return result;
  }
  if (level.width > boardSize || level.height > boardSize) {
    result.error = QStringLiteral("%1: поле уровня %2 x %3 больше доски 20 x 20.")
                       .arg(named(name))
                       .arg(level.width)
                       .arg(level.height);
    return result;
  }
  // The game's own loader lays the level out, so later records override earlier ones as in play.
  applyLevel(level);
  const int32_t width = std::max(level.width, 0), height = std::max(level.height, 0);
  for (int32_t z = 0; z < height; ++z) {
    for (int32_t x = 0; x < width; ++x) {
      const int16_t kind = fieldCells[x + 1][z + 1];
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
    result.notes << QStringLiteral("Записей вне поля уровня (на рамке или за ней): %1; на доске их не видно.").arg(outside);
  result.ok = true;
  return result;
}

LevelImport importLevel(const QString& path) {
  LevelImport result;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    result.error = QStringLiteral("%1: %2").arg(named(path), file.errorString());
    return result;
  }
  if (file.size() > largestLevelBytes) {
    result.error = QStringLiteral("%1: файл слишком велик для уровня.").arg(named(path));
    return result;
  }
  const QByteArray data = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    result.error = QStringLiteral("%1: %2").arg(named(path), file.errorString());
    return result;
  }
  return importLevelText(data.toStdString(), path);
}
