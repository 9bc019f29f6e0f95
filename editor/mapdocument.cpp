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

Result<> MapDocument::load(const QString& path) {
  const Result<LoadedMap> load = loadMapFile(path);
  if (!load) return load.failure();
  emit aboutToReplace();
  const QString file = QFileInfo(path).absoluteFilePath();
  board_.replace(load->records, QCoreApplication::translate("MapDocument", "load"), file);
  board_.setClean();
  known_[file] = load->digest;
  return {Done{}, load.notes()};
}

Result<> MapDocument::save(const QString& path, const std::optional<MapRecord>& inHand, ChangedFile ifChanged) {
  const QString file = QFileInfo(path).absoluteFilePath();
  const auto refused = [&](FailureKind kind, const QString& why) {
    return Failure{QStringLiteral("%1\n\n%2").arg(shownPath(path), why), kind};
  };
  // Asked first: overwriting a changed file is no choice for a file that cannot be written.
  if (isReadOnlyFile(path))
    return refused(FailureKind::readOnly, QCoreApplication::translate("MapDocument", "The file is read-only; the map was not saved over it."));
  if (const auto known = known_.find(file); known != known_.end() && ifChanged == ChangedFile::refuse) {
    // Told by the bytes, not the time stamp: a rewrite within one tick of the clock is seen too, and
    // a file written again with what it held loses nothing. Anything the reader refuses the writer says.
    const Result<QByteArray> now = readRegularFile(path, largestMapFileBytes);
    if (now.failureKind() == FailureKind::tooLarge || (now && contentDigest(*now) != known->second))
      return refused(FailureKind::changedOnDisk,
                     QCoreApplication::translate("MapDocument", "The file has changed on disk since the map was loaded or saved: another editor or program has written it."));
  }
  const std::vector<uint8_t> bytes = writeMap(records(inHand));
  const QByteArrayView written(bytes.data(), static_cast<qsizetype>(bytes.size()));
  if (const Result<> wrote = writeFileAtomically(path, written); !wrote)
    return Failure{QCoreApplication::translate("MapDocument", "%1\n\n%2\n\nThe old file is unchanged; the map was not saved.").arg(shownPath(path), wrote.error())};
  board_.setFile(file);
  board_.setClean();
  known_[file] = contentDigest(written);
  return Done{};
}

Result<> MapDocument::importLevel(const QString& path) {
  const Result<std::vector<MapRecord>> level = ::importLevel(path);
  if (!level) return level.failure();
  emit aboutToReplace();
  // The board is no longer the map file's: saving asks for a name.
  board_.replace(*level, QCoreApplication::translate("MapDocument", "level import"), QString());
  return {Done{}, level.notes()};
}

Result<> MapDocument::exportLevel(const QString& path, const std::optional<MapRecord>& inHand) const {
  return ::exportLevel(records(inHand), path);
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

Result<GameRun*> MapDocument::play(const QString& editorFolder, QObject* owner, const std::optional<MapRecord>& inHand) const {
  const Result<GameLocation> game = findGame(editorFolder);
  if (!game) return game.failure();
  QStringList failures;
  for (const QString& parent : playFolderParents()) {
    const Result<QString> folder = preparePlayFolder(*game, records(inHand), parent);
    if (folder) return GameRun::start(*game, *folder, owner);
    failures << folder.error();
  }
  return Failure{failures.join(QChar('\n'))};
}

Result<> MapDocument::exportMapFile(const QString& mapPath, const QString& levelPath) {
  return exportLevelCommand(mapPath, levelPath);
}
