#include "mapdocument.h"

#include "files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

MapDocument::MapDocument(QObject* parent) : QObject(parent) {}

QString MapDocument::name() const {
  return board_.file().isEmpty() ? QCoreApplication::translate("MapDocument", "Untitled") : QFileInfo(board_.file()).fileName();
}

std::vector<MapRecord> MapDocument::records(const std::optional<MapRecord>& inHand) const {
  std::vector<MapRecord> records = board_.records();
  // Held over a cell that already has its kind (as right after a Shift placing), it adds nothing.
  if (inHand && std::find(records.begin(), records.end(), *inHand) == records.end()) records.push_back(*inHand);
  return records;
}

Outcome MapDocument::load(const QString& path) {
  const MapLoad load = loadMapFile(path);
  if (!load.ok) return {false, load.error, {}};
  emit aboutToReplace();
  board_.replace(load.records, QCoreApplication::translate("MapDocument", "load"), QFileInfo(path).absoluteFilePath());
  board_.setClean();
  return {true, {}, load.notes};
}

Outcome MapDocument::save(const QString& path, const std::optional<MapRecord>& inHand) {
  const std::vector<uint8_t> bytes = writeMap(records(inHand));
  const QString why = writeFileAtomically(path, QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (!why.isEmpty())
    return {false,
            QCoreApplication::translate("MapDocument", "%1\n\n%2\n\nThe old file is unchanged; the map was not saved.").arg(QDir::toNativeSeparators(path), why),
            {}};
  board_.setFile(QFileInfo(path).absoluteFilePath());
  board_.setClean();
  return {true, {}, {}};
}

Outcome MapDocument::importLevel(const QString& path) {
  const LevelImport result = ::importLevel(path);
  if (!result.ok) return {false, result.error, {}};
  emit aboutToReplace();
  // The board is no longer the map file's: saving asks for a name.
  board_.replace(result.records, QCoreApplication::translate("MapDocument", "level import"), QString());
  return {true, {}, result.notes};
}

Outcome MapDocument::exportLevel(const QString& path, const std::optional<MapRecord>& inHand) const {
  const LevelExport result = ::exportLevel(records(inHand), path);
  if (!result.written) return {false, result.error, {}};
  return {true, {}, result.warnings};
}

void MapDocument::clear() {
  emit aboutToReplace();
  board_.clear();
  board_.setClean();
}

QString MapDocument::startNote(const std::optional<MapRecord>& inHand) const {
  const std::vector<MapRecord> all = records(inHand);
  const auto jumpers = std::count_if(all.begin(), all.end(), [](const MapRecord& r) { return r.kind == kindJumper; });
  return jumpers == 1 ? QString() : exportNotes(levelTextOf(all)).constFirst();
}

GameStart MapDocument::play(const QString& editorFolder, QObject* owner, const std::optional<MapRecord>& inHand) const {
  GameStart start;
  QStringList looked;
  const std::optional<GameLocation> game = findGame(editorFolder, &looked);
  if (!game) {
    start.error = QCoreApplication::translate("MapDocument", "The game was not found. Looked here:\n") + looked.join(QChar('\n'));
    return start;
  }
  start.found = true;
  QStringList failures;
  for (const QString& parent : playFolderParents()) {
    QString error;
    const QString folder = preparePlayFolder(*game, records(inHand), parent, &error);
    if (!folder.isEmpty()) {
      start.run = GameRun::start(*game, folder, owner, &start.error);
      return start;
    }
    failures << error;
  }
  start.error = failures.join(QChar('\n'));
  return start;
}

ExportRun MapDocument::exportMapFile(const QString& mapPath, const QString& levelPath) {
  return exportLevelCommand(mapPath, levelPath);
}
