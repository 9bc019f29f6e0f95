/*
 * Turns a board into a line-based text and back, and uses lock files to decide which process owns
 * each copy. A keeper reacts to board changes by starting a timer; when it fires, the lock is
 * taken first and the copy is then replaced whole. The lock lasts as long as its descriptor stays
 * open, so the system frees it however the process ends. At a later start the folder is scanned,
 * each lock that can be taken marks a left copy, and the open descriptor passes to the object that
 * stands for that copy.
 */
#include "recovery.h"

#include "files.h"
#include "mapdocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Compared whole by the reader, so changing this text makes copies already on disk unreadable;
// they then stay in the folder without being offered.
const QByteArray header = QByteArrayLiteral("plotwick recovery copy 1");
const QString copySuffix = QStringLiteral(".recovery");
const QString lockSuffix = QStringLiteral(".lock");
// Far more than the largest board's elements take, one short line each.
constexpr qint64 largestCopyBytes = 64 << 20;

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString notACopy(const QString& why) {
  return QCoreApplication::translate("Recovery", "not a recovery copy of the editor: %1").arg(why);
}

// A number of the copy's text, the whole word or nothing.
std::optional<int32_t> number(const QByteArray& word) {
  bool ok = false;
  const int value = word.toInt(&ok);
  return ok ? std::optional<int32_t>(value) : std::nullopt;
}

// Folders made for the copies are the user's alone, as the state folder is meant to be.
bool makePrivateFolder(const QString& path) {
  if (QFileInfo(path).isDir()) return true;
  // The recursion makes missing parents from the top down and ends at a folder that exists or at
  // the root, which is its own parent.
  const QString parent = QFileInfo(path).absolutePath();
  if (parent != path && !makePrivateFolder(parent)) return false;
  // Another editor may make the same folder between the check and this call, so EEXIST counts as
  // success.
  return ::mkdir(encodePath(path).constData(), 0700) == 0 || errno == EEXIST;
}

