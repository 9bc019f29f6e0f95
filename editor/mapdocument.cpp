#include "mapdocument.h"

#include "files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

MapDocument::MapDocument(QObject* parent) : QObject(parent) {}

QString MapDocument::name() const {
  return board_.file().isEmpty() ? QCoreApplication::translate("MapDocument", "Untitled") : shownPath(QFileInfo(board_.file()).fileName());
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
  const QString file = QFileInfo(path).absoluteFilePath();
  board_.replace(load.records, QCoreApplication::translate("MapDocument", "load"), file);
  board_.setClean();
  known_[file] = load.digest;
  return {true, {}, load.notes};
}

Outcome MapDocument::save(const QString& path, const std::optional<MapRecord>& inHand, ChangedFile ifChanged) {
  const QString file = QFileInfo(path).absoluteFilePath();
  const auto refused = [&](SaveRefusal refusal, const QString& why) {
    return Outcome{false, QStringLiteral("%1\n\n%2").arg(shownPath(path), why), {}, refusal};
  };
  // Asked first: overwriting a changed file is no choice for a file that cannot be written.
  if (isReadOnlyFile(path))
    return refused(SaveRefusal::readOnly, QCoreApplication::translate("MapDocument", "The file is read-only; the map was not saved over it."));
  if (const auto known = known_.find(file); known != known_.end() && ifChanged == ChangedFile::refuse) {
    // Told by the bytes, not the time stamp: a rewrite within one tick of the clock is seen too, and
    // a file written again with what it held loses nothing. Anything the reader refuses the writer says.
    const FileRead now = readRegularFile(path, largestMapFileBytes);
    if (now.tooLarge || (now.ok && contentDigest(now.bytes) != known->second))
      return refused(SaveRefusal::changedOnDisk,
                     QCoreApplication::translate("MapDocument", "The file has changed on disk since the map was loaded or saved: another editor or program has written it."));
  }
  const std::vector<uint8_t> bytes = writeMap(records(inHand));
  const QByteArrayView written(bytes.data(), static_cast<qsizetype>(bytes.size()));
  const QString why = writeFileAtomically(path, written);
  if (!why.isEmpty())
    return {false,
            QCoreApplication::translate("MapDocument", "%1\n\n%2\n\nThe old file is unchanged; the map was not saved.").arg(shownPath(path), why),
            {}};
  board_.setFile(file);
  board_.setClean();
  known_[file] = contentDigest(written);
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
