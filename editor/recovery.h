// Recovery copies of unsaved work: each editor keeps one copy of its board while it differs from its
// file, in a state folder, so that whatever ends the editor (a signal, a lost display, a crash) the work
// comes back at the next start. A copy belongs to the editor that holds the lock beside it; one whose
// lock no process holds is left over, and any later editor may offer it back.
#pragma once

#include "board.h"
#include "result.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

class MapDocument;

// What a copy holds: the board, its shape and format, the file it belongs to and what that file held
// when the work on it began, so a save of the restored work still sees a file changed meanwhile.
struct RecoveryCopy {
  QString file;  // absolute, empty for a board never saved
  BoardShape shape;
  std::vector<BoardElement> elements;  // ids as they were; a restore gives them anew
  QByteArray fileDigest;               // contentDigest of the file as it was loaded or saved, empty when unknown
  bool operator==(const RecoveryCopy&) const = default;
};

// Where the copies are: $XDG_STATE_HOME/plotwick, or ~/.local/state/plotwick where that is unset or
// not an absolute path.
QString recoveryFolder();

// A copy as text of its own, and back. The reader takes only what the writer writes; the error says why not.
QByteArray recoveryCopyText(const RecoveryCopy& copy);
Result<RecoveryCopy> recoveryCopyOfText(const QByteArray& text);
// Reads a copy file: a regular file of bounded length.
Result<RecoveryCopy> readRecoveryCopy(const QString& path);

// The document's unsaved work as a copy.
RecoveryCopy recoveryCopyOf(const MapDocument& document);

// Keeps the recovery copy of one document: written atomically a little after the last edit (at most
// longestDelayMs after the first one not yet in it), never while the user draws, and removed once the
// board matches its file again. The copy and its lock are made only when there is work to keep.
class RecoveryKeeper : public QObject {
  Q_OBJECT
 public:
  // The quiet time after an edit before the copy is written, and the longest an edit waits for it.
  static constexpr int quietMs = 1000;
  static constexpr int longestDelayMs = 4000;

  RecoveryKeeper(MapDocument& document, const QString& folder, QObject* parent = nullptr);
  // The copy stays (the work is not saved yet, or the editor is ending without its user's word); only a
  // lock with no copy beside it goes.
  ~RecoveryKeeper() override;

  // Writes the copy now when there is unsaved work, else removes it.
  Result<> writeNow();
  // The work was saved or discarded: the copy goes.
  void drop();
  // The copy's file, whether it exists or not.
  QString copyPath() const;
  // Copies written since the start: each a whole file.
  int writes() const { return writes_; }
  // A write is waiting for the quiet time.
  bool pending() const { return timer_.isActive(); }

 signals:
  // A copy could not be written: told once, and again only after a copy has been written since.
  void writeFailed(const QString& why);

 private:
  void boardChanged();
  Result<> holdLock();

  MapDocument& document_;
  QString folder_;
  QString id_;  // the process and a random part: a process id used again is never mistaken for this one
  int lockFd_ = -1;
  QTimer timer_;
  QElapsedTimer waiting_;  // since the first edit not yet in a copy
  int writes_ = 0;
  bool failing_ = false;
};

// A copy left by an editor that no longer runs, held by this one (its lock taken) until it is restored,
// discarded or let go, so no other editor offers it meanwhile.
class LeftCopy {
 public:
  LeftCopy(QString folder, QString id, int lockFd, RecoveryCopy copy, QDateTime written);
  // Lets the copy go, kept for later.
  ~LeftCopy();
  LeftCopy(const LeftCopy&) = delete;
  LeftCopy& operator=(const LeftCopy&) = delete;

  const RecoveryCopy& copy() const { return copy_; }
  // When it was last written.
  const QDateTime& written() const { return written_; }
  // Removes the copy and its lock.
  void discard();

 private:
  QString folder_;
  QString id_;
  int lockFd_;
  RecoveryCopy copy_;
  QDateTime written_;
};

// Takes every copy in `folder` whose editor no longer runs, newest first; with `file`, only the copies of
// that file (an absolute path). Copies another editor holds, its own or taken to offer, are left alone;
// locks of ended editors with no copy beside them are cleared away.
std::vector<std::unique_ptr<LeftCopy>> takeLeftCopies(const QString& folder,
                                                      const std::optional<QString>& file = std::nullopt);
