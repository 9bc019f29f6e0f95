// Playing the board: the game started straight into play on it (vorlix --play-level), in a folder of its
// own that links the game's data, so the installed data is never touched.
#pragma once

#include "mapfile.h"
#include "result.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct GameLocation {
  QString program;  // the game's executable
  QString data;     // the folder the game runs in: levels, textures, models, sounds...
};

// The game beside the editor: in a build tree (build/data/vorlix next to build/editor/plotwick) or
// installed (libexec/vorlix/vorlix and share/vorlix next to bin/plotwick). Not found (FailureKind::notFound):
// the error lists every place tried.
Result<GameLocation> findGame(const QString& editorFolder);

// Where a play folder may go, in order: $TMPDIR where it names a folder the editor may write, then /tmp.
// Never a relative place, which would be the program's own folder.
QStringList playFolderParents();

// A new folder under `parent` holding links to every entry of the game's data, with the board's level
// text as levels/`name` and the game's other levels linked beside it; on failure nothing is left behind.
Result<QString> preparePlayFolder(const GameLocation& game, const std::string& levelText, const QString& name,
                                  const QString& parent);

class QProcess;

// How the game is brought to the front where only the compositor may do it (Wayland, by activation tokens).
struct GameRaising {
  bool tokensOnInput = false;  // the game takes tokens on its standard input, one a line (sendActivationToken)
  QByteArray startToken;       // the token the game's window first shows with; none when empty
};

// The game started on a board. A shell runs it in its folder and removes the folder when it ends, even
// after the editor has gone; while the editor runs, this tells how the game ended.
class GameRun : public QObject {
  Q_OBJECT
 public:
  // Starts the game in `folder` on its levels/`name`; when it cannot start, the folder is removed.
  static Result<GameRun*> start(const GameLocation& game, const QString& folder, const QString& name, QObject* parent,
                                const GameRaising& raising = {});
  // A game still running goes on by itself: it is never ended with the editor.
  ~GameRun() override;

  // The game has not ended yet.
  bool running() const;
  // The game's own process, 0 when it is not running (yet).
  qint64 gameProcessId() const;

  // Hands the running game a token to bring its window to the front with. False (nothing sent) when the
  // game takes no tokens, has ended, or the token is empty or not one line of printable ASCII.
  bool sendActivationToken(const QByteArray& token);

  // What to tell the user of the shell's exit code: 0, a signal (128 + its number) or another code.
  static QString describeEnd(int shellExitCode);

 signals:
  // The game has ended and its folder is gone; `failed` for a crash or an exit code other than 0.
  void ended(bool failed, const QString& message);

 private:
  explicit GameRun(QObject* parent);
  QProcess* process_;
  bool tokensOnInput_ = false;
};
