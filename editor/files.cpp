#include "files.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Why a file of this type cannot be read or replaced, or empty for a regular file.
QString notRegular(mode_t mode) {
  if (S_ISREG(mode)) return {};
  if (S_ISDIR(mode)) return QCoreApplication::translate("Files", "this is a folder, not a file");
  return QCoreApplication::translate("Files", "this is not a regular file (a device, pipe or socket)");
}

// Closes a descriptor on every way out.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

bool writeAll(int fd, const char* data, std::size_t size, int* error) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      *error = errno;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The length of the valid UTF-8 sequence at the start of `s` (`left` bytes), 0 when there is none:
// no overlong forms, no surrogates, nothing past U+10FFFF.
int utf8Length(const uint8_t* s, qsizetype left) {
  const uint8_t lead = s[0];
  if (lead < 0x80) return 1;
  int length = 0;
  uint32_t code = 0;
  if (lead >= 0xC2 && lead < 0xE0) length = 2, code = lead & 0x1F;
  else if (lead >= 0xE0 && lead < 0xF0) length = 3, code = lead & 0x0F;
  else if (lead >= 0xF0 && lead < 0xF5) length = 4, code = lead & 0x07;
  if (length == 0 || left < length) return 0;
  for (int k = 1; k < length; ++k) {
    if ((s[k] & 0xC0) != 0x80) return 0;
    code = code << 6 | (s[k] & 0x3F);
  }
  if (length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) return 0;
  if (length == 4 && (code < 0x10000 || code > 0x10FFFF)) return 0;
  return length;
}

// A lone surrogate standing for one byte of a name that is not UTF-8.
bool isEscapedByte(const QString& text, qsizetype i) {
  const char16_t c = text[i].unicode();
  return c >= 0xDC80 && c <= 0xDCFF && (i == 0 || !text[i - 1].isHighSurrogate());
}

}  // namespace

QByteArray encodePath(const QString& path) {
  QByteArray out;
  qsizetype run = 0;
  for (qsizetype i = 0; i < path.size(); ++i) {
    if (!isEscapedByte(path, i)) continue;
    out += QStringView(path).mid(run, i - run).toUtf8();
    out += static_cast<char>(path[i].unicode() - 0xDC00);
    run = i + 1;
  }
  return out + QStringView(path).mid(run).toUtf8();
}

QString decodePath(const QByteArray& path) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(path.constData());
  QString out;
  qsizetype run = 0;
  for (qsizetype i = 0; i < path.size();) {
    if (const int length = utf8Length(bytes + i, path.size() - i); length > 0) {
      i += length;
      continue;
    }
    out += QString::fromUtf8(path.constData() + run, i - run);
    out += QChar(static_cast<char16_t>(0xDC00 + bytes[i]));
    run = ++i;
  }
  return out + QString::fromUtf8(path.constData() + run, path.size() - run);
}

QString shownPath(const QString& path) {
  QString out;
  for (qsizetype i = 0; i < path.size(); ++i) {
    if (isEscapedByte(path, i)) out += QStringLiteral("\\x%1").arg(path[i].unicode() - 0xDC00, 2, 16, QChar('0'));
    else out += path[i];
  }
  return QDir::toNativeSeparators(out);
}

namespace {

// The folder part of a name on the disk, "." for a bare name.
QByteArray folderOf(const QByteArray& name) {
  const qsizetype slash = name.lastIndexOf('/');
  if (slash < 0) return QByteArrayLiteral(".");
  return slash == 0 ? QByteArrayLiteral("/") : name.left(slash);
}

// Follows symbolic links from `name` to the name they end at, which need not exist yet (a dangling
// link's target is created where it points). False with errno set on a loop or an unreadable link.
bool followLinks(QByteArray name, QByteArray* end) {
  for (int hop = 0; hop < 40; ++hop) {
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      *end = name;
      return true;
    }
    QByteArray link(PATH_MAX, Qt::Uninitialized);
    const ssize_t n = ::readlink(name.constData(), link.data(), static_cast<std::size_t>(link.size()));
    if (n < 0) return false;
    link.truncate(n);
    name = link.startsWith('/') ? link : folderOf(name) + '/' + link;
  }
  errno = ELOOP;
  return false;
}