// The name still names the file the descriptor has open: a lock file removed and made again is another.
bool stillNamed(int fd, const QString& path) {
  struct stat open = {}, named = {};
  // Inode numbers are unique only within one device, so both are compared. A name that is gone
  // makes stat fail and gives false.
  return ::fstat(fd, &open) == 0 && ::stat(encodePath(path).constData(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

// Ids of copies and locks: a process id and a random part, as the keeper makes them.
bool isCopyId(const QString& id) {
  static const QRegularExpression pattern(QStringLiteral("^[0-9]+-[0-9a-f]{8}$"));
  return pattern.match(id).hasMatch();
}

QString pathIn(const QString& folder, const QString& id, const QString& suffix) {
  return folder + QChar('/') + id + suffix;
}

}  // namespace

QString recoveryFolder() {
  QString state = decodePath(qgetenv("XDG_STATE_HOME"));
  if (state.isEmpty() || !QDir::isAbsolutePath(state)) state = QDir::homePath() + QStringLiteral("/.local/state");
  return QDir::cleanPath(state + QStringLiteral("/plotwick"));
}

QByteArray recoveryCopyText(const RecoveryCopy& copy) {
  // Five leading lines in a fixed order, then one line for each element; the reader finds the
  // fields by line number, so both functions must change together.
  QByteArray text = header + '\n';
  // The file's own bytes, whatever they are, in a word without spaces or line ends.
  text += "file " + encodePath(copy.file).toPercentEncoding("/") + '\n';
  // The dash keeps the line at two words when there is no digest.
  text += "digest " + (copy.fileDigest.isEmpty() ? QByteArray("-") : copy.fileDigest.toHex()) + '\n';
  text += "shape " + QByteArray::number(copy.shape.width) + ' ' + QByteArray::number(copy.shape.height) + ' ' +
          (copy.shape.format == BoardFormat::level ? "level" : "map") + '\n';
  text += "elements " + QByteArray::number(static_cast<qulonglong>(copy.elements.size())) + '\n';
  // Written straight into the text: the largest level full is a quarter of a million lines.
  const qsizetype head = text.size();
  // The longest int32_t, -2147483648, takes 11 characters, and a space or line end follows it: 12
  // for each of four numbers, 48 bytes a line.
  constexpr qsizetype longestLine = 4 * 12;
  text.resize(head + longestLine * static_cast<qsizetype>(copy.elements.size()));
  char* at = text.data() + head;
  for (const BoardElement& e : copy.elements) {
    for (const int32_t n : {e.kind, e.x, e.z, e.value}) {
      at = std::to_chars(at, at + 11, n).ptr;
      *at++ = ' ';
    }
    // Replaces the space after the fourth number, so 1, 4, 5, 0 ends as "1 4 5 0" and a line end.
    at[-1] = '\n';
  }
  // Cuts off the room that shorter numbers left unused.
  text.resize(at - text.constData());
  return text;
}

Result<RecoveryCopy> recoveryCopyOfText(const QByteArray& text) {
  if (!text.endsWith('\n')) return Failure{notACopy(QCoreApplication::translate("Recovery", "it is cut short"))};
  // The last line end is taken off first, or the split would give an empty line at the end and the
  // element count would not match.
  QList<QByteArray> lines = text.first(text.size() - 1).split('\n');
  if (lines.size() < 5 || lines[0] != header)
    return Failure{notACopy(QCoreApplication::translate("Recovery", "its first line is not the copy's own"))};
  // The words after the name, or nothing when the line has another name. An empty value still
  // counts as one word: "file " splits into "file" and "", which reads back as a board without a
  // file.
  const auto field = [&](int line, const char* name) -> std::optional<QList<QByteArray>> {
    QList<QByteArray> words = lines[line].split(' ');
    if (words.constFirst() != name) return std::nullopt;
    words.removeFirst();
    return words;
  };
  const auto wrongLine = [](int line) {
    return Failure{
        notACopy(QCoreApplication::translate("Recovery", "line %1 is not what a copy holds there").arg(line + 1))};
  };
  RecoveryCopy copy;
  const auto file = field(1, "file");
  if (!file || file->size() != 1) return wrongLine(1);
  copy.file = decodePath(QByteArray::fromPercentEncoding(file->constFirst()));
  const auto digest = field(2, "digest");
  if (!digest || digest->size() != 1) return wrongLine(2);
  if (digest->constFirst() != "-") {
    copy.fileDigest = QByteArray::fromHex(digest->constFirst());
    // fromHex skips characters that are not hex digits, so the digest is turned back into text and
    // compared; upper case is refused too.
    if (copy.fileDigest.toHex() != digest->constFirst()) return wrongLine(2);
  }
  const auto shape = field(3, "shape");
  if (!shape || shape->size() != 3) return wrongLine(3);
  const std::optional<int32_t> width = number((*shape)[0]), height = number((*shape)[1]);
  const QByteArray& format = (*shape)[2];
  if (!width || !height || *width < 1 || *height < 1 || *width > largestFieldSize || *height > largestFieldSize ||
      (format != "map" && format != "level"))
    return wrongLine(3);
  copy.shape = {*width, *height, format == "level" ? BoardFormat::level : BoardFormat::map};
  const auto count = field(4, "elements");
  if (!count || count->size() != 1) return wrongLine(4);
  bool ok = false;
  const qulonglong elements = count->constFirst().toULongLong(&ok);
  // The count must equal the lines that follow the first five: 3 elements need 8 lines in all.
  // Checked before the reserve, so a wrong count cannot ask for memory the text does not justify.
  if (!ok || elements != static_cast<qulonglong>(lines.size() - 5)) return wrongLine(4);
  copy.elements.reserve(elements);
  for (int line = 5; line < lines.size(); ++line) {
    const QList<QByteArray> words = lines[line].split(' ');
    if (words.size() != 4) return wrongLine(line);
    const std::optional<int32_t> kind = number(words[0]), x = number(words[1]), z = number(words[2]),
                                 value = number(words[3]);
    if (!kind || !x || !z || !value || *kind < kindTailer || *kind > kindOpening) return wrongLine(line);
    // Ids are not part of the text, so each element read back has 0 there.
    copy.elements.push_back({0, *kind, *x, *z, *value});
  }
  return copy;
}

Result<RecoveryCopy> readRecoveryCopy(const QString& path) {
  const Result<QByteArray> bytes = readRegularFile(path, largestCopyBytes);
  if (!bytes) return Failure{QStringLiteral("%1: %2").arg(shownPath(path), bytes.error())};
  Result<RecoveryCopy> copy = recoveryCopyOfText(*bytes);
  if (!copy) return Failure{QStringLiteral("%1: %2").arg(shownPath(path), copy.error())};
  return copy;
}

RecoveryCopy recoveryCopyOf(const MapDocument& document) {
  const Board& board = document.board();
  return {board.file(), board.shape(), board.elements(), document.knownDigest(board.file())};
}

// Touches nothing on disk. The random part is padded to 8 hex digits (0x2a gives 0000002a),
// because isCopyId accepts no other length and a copy named otherwise would never be found again.
RecoveryKeeper::RecoveryKeeper(MapDocument& document, const QString& folder, QObject* parent)
    : QObject(parent),
      document_(document),
      folder_(QDir::cleanPath(folder)),
      id_(QStringLiteral("%1-%2")
              .arg(QCoreApplication::applicationPid())
              .arg(QRandomGenerator::system()->generate(), 8, 16, QChar('0'))) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] { (void)writeNow(); });
  Board& board = document_.board();
  connect(&board, &Board::changed, this, &RecoveryKeeper::boardChanged);
  // The undo stack also reports when it is marked clean without an edit, which is when the copy
  // has to go.
  connect(board.undoStack(), &QUndoStack::cleanChanged, this, &RecoveryKeeper::boardChanged);
}

