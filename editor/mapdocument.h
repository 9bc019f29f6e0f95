// The map or level being edited, apart from any window: the board, the file it belongs to, and the file
// work on it (load, save, level export, play). Each of these returns a result the window shows: done, or
// why not naming the file, with notes on what was left out or should be looked at. The document itself
// never asks or tells the user anything.
#pragma once

#include "board.h"
#include "levelmap.h"
#include "mapfile.h"
#include "play.h"
#include "result.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

struct RecoveryCopy;

// Whether a save may replace a file that changed on disk since this document last read or wrote it.
enum class ChangedFile { refuse, overwrite };

class MapDocument : public QObject {
  Q_OBJECT
 public:
  explicit MapDocument(QObject* parent = nullptr);

  Board& board() { return board_; }
  const Board& board() const { return board_; }

  // The board's file name, or "Untitled" (in the editor's language) for a board never saved.
  QString name() const;
  // The board differs from its file (or, never saved, from the empty board).
  bool modified() const { return !board_.isClean(); }

  // The board's contents (the element in hand as placed, see Board::contents) as map records: what a
  // map of the board holds.
  std::vector<MapRecord> records() const;

  // The format a save to `path` writes: a level for a .lvl name, a map for a .snm name, else the board's own.
  BoardFormat formatFor(const QString& path) const;

  // Reads a map file, or a level file (a .lvl name), and, only if it could be read, replaces the board
  // (one undo step); the board then belongs to that file, takes its size and is unmodified. Notes:
  // records the board left out.
  Result<> load(const QString& path);
  // Writes the board's contents (the element in hand as placed) to a file in formatFor(path), whole or
  // not at all; on success the board belongs to that file and is unmodified, on failure the old file and
  // the modified mark stay. A board a map cannot hold is refused as a map with the reason. A read-only file is
  // refused (FailureKind::readOnly), and so is one loaded or saved here that has other bytes now
  // (FailureKind::changedOnDisk), unless `ifChanged` says to overwrite what it held when that was
  // refused; one deleted since is simply written. Asked before the new file is written and again once it
  // is complete, just before it replaces the old. Notes of a level: elements left out, then the level
  // checker's findings.
  Result<> save(const QString& path, ChangedFile ifChanged = ChangedFile::refuse);
  // Writes the board as a level to another file; the board stays with its own. Notes: the export's
  // notes and the level checker's findings.
  Result<> exportLevel(const QString& path);
  // An empty board of `shape` that belongs to no file: a new map (20 x 20) or level.
  void clear(const BoardShape& shape = {});
  // The board of a recovery copy, as it was: it belongs to the copy's file, is unsaved, and its undo
  // history starts here. A save asks before replacing the file if it has changed since the copy's work began.
  void restore(const RecoveryCopy& copy);
  // The contentDigest of what `file` held when this document last loaded or saved it; empty if never.
  QByteArray knownDigest(const QString& file) const;

  // The level checker's findings of the last level saved or exported, with their cells where they have
  // one; emptied when the board changes.
  const QStringList& findings() const { return findings_; }
  std::vector<CellCoords> findingCells() const;
  // The cell of each finding, in the findings' order: none for one about the whole file or several cells.
  const std::vector<std::optional<CellCoords>>& cellOfEachFinding() const { return cellOfEach_; }
  // The file the findings are of.
  const QString& findingsFile() const { return findingsFile_; }

  // What to ask before playing or exporting a board without exactly one start (with none the game is
  // lost at once, with several only the last counts); empty when it has one.
  QString startNote() const;
  // The level text the game plays for the board, and the name it is played under: a level's own file
  // name (a game level plays as itself), else intro.lvl.
  Result<std::string> levelText() const;
  QString playName() const;
  // Starts the game found beside the editor's folder on the board, in a play folder of its own; the
  // run belongs to `owner`. Not found (FailureKind::notFound): the error lists where it was looked for.
  Result<GameRun*> play(const QString& editorFolder, QObject* owner, const GameRaising& raising = {}) const;

  // The command line's export: any file the editor opens, a map or a level, read as load reads it and
  // written to `levelPath` as a level, as save writes one, then checked; never over the file it is read
  // from nor over a map (see mayExportOver). Notes: the load's, the save's and the checker's; see
  // exportExitCode for the exit code.
  static Result<> exportFile(const QString& from, const QString& levelPath);

 signals:
  // The board is about to be replaced as a whole (load, new): whatever leans on its elements lets go first.
  void aboutToReplace();
  // The level checker's findings were renewed or emptied.
  void findingsChanged();

 private:
  // The level checker's findings of a level file just written become this document's.
  void takeFindings(const CheckResult& check, const QString& path);
  // Jumpers on the board, the element in hand counted.
  int jumpers() const;
  void setFindings(QStringList findings, std::vector<std::optional<CellCoords>> cells);

  Board board_;
  QStringList findings_;
  std::vector<std::optional<CellCoords>> cellOfEach_;
  QString findingsFile_;
  // Each file loaded or saved (its absolute path): the contentDigest of the bytes it then held.
  std::map<QString, QByteArray> known_;
  // Each file a save refused as changed on disk: the digest of what it held then, which an overwrite
  // replaces, and nothing written after it.
  std::map<QString, QByteArray> askedAbout_;
};