// See isReadOnlyFile.
bool readOnly(const QByteArray& name, const struct stat& info) {
  return (info.st_mode & 0222) == 0 ||
         (::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) != 0 && errno != ENOENT);
}

bool sameFile(int fd, int folder, const QByteArray& name) {
  struct stat open = {}, named = {};
  return ::fstat(fd, &open) == 0 && ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// Takes the exclusive lock of an open temporary file without waiting. A file system without locks
// gives the lock to everyone: saves there are not kept apart, and a save is never refused for it.
bool lockTemporary(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK; }

// Makes `temporary` in `folder` afresh and holds it under an exclusive lock until the descriptor closes.
// A leftover of a killed save (no one holds its lock) is removed first; one whose lock is held belongs to
// a save going on in another process. Every party removes or uses the file only while holding its lock
// and seeing it still under that name, so no one ever writes into a file already moved over its target.
QString takeTemporary(int folder, const QByteArray& temporary, Descriptor* file) {
  const int flags = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
  for (int attempt = 0; attempt < 20; ++attempt) {
    Descriptor fresh{::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | flags, 0666)};
    if (fresh.fd >= 0) {
      // Someone may be removing it as a leftover at this moment: then it is gone, and we try again.
      if (lockTemporary(fresh.fd) && sameFile(fresh.fd, folder, temporary)) {
        std::swap(file->fd, fresh.fd);
        return {};
      }
      continue;
    }
    if (errno != EEXIST) return systemError(errno);
    Descriptor old{::openat(folder, temporary.constData(), O_WRONLY | flags)};
    if (old.fd < 0 && errno == EACCES) old.fd = ::openat(folder, temporary.constData(), O_RDONLY | flags);
    if (old.fd < 0) {
      if (errno == ENOENT) continue;
      return systemError(errno);
    }
    struct stat info {};
    if (::fstat(old.fd, &info) != 0) return systemError(errno);
    if (QString why = notRegular(info.st_mode); !why.isEmpty()) return why;
    if (!lockTemporary(old.fd))
      return QCoreApplication::translate("Files", "another program is saving this file at this moment");
    if (sameFile(old.fd, folder, temporary) && ::unlinkat(folder, temporary.constData(), 0) != 0)
      return systemError(errno);
  }
  return systemError(EEXIST);
}

}  // namespace