RecoveryKeeper::~RecoveryKeeper() {
  if (lockFd_ < 0) return;
  // Removed while the lock is still held; closing the descriptor afterwards releases it, and a
  // copy that stays becomes a left one.
  if (!QFileInfo::exists(copyPath())) ::unlink(encodePath(pathIn(folder_, id_, lockSuffix)).constData());
  ::close(lockFd_);
}

QString RecoveryKeeper::copyPath() const { return pathIn(folder_, id_, copySuffix); }

void RecoveryKeeper::boardChanged() {
  if (!document_.modified()) {
    drop();
    return;
  }
  // Quiet after the last edit, but never later than the longest delay after the first one unwritten.
  if (!timer_.isActive()) waiting_.start();
  // With 200 ms gone since the first unwritten edit, 3800 are left and the timer gets the full
  // 1000; with 3500 gone it gets only 500. Past 4000 it gets 0 and fires as soon as the event loop
  // runs.
  const qint64 left = longestDelayMs - waiting_.elapsed();
  timer_.start(static_cast<int>(std::clamp<qint64>(left, 0, quietMs)));
}

// Taken once and then kept until the keeper is destroyed, even while there is no copy.
Result<> RecoveryKeeper::holdLock() {
  if (lockFd_ >= 0) return Done{};
  if (!makePrivateFolder(folder_)) return Failure{QStringLiteral("%1: %2").arg(shownPath(folder_), systemError(errno))};
  // Locked under a hidden name first: a lock that shows under its own name is already held.
  const QByteArray taking = encodePath(pathIn(folder_, QChar('.') + id_, QStringLiteral(".taking")));
  // A flock belongs to the open file, which child processes would share; O_CLOEXEC keeps a started
  // program from holding the lock after the editor has ended.
  const int fd = ::open(taking.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Failure{QStringLiteral("%1: %2").arg(shownPath(folder_), systemError(errno))};
  // Renaming keeps the same file, so the lock goes along to the new name.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
      ::rename(taking.constData(), encodePath(pathIn(folder_, id_, lockSuffix)).constData()) != 0) {
    // Saved because unlink and close may change errno.
    const int error = errno;
    ::unlink(taking.constData());
    ::close(fd);
    return Failure{QStringLiteral("%1: %2").arg(shownPath(folder_), systemError(error))};
  }
  lockFd_ = fd;
  return Done{};
}

