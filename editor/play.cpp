#include "play.h"

#include "activation.h"
#include "files.h"
#include "levelmap.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstring>

Result<GameLocation> findGame(const QString& editorFolder) {
  const QDir here(editorFolder);
  const GameLocation candidates[] = {
      {here.absoluteFilePath(QStringLiteral("../data/vorlix")), here.absoluteFilePath(QStringLiteral("../data"))},
      {here.absoluteFilePath(QStringLiteral("../libexec/vorlix/vorlix")),
       here.absoluteFilePath(QStringLiteral("../share/vorlix"))},
  };
  QStringList looked;
  for (const GameLocation& c : candidates) {
    const GameLocation clean{QDir::cleanPath(c.program), QDir::cleanPath(c.data)};
    looked << clean.program;
    const QFileInfo program(clean.program);
    if (program.isFile() && program.isExecutable() && QFileInfo(clean.data + QStringLiteral("/levels")).isDir())
      return clean;
  }
  return Failure{QCoreApplication::translate("Play", "The game was not found. Looked here:\n") +
                     looked.join(QChar('\n')),
                 FailureKind::notFound};
}

namespace {

// Links every entry of `from` but those named in `except` into `to`; the error names the link not made.
Result<> linkEntries(const QDir& from, const QDir& to, const QStringList& except) {
  for (const QFileInfo& entry :
       from.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
    if (except.contains(entry.fileName())) continue;
    if (!QFile::link(entry.absoluteFilePath(), to.absoluteFilePath(entry.fileName())))
      return Failure{QCoreApplication::translate("Play", "%1: cannot make a link")
                         .arg(QDir::toNativeSeparators(to.absoluteFilePath(entry.fileName())))};
  }
  return Done{};
}

}  // namespace

QStringList playFolderParents() {
  QStringList parents;
  const QString chosen = qEnvironmentVariable("TMPDIR");
  const QFileInfo folder(chosen);
  if (!chosen.isEmpty() && folder.isAbsolute() && folder.isDir() && folder.isWritable())
    parents << QDir::cleanPath(chosen);
  if (!parents.contains(QStringLiteral("/tmp"))) parents << QStringLiteral("/tmp");
  return parents;
}

Result<QString> preparePlayFolder(const GameLocation& game, const std::string& levelText, const QString& name,
                                  const QString& parent) {
  // One plain name inside the levels folder, whatever the document is called.
  if (name.isEmpty() || name.contains(QChar('/')) || name == QStringLiteral(".") || name == QStringLiteral(".."))
    return Failure{QCoreApplication::translate("Play", "%1: not a level file name").arg(shownPath(name))};
  QTemporaryDir folder(QDir(parent).absoluteFilePath(QStringLiteral("plotwick-play-XXXXXX")));
  if (!folder.isValid())
    return Failure{QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(parent), folder.errorString())};
  const QDir root(folder.path());
  const QDir data(game.data);
  if (const Result<> linked = linkEntries(data, root, {QStringLiteral("levels")}); !linked) return linked.failure();
  if (!root.mkdir(QStringLiteral("levels")))
    return Failure{QCoreApplication::translate("Play", "%1: cannot make the levels folder")
                       .arg(QDir::toNativeSeparators(root.path()))};
  const QDir levels(root.absoluteFilePath(QStringLiteral("levels")));
  if (const Result<> linked = linkEntries(QDir(data.absoluteFilePath(QStringLiteral("levels"))), levels, {name});
      !linked)
    return linked.failure();
  const QString level = levels.absoluteFilePath(name);
  if (const Result<> written =
          writeFileAtomically(level, QByteArrayView(levelText.data(), static_cast<qsizetype>(levelText.size())));
      !written)
    return Failure{QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(level), written.error())};
  folder.setAutoRemove(false);
  return folder.path();
}

namespace {

// The shell's exit code for a program ended by a signal.
constexpr int signalExitBase = 128;

// A path's bytes in ASCII for the shell's printf %b: each byte past ASCII, each control byte and the
// backslash as \0ooo. QProcess hands its arguments over in the locale's encoding, which would turn a
// name that is not UTF-8 into another; so escaped, the game gets the very bytes of the file's name.
QString shellEscaped(const QString& path) {
  QString out;
  for (const char c : encodePath(path)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') out += QChar(byte);
    else out += QStringLiteral("\\0%1").arg(byte, 3, 8, QChar('0'));
  }
  return out;
}

}  // namespace

GameRun::GameRun(QObject* parent) : QObject(parent), process_(new QProcess(this)) {}

