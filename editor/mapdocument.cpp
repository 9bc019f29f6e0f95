#include "mapdocument.h"

#include "datafile.h"
#include "files.h"
#include "levelchecks.h"
#include "recovery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

#include <algorithm>

MapDocument::MapDocument(QObject* parent) : QObject(parent) {
  // A finding's cell is the board's as it was checked; any edit may move what it names.
  connect(&board_, &Board::changed, this, [this] {
    // The test keeps findingsChanged from being sent on every edit when there is nothing to clear.
    if (!findings_.isEmpty()) setFindings({}, {});
  });
}

QString MapDocument::name() const {
  return board_.file().isEmpty() ? QCoreApplication::translate("MapDocument", "Untitled")
                                 : shownPath(QFileInfo(board_.file()).fileName());
}

std::vector<MapRecord> MapDocument::records() const {
  std::vector<MapRecord> records;
  for (const BoardElement& e : board_.contents())
    if (isMapKind(e.kind)) records.push_back({e.kind, cellOf(e.x, e.z)});
  return records;
}

BoardFormat MapDocument::formatFor(const QString& path) const {
  if (LevelFormat::hasSuffix(path)) return BoardFormat::level;
  if (MapFormat::hasSuffix(path)) return BoardFormat::map;
  return board_.shape().format;
}

Result<> MapDocument::load(const QString& path) {
  const QString file = QFileInfo(path).absoluteFilePath();
  const Result<BoardFile> load = readBoardFile(path);
  if (!load) return load.failure();
  emit aboutToReplace();
  board_.replace(load->contents.elements, load->contents.shape, QCoreApplication::translate("MapDocument", "load"),
                 file);
  board_.setClean();
  known_[file] = load->digest;
  return {Done{}, load.notes()};
}

Result<> MapDocument::save(const QString& path, ChangedFile ifChanged) {
  const QString file = QFileInfo(path).absoluteFilePath();
  const BoardFormat format = formatFor(path);
  const auto refused = [&](FailureKind kind, const QString& why) {
    return Failure{QStringLiteral("%1\n\n%2").arg(shownPath(path), why), kind};
  };
  const std::vector<BoardElement> all = board_.contents();
  // Made first, as the format refuses what it cannot hold: a map a block, an opening, a field of another
  // size or a border cell where one stands.
  const Result<QByteArray> bytes = FileFormat::of(format).write({board_.shape(), all});
  if (!bytes) return refused(FailureKind::other, bytes.error());
  const bool level = format == BoardFormat::level;
  // Asked first: overwriting a changed file is no choice for a file that cannot be written.
  if (isReadOnlyFile(path))
    return refused(
        FailureKind::readOnly,
        level ? QCoreApplication::translate("MapDocument", "The file is read-only; the level was not saved over it.")
              : QCoreApplication::translate("MapDocument", "The file is read-only; the map was not saved over it."));
  // What the file must hold for this save to replace it: what was last read or written here, or, told
  // to overwrite, what it held when the user was asked; nothing to hold for a file never seen.
  const std::map<QString, QByteArray>& expected = ifChanged == ChangedFile::overwrite ? askedAbout_ : known_;
  const auto expectedHere = expected.find(file);
  // Told by the bytes, not the time stamp: a rewrite within one tick of the clock is seen too, and a
  // file written again with what it held loses nothing. Anything the reader refuses the writer says.
  const auto changedOnDisk = [&]() -> std::optional<Failure> {
    if (expectedHere == expected.end()) return std::nullopt;
    const Result<QByteArray> now = readRegularFile(path, static_cast<qint64>(dataFileLimit));
    // One deleted since is simply written.
    if (!now && now.failureKind() != FailureKind::tooLarge) return std::nullopt;
    const QByteArray digest = now ? contentDigest(*now) : QByteArrayLiteral("too large");
    if (digest == expectedHere->second) return std::nullopt;
    askedAbout_[file] = digest;
    return refused(FailureKind::changedOnDisk,
                   level ? QCoreApplication::translate("MapDocument",
                                                       "The file has changed on disk since the level was loaded or "
                                                       "saved: another editor or program has written it.")
                         : QCoreApplication::translate("MapDocument",
                                                       "The file has changed on disk since the map was loaded or "
                                                       "saved: another editor or program has written it."));
  };
  if (std::optional<Failure> changed = changedOnDisk()) return *changed;
  struct stat info {};
  const bool oldFile = ::stat(encodePath(path).constData(), &info) == 0;
  // Asked again once the new file is complete: another program may have written while this one was.
  if (const Result<> wrote = writeFileAtomically(path, *bytes, changedOnDisk); !wrote) {
    if (wrote.failureKind() == FailureKind::changedOnDisk) return wrote.failure();
    const QString unsaved =
        oldFile
            ? (level ? QCoreApplication::translate("MapDocument", "The old file is unchanged; the level was not saved.")
                     : QCoreApplication::translate("MapDocument", "The old file is unchanged; the map was not saved."))
            : (level ? QCoreApplication::translate("MapDocument", "The level was not saved.")
                     : QCoreApplication::translate("MapDocument", "The map was not saved."));
    return Failure{QStringLiteral("%1\n\n%2\n\n%3").arg(shownPath(path), wrote.error(), unsaved)};
  }
  board_.setFile(file, format);
  board_.setClean();
  known_[file] = contentDigest(*bytes);
  askedAbout_.erase(file);
  if (level) takeFindings(checkLevelFile(encodePath(path).toStdString()), path);
  return {Done{}, bytes.notes()};
}

