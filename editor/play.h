// Playing the board: the game started on it as its first level, in a folder of its own that links the
// game's data, so the installed data is never touched.
#pragma once

#include "mapfile.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct GameLocation {
  QString program;  // the game's executable
  QString data;     // the folder the game runs in: levels, textures, models, sounds...
};

// The game beside the editor: in a build tree (build/data/vorlix next to build/editor/plotwick) or
// installed (libexec/vorlix/vorlix and share/vorlix next to bin/plotwick). `looked` gets every place
// tried, for the message when none holds the game.
std::optional<GameLocation> findGame(const QString& editorFolder, QStringList* looked);

// A new folder under `parent` holding links to every entry of the game's data, with the board's level
// as levels/intro.lvl and the game's other levels linked beside it. Empty with `error` set on failure
// (nothing is left behind).
QString preparePlayFolder(const GameLocation& game, const std::vector<MapRecord>& records, const QString& parent,
                          QString* error);

// Starts the game in the folder, detached from the editor; the folder is removed when the game ends.
bool startGame(const GameLocation& game, const QString& folder, QString* error);