Result<GameRun*> GameRun::start(const GameLocation& game, const QString& folder, const QString& name, QObject* parent,
                                const GameRaising& raising) {
  auto* run = new GameRun(parent);
  QProcess* process = run->process_;
  // The shell waits for the game, removes the folder, then ends with the game's status. A hangup, an
  // interrupt or a termination that reaches it too (a closed terminal ends the editor's whole group) is
  // held until the game has ended, so the folder still goes. The game plays the board at once, with no
  // launcher, intro or menu, and ends when play does.
  process->setProgram(QStringLiteral("/bin/sh"));
  // Each path comes escaped (see shellEscaped) and is decoded by printf; the x kept after it until then
  // keeps a last newline of a name, which $(...) would drop.
  process->setArguments(
      {QStringLiteral("-c"),
       QStringLiteral("trap 'held=1' HUP INT TERM; "
                      "bytes() { printf '%bx' \"$1\"; }; "
                      "folder=$(bytes \"$1\"); folder=${folder%x}; game=$(bytes \"$2\"); game=${game%x}; "
                      "name=$(bytes \"$3\"); name=${name%x}; "
                      "cd \"$folder\" && \"$game\" --play-level \"levels/$name\" ${4:+\"$4\"}; "
                      "status=$?; rm -rf -- \"$folder\"; exit $status"),
       QStringLiteral("plotwick-play"), shellEscaped(folder), shellEscaped(game.program), shellEscaped(name),
       raising.tokensOnInput ? QStringLiteral("--activation-on-stdin") : QString()});
  // The editor's own start token, if it had one, was for the editor's window, never the game's.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
  if (!raising.startToken.isEmpty())
    environment.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QString::fromLatin1(raising.startToken));
  process->setProcessEnvironment(environment);
  // No working folder for QProcess, which would pass it in the locale's encoding too: the shell goes there.
  // No pipes from the game: its output goes where the editor's does, and it never stops on a pipe the
  // editor no longer reads. Its input is the null device, or the pipe the editor sends tokens on.
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  if (!raising.tokensOnInput) process->setStandardInputFile(QProcess::nullDevice());
  run->tokensOnInput_ = raising.tokensOnInput;
  connect(process, &QProcess::finished, run, [run, folder](int exitCode, QProcess::ExitStatus status) {
    // A shell ended by a signal itself has that signal's number as its code, and left the folder.
    const bool killed = status == QProcess::CrashExit;
    if (killed) QDir(folder).removeRecursively();
    const int code = killed ? signalExitBase + exitCode : exitCode;
    emit run->ended(code != 0, describeEnd(code));
  });
  process->start();
  if (!process->waitForStarted()) {
    const QString why = QCoreApplication::translate("Play", "%1: cannot start: %2")
                            .arg(QDir::toNativeSeparators(game.program), process->errorString());
    QDir(folder).removeRecursively();
    delete run;
    return Failure{why};
  }
  return run;
}

bool GameRun::sendActivationToken(const QByteArray& token) {
  if (!tokensOnInput_ || !running() || !isActivationToken(std::string_view(token.constData(), token.size())))
    return false;
  return process_->write(token + '\n') == token.size() + 1;
}

bool GameRun::running() const { return process_->state() != QProcess::NotRunning; }

qint64 GameRun::gameProcessId() const {
  const qint64 shell = process_->processId();
  if (shell <= 0) return 0;
  // The game is the shell's only child.
  QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(shell));
  if (!children.open(QIODevice::ReadOnly)) return 0;
  return children.read(64).trimmed().split(' ').constFirst().toLongLong();
}

GameRun::~GameRun() {
  if (process_->state() == QProcess::NotRunning) return;
  // Deleting the process would kill the game: it is let go instead, and kept where a leak checker
  // sees it for the rest of the editor's life. The list is never destroyed, so it outlives the exit
  // handlers that run before the leak check.
  static auto* const released = new std::vector<QProcess*>;
  process_->disconnect(this);
  process_->setParent(nullptr);
  released->push_back(process_);
}

QString GameRun::describeEnd(int shellExitCode) {
  if (shellExitCode == 0) return QCoreApplication::translate("Play", "The game has ended.");
  if (shellExitCode > signalExitBase && shellExitCode < signalExitBase + 65) {
    const int signal = shellExitCode - signalExitBase;
    const QString name = QString::fromLocal8Bit(::strsignal(signal));
    // A signal from outside (a hangup, Ctrl+C, kill) ends the game; only the others are its own faults.
    const bool sent = signal == SIGHUP || signal == SIGINT || signal == SIGTERM || signal == SIGKILL;
    return (sent ? QCoreApplication::translate("Play", "The game was ended by signal %1 (%2).")
                 : QCoreApplication::translate("Play", "The game crashed: signal %1 (%2)."))
        .arg(QString::number(signal), name);
  }
  return QCoreApplication::translate("Play", "The game ended with an error: exit code %1.").arg(shellExitCode);
}