void MapDocument::takeFindings(const CheckResult& check, const QString& path) {
  QStringList findings;
  std::vector<std::optional<CellCoords>> cells;
  for (const Findings* severity : {&check.errors, &check.warnings}) {
    for (const Finding& f : severity->listed()) {
      findings << translatedFinding(f);
      cells.push_back(f.cell ? std::optional<CellCoords>(CellCoords{f.cell->column, f.cell->row}) : std::nullopt);
    }
  }
  findingsFile_ = path;
  setFindings(findings, cells);
}

void MapDocument::setFindings(QStringList findings, std::vector<std::optional<CellCoords>> cells) {
  findings_ = std::move(findings);
  cellOfEach_ = std::move(cells);
  emit findingsChanged();
}

std::vector<CellCoords> MapDocument::findingCells() const {
  std::vector<CellCoords> cells;
  for (const std::optional<CellCoords>& cell : cellOfEach_)
    if (cell) cells.push_back(*cell);
  return cells;
}

Result<> MapDocument::exportLevel(const QString& path) {
  const Result<std::string> level = levelText();
  const Result<CheckResult> written = writeCheckedLevel(path, *level, level.notes());
  if (!written) return written.failure();
  takeFindings(*written, path);
  return {Done{}, written.notes()};
}

int MapDocument::jumpers() const {
  const std::vector<BoardElement> all = board_.contents();
  return static_cast<int>(
      std::count_if(all.begin(), all.end(), [](const BoardElement& e) { return e.kind == kindJumper; }));
}

void MapDocument::clear(const BoardShape& shape) {
  emit aboutToReplace();
  board_.clear(shape);
  board_.setClean();
}

void MapDocument::restore(const RecoveryCopy& copy) {
  emit aboutToReplace();
  board_.replace(copy.elements, copy.shape, QCoreApplication::translate("MapDocument", "restore"), copy.file);
  // Undo never goes back past the restored work, which differs from its file until it is saved.
  board_.undoStack()->clear();
  board_.undoStack()->resetClean();
  if (copy.file.isEmpty()) return;
  if (copy.fileDigest.isEmpty()) known_.erase(copy.file);
  else known_[copy.file] = copy.fileDigest;
}

QByteArray MapDocument::knownDigest(const QString& file) const {
  const auto known = known_.find(file);
  return known == known_.end() ? QByteArray() : known->second;
}

QString MapDocument::startNote() const { return LevelFormat::startNote(jumpers()); }

Result<std::string> MapDocument::levelText() const {
  const Result<QByteArray> level = board_.shape().format == BoardFormat::map
                                       ? LevelFormat::writeFromMap(records())
                                       : LevelFormat().write({board_.shape(), board_.contents()});
  return {level->toStdString(), level.notes()};
}

QString MapDocument::playName() const {
  const QString name = QFileInfo(board_.file()).fileName();
  return board_.shape().format == BoardFormat::level && LevelFormat::hasSuffix(name) ? name
                                                                                     : QStringLiteral("intro.lvl");
}

Result<GameRun*> MapDocument::play(const QString& editorFolder, QObject* owner, const GameRaising& raising) const {
  const Result<GameLocation> game = findGame(editorFolder);
  if (!game) return game.failure();
  const std::string text = *levelText();
  QStringList failures;
  for (const QString& parent : playFolderParents()) {
    const Result<QString> folder = preparePlayFolder(*game, text, playName(), parent);
    if (folder) return GameRun::start(*game, *folder, playName(), owner, raising);
    failures << folder.error();
  }
  return Failure{failures.join(QChar('\n'))};
}

Result<> MapDocument::exportFile(const QString& from, const QString& levelPath) {
  if (const Result<> may = mayExportOver(from, levelPath, !LevelFormat::hasSuffix(from)); !may) return may;
  MapDocument document;
  const Result<> loaded = document.load(from);
  if (!loaded) return loaded;
  const Board& board = document.board();
  const bool map = board.shape().format == BoardFormat::map;
  const Result<QByteArray> text = LevelFormat().write({board.shape(), board.contents()});
  QStringList notes = loaded.notes() + text.notes();
  // A level's checker tells a missing start itself; a map's note says it in the designer's words.
  const QString start = map ? document.startNote() : QString();
  if (!start.isEmpty()) notes << start;
  const Result<CheckResult> written = writeCheckedLevel(levelPath, *text, notes);
  if (!written) return written.failure();
  return {Done{}, written.notes()};
}