Result<QByteArray> readRegularFile(const QString& path, qint64 limit) {
  const QByteArray name = encodePath(path);
  const auto failed = [](QString why) { return Failure{std::move(why)}; };
  // Looked at before opening, so no device is opened at all; checked again on the open file, as the
  // name may have changed in between. O_NONBLOCK: opening a pipe never waits for a writer.
  struct stat info {};
  if (::stat(name.constData(), &info) != 0) return failed(systemError(errno));
  if (QString why = notRegular(info.st_mode); !why.isEmpty()) return failed(why);
  Descriptor file{::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (file.fd < 0 || ::fstat(file.fd, &info) != 0) return failed(systemError(errno));
  if (QString why = notRegular(info.st_mode); !why.isEmpty()) return failed(why);
  const auto tooLarge = [&] {
    return Failure{QCoreApplication::translate("Files", "the file is longer than %1 bytes").arg(limit),
                   FailureKind::tooLarge};
  };
  if (info.st_size > limit) return tooLarge();
  // One byte past the limit tells a file that grew since fstat.
  QByteArray bytes(static_cast<qsizetype>(info.st_size) + 1, Qt::Uninitialized);
  qint64 got = 0;
  for (;;) {
    if (got == bytes.size()) {
      if (got > limit) return tooLarge();
      bytes.resize(static_cast<qsizetype>(std::min<qint64>(limit + 1, got * 2 + 4096)));
    }
    const ssize_t n = ::read(file.fd, bytes.data() + got, static_cast<std::size_t>(bytes.size() - got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return failed(systemError(errno));
    }
    if (n == 0) break;
    got += n;
  }
  if (got > limit) return tooLarge();
  bytes.truncate(static_cast<qsizetype>(got));
  return bytes;
}

QByteArray temporaryNameFor(const QByteArray& name, long longest) {
  const QByteArray hash = QCryptographicHash::hash(name, QCryptographicHash::Sha1).toHex().left(8);
  // ".", the name, ".", the hash, "~": the name is cut where the whole would be too long, never inside a
  // UTF-8 sequence.
  const qsizetype room = std::max<qsizetype>(0, std::min<long>(longest, NAME_MAX) - hash.size() - 3);
  qsizetype keep = std::min(room, name.size());
  while (keep > 0 && keep < name.size() && (static_cast<uint8_t>(name[keep]) & 0xC0) == 0x80) --keep;
  return '.' + name.left(keep) + '.' + hash + '~';
}

bool isReadOnlyFile(const QString& path) {
  QByteArray target;
  struct stat info {};
  return followLinks(encodePath(path), &target) && ::stat(target.constData(), &info) == 0 && S_ISREG(info.st_mode) &&
         readOnly(target, info);
}

std::function<void(const QByteArray& target)> newFileCompleteForTests;

Result<> writeFileAtomically(const QString& path, QByteArrayView bytes, const BeforeReplace& beforeReplace) {
  const auto failed = [](QString why) { return Failure{std::move(why)}; };
  QByteArray target;
  if (!followLinks(encodePath(path), &target)) return failed(systemError(errno));
  struct stat old {};
  const bool exists = ::stat(target.constData(), &old) == 0;
  if (exists) {
    if (QString why = notRegular(old.st_mode); !why.isEmpty()) return failed(why);
    if (readOnly(target, old)) return failed(QCoreApplication::translate("Files", "the file is read-only"));
  } else if (errno != ENOENT) {
    return failed(systemError(errno));
  }
  // The new file goes beside the old one, so the last step is a rename within one file system; a
  // folder whose names are short (as some encrypted ones) bounds the temporary's name.
  const Descriptor folder{::open(folderOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (folder.fd < 0) return failed(systemError(errno));
  const QByteArray name = target.mid(target.lastIndexOf('/') + 1);
  const long longest = ::fpathconf(folder.fd, _PC_NAME_MAX);
  const QByteArray temporary = temporaryNameFor(name, longest > 0 ? longest : NAME_MAX);
  Descriptor file;
  if (QString why = takeTemporary(folder.fd, temporary, &file); !why.isEmpty()) return failed(why);
  const auto fail = [&](int error) {
    ::unlinkat(folder.fd, temporary.constData(), 0);
    return failed(systemError(error));
  };
  if (exists) {
    // The owner where we may give it (root may; a user may keep a group of theirs), then the old
    // permissions, which a change of owner may have cut.
    if (::fchown(file.fd, old.st_uid, old.st_gid) != 0) (void)::fchown(file.fd, static_cast<uid_t>(-1), old.st_gid);
    if (::fchmod(file.fd, old.st_mode & 07777) != 0) return fail(errno);
  }
  int error = 0;
  if (!writeAll(file.fd, bytes.data(), static_cast<std::size_t>(bytes.size()), &error)) return fail(error);
  // A full disk may show only here, when the data reaches it.
  if (::fsync(file.fd) != 0) return fail(errno);
  if (newFileCompleteForTests) newFileCompleteForTests(target);
  if (beforeReplace) {
    if (std::optional<Failure> refusal = beforeReplace()) {
      ::unlinkat(folder.fd, temporary.constData(), 0);
      return *refusal;
    }
  }
  // Renamed while still locked: no other save takes the name for a leftover before it has moved.
  if (::renameat(folder.fd, temporary.constData(), folder.fd, name.constData()) != 0) return fail(errno);
  // The rename itself lasts once the folder is on the disk; a folder that cannot be synced loses nothing.
  ::fsync(folder.fd);
  return Done{};
}

QByteArray contentDigest(QByteArrayView bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256); }
