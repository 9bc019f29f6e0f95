#include "play.h"

#include "levelmap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

std::optional<GameLocation> findGame(const QString& editorFolder, QStringList* looked) {
  const QDir here(editorFolder);
  const GameLocation candidates[] = {
      {here.absoluteFilePath(QStringLiteral("../data/vorlix")), here.absoluteFilePath(QStringLiteral("../data"))},
      {here.absoluteFilePath(QStringLiteral("../libexec/vorlix/vorlix")),
       here.absoluteFilePath(QStringLiteral("../share/vorlix"))},
  };
  for (const GameLocation& c : candidates) {
    const GameLocation clean{QDir::cleanPath(c.program), QDir::cleanPath(c.data)};
    if (looked) looked->append(clean.program);
    const QFileInfo program(clean.program);
    if (program.isFile() && program.isExecutable() && QFileInfo(clean.data + QStringLiteral("/levels")).isDir())
      return clean;
  }
  return std::nullopt;
}

namespace {

bool linkEntries(const QDir& from, const QDir& to, const QStringList& except, QString* error) {
  for (const QFileInfo& entry : from.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
    if (except.contains(entry.fileName())) continue;
    if (!QFile::link(entry.absoluteFilePath(), to.absoluteFilePath(entry.fileName()))) {
      *error = QStringLiteral("%1: не удалось создать ссылку").arg(QDir::toNativeSeparators(to.absoluteFilePath(entry.fileName())));
      return false;
    }
  }
  return true;
}

}  // namespace

QString preparePlayFolder(const GameLocation& game, const std::vector<MapRecord>& records, const QString& parent,
                          QString* error) {
  QTemporaryDir folder(QDir(parent).absoluteFilePath(QStringLiteral("plotwick-play-XXXXXX")));
  if (!folder.isValid()) {
    *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(parent), folder.errorString());
    return {};
  }
  const QDir root(folder.path());
  const QDir data(game.data);
  if (!linkEntries(data, root, {QStringLiteral("levels")}, error)) return {};
  if (!root.mkdir(QStringLiteral("levels"))) {
    *error = QStringLiteral("%1: не удалось создать папку levels").arg(QDir::toNativeSeparators(root.path()));
    return {};
  }
  const QDir levels(root.absoluteFilePath(QStringLiteral("levels")));
  if (!linkEntries(QDir(data.absoluteFilePath(QStringLiteral("levels"))), levels, {QStringLiteral("intro.lvl")}, error))
    return {};
  const std::string text = levelTextOf(records).text;
  QFile level(levels.absoluteFilePath(QStringLiteral("intro.lvl")));
  if (!level.open(QIODevice::WriteOnly) || level.write(text.data(), static_cast<qint64>(text.size())) != qint64(text.size()) ||
      !level.flush()) {
    *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(level.fileName()), level.errorString());
    return {};
  }
  folder.setAutoRemove(false);
  return folder.path();
}

bool startGame(const GameLocation& game, const QString& folder, QString* error) {
  // A shell waits for the game and then removes the folder, whether or not the editor still runs.
  const QStringList arguments{QStringLiteral("-c"), QStringLiteral("cd \"$1\" && \"$2\"; rm -rf -- \"$1\""),
                              QStringLiteral("plotwick-play"), folder, game.program};
  if (!QProcess::startDetached(QStringLiteral("/bin/sh"), arguments, folder)) {
    *error = QStringLiteral("%1: не удалось запустить").arg(QDir::toNativeSeparators(game.program));
    QDir(folder).removeRecursively();
    return false;
  }
  return true;
}