Result<> RecoveryKeeper::writeNow() {
  timer_.stop();
  if (!document_.modified()) {
    drop();
    return Done{};
  }
  // The lock comes before the copy: a copy with no held lock beside it looks left over, and
  // another editor could take it.
  Result<> written = holdLock();
  if (written) {
    written = writeFileAtomically(copyPath(), recoveryCopyText(recoveryCopyOf(document_)));
    if (!written) written = Failure{QStringLiteral("%1: %2").arg(shownPath(copyPath()), written.error())};
  }
  if (written) {
    ++writes_;
    failing_ = false;
  } else if (!std::exchange(failing_, true)) {
    emit writeFailed(written.error());
  }
  return written;
}

void RecoveryKeeper::drop() {
  timer_.stop();
  // Without the lock this keeper has written no copy, so there is nothing to remove. The lock
  // itself stays for the next edit.
  if (lockFd_ >= 0) ::unlink(encodePath(copyPath()).constData());
}

LeftCopy::LeftCopy(QString folder, QString id, int lockFd, RecoveryCopy copy, QDateTime written)
    : folder_(std::move(folder)),
      id_(std::move(id)),
      lockFd_(lockFd),
      copy_(std::move(copy)),
      written_(std::move(written)) {}

LeftCopy::~LeftCopy() {
  // Closing releases the lock and leaves both files, so a later scan finds the copy again.
  if (lockFd_ >= 0) ::close(lockFd_);
}

void LeftCopy::discard() {
  if (lockFd_ < 0) return;
  // The copy first: a lock with no copy beside it is only cleared away.
  ::unlink(encodePath(pathIn(folder_, id_, copySuffix)).constData());
  const QString lock = pathIn(folder_, id_, lockSuffix);
  // The name may by now belong to another process's lock file, which must not be removed. The
  // descriptor is closed last, and -1 makes a second call do nothing.
  if (stillNamed(lockFd_, lock)) ::unlink(encodePath(lock).constData());
  ::close(std::exchange(lockFd_, -1));
}

std::vector<std::unique_ptr<LeftCopy>> takeLeftCopies(const QString& folderPath, const std::optional<QString>& file) {
  const QString folder = QDir::cleanPath(folderPath);
  // A set, since an id usually turns up twice, once for its copy and once for its lock.
  std::set<QString> ids;
  for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
    const QString name = entry.fileName();
    for (const QString& suffix : {copySuffix, lockSuffix})
      if (name.endsWith(suffix) && isCopyId(name.chopped(suffix.size()))) ids.insert(name.chopped(suffix.size()));
  }
  std::vector<std::unique_ptr<LeftCopy>> left;
  for (const QString& id : ids) {
    const QString lock = pathIn(folder, id, lockSuffix), copyFile = pathIn(folder, id, copySuffix);
    // O_CREAT lets a copy that has lost its lock file be claimed as well. Each open has a flock of
    // its own, so even a lock held elsewhere in this process is refused below.
    const int fd = ::open(encodePath(lock).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) continue;
    // Held: its editor runs, or another one is offering it now.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !stillNamed(fd, lock)) {
      ::close(fd);
      continue;
    }
    const QFileInfo copyInfo(copyFile);
    // Looked at only once the lock is held, when the keeper that owned it can no longer be
    // writing.
    if (!copyInfo.exists()) {
      ::unlink(encodePath(lock).constData());
      ::close(fd);
      continue;
    }
    Result<RecoveryCopy> copy = readRecoveryCopy(copyFile);
    // A copy that cannot be read is kept as it is, for whoever wants to look at it.
    if (!copy || (file && copy->file != QDir::cleanPath(*file))) {
      ::close(fd);
      continue;
    }
    // The descriptor now belongs to the LeftCopy, which keeps the lock until it is discarded or
    // destroyed.
    left.push_back(std::make_unique<LeftCopy>(folder, id, fd, *copy, copyInfo.lastModified()));
  }
  // Copies with equal times stay in the order of their ids, as the set gave them.
  std::stable_sort(left.begin(), left.end(), [](const auto& a, const auto& b) { return a->written() > b->written(); });
  return left;
}
