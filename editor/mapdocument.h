// The map being edited, apart from any window: the board, the file it belongs to, and the file work
// on it (load, save, level import and export). Each of these returns a result the window shows: done, or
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

  // The board's records; an element still in hand counts as placed, last of its kind, unless its cell
  // already holds one of its kind.
  std::vector<MapRecord> records(const std::optional<MapRecord>& inHand = std::nullopt) const;

  // Reads a map file and, only if it could be read, replaces the board (one undo step); the board then
  // belongs to that file and is unmodified. Notes: records the board left out.
  Result<> load(const QString& path);
  // Writes the board (and the element in hand) to a map file, whole or not at all; on success the board
  // belongs to that file and is unmodified, on failure the old file and the modified mark stay. A
  // read-only file is refused (FailureKind::readOnly), and so is one loaded or saved here that has other
  // bytes now (FailureKind::changedOnDisk), unless `ifChanged` says to overwrite it; one deleted since is
  // simply written.
  Result<> save(const QString& path, const std::optional<MapRecord>& inHand = std::nullopt,
               ChangedFile ifChanged = ChangedFile::refuse);
  // Replaces the board with a level's walls, tailers and start (one undo step); the board then belongs
  // to no file. Notes: level records the board cannot show.
  Result<> importLevel(const QString& path);
  // Writes the board as a level. Notes: the export's notes and the level checker's findings.
  Result<> exportLevel(const QString& path, const std::optional<MapRecord>& inHand = std::nullopt) const;
  // An empty board that belongs to no file: a new map.
  void clear();

  // What to ask before playing or exporting a board without exactly one start (with none the game is
  // lost at once, with several only the last counts); empty when it has one.
  QString startNote(const std::optional<MapRecord>& inHand = std::nullopt) const;
  // Starts the game found beside the editor's folder on the board, in a play folder of its own; the
  // run belongs to `owner`. Not found (FailureKind::notFound): the error lists where it was looked for.
  Result<GameRun*> play(const QString& editorFolder, QObject* owner, const std::optional<MapRecord>& inHand = std::nullopt) const;

  // The command line's export of a map file to a level (see exportLevelCommand and exportExitCode).
  static Result<> exportMapFile(const QString& mapPath, const QString& levelPath);

 signals:
  // The board is about to be replaced as a whole (load, import, new): whatever leans on its elements
  // lets go first.
  void aboutToReplace();

 private:
  Board board_;
  // Each file loaded or saved (its absolute path): the contentDigest of the bytes it then held.
  std::map<QString, QByteArray> known_;
};
