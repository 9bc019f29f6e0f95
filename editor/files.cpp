#include "files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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

QString named(const QString& path) { return QDir::toNativeSeparators(path); }

}  // namespace

FileRead readRegularFile(const QString& path, qint64 limit) {
  FileRead result;
  const QByteArray name = QFile::encodeName(path);
  // Looked at before opening, so no device is opened at all; checked again on the open file, as the
  // name may have changed in between. O_NONBLOCK: opening a pipe never waits for a writer.
  struct stat info {};
  if (::stat(name.constData(), &info) != 0) {
    result.error = systemError(errno);
    return result;
  }
  if (QString why = notRegular(info.st_mode); !why.isEmpty()) {
    result.error = why;
    return result;
  }
  Descriptor file{::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (file.fd < 0) {
    result.error = systemError(errno);
    return result;
  }
  if (::fstat(file.fd, &info) != 0) {
    result.error = systemError(errno);
    return result;
  }
  if (QString why = notRegular(info.st_mode); !why.isEmpty()) {
    result.error = why;
    return result;
  }
  const auto tooLarge = [&] {
    result.tooLarge = true;
    result.error = QCoreApplication::translate("Files", "the file is longer than %1 bytes").arg(limit);
    return result;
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
      result.error = systemError(errno);
      return result;
    }
    if (n == 0) break;
    got += n;
  }
  if (got > limit) return tooLarge();
  bytes.truncate(static_cast<qsizetype>(got));
  result.bytes = std::move(bytes);
  result.ok = true;
  return result;
}

QString writeFileAtomically(const QString& path, QByteArrayView bytes) {
  QByteArray target = QFile::encodeName(path);
  struct stat old {};
  const bool exists = ::stat(target.constData(), &old) == 0;
  if (exists) {
    if (QString why = notRegular(old.st_mode); !why.isEmpty()) return why;
    if (char* real = ::realpath(target.constData(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
  // A fresh name in the same folder, so the last step is a rename within one file system.
  Descriptor file;
  QByteArray temporary;
  for (int attempt = 0; attempt < 100 && file.fd < 0; ++attempt) {
    temporary = target + ".new-" + QByteArray::number(QRandomGenerator::global()->generate(), 16);
    file.fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (file.fd < 0 && errno != EEXIST) return systemError(errno);
  }
  if (file.fd < 0) return systemError(EEXIST);
  const auto fail = [&](int error) {
    ::close(file.fd);
    file.fd = -1;
    ::unlink(temporary.constData());
    return systemError(error);
  };
  // The new file takes the old one's permissions; a new one gets what the umask allows.
  if (exists && ::fchmod(file.fd, old.st_mode & 07777) != 0) return fail(errno);
  int error = 0;
  if (!writeAll(file.fd, bytes.data(), static_cast<std::size_t>(bytes.size()), &error)) return fail(error);
  // A full disk may show only here, when the data reaches it.
  if (::fsync(file.fd) != 0) return fail(errno);
  const int fd = file.fd;
  file.fd = -1;
  if (::close(fd) != 0) {
    error = errno;
    ::unlink(temporary.constData());
    return systemError(error);
  }
  if (::rename(temporary.constData(), target.constData()) != 0) {
    error = errno;
    ::unlink(temporary.constData());
    return systemError(error);
  }
  // The rename itself lasts once the folder is on the disk; a folder that cannot be synced loses nothing.
  const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(target)).absolutePath());
  if (Descriptor dir{::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)}; dir.fd >= 0) ::fsync(dir.fd);
  return {};
}

QStringList mapNotes(const MapContents& contents) {
  QStringList notes;
  if (contents.offBoard > 0)
    notes << QCoreApplication::translate("Files", "Elements off the 20 x 20 board: %1; they were left out.").arg(contents.offBoard);
  if (contents.repeated > 0)
    notes << QCoreApplication::translate("Files", "Repeats of the same element in the same cell: %1; one was kept.").arg(contents.repeated);
  if (contents.unknownKinds > 0)
    notes << QCoreApplication::translate("Files", "Records of an unknown kind: %1; they were left out.").arg(contents.unknownKinds);
  if (contents.trailingBytes > 0)
    notes << QCoreApplication::translate("Files", "An incomplete record at the end of the file (%1 bytes) was left out.").arg(contents.trailingBytes);
  return notes;
}

QString mapReadError(const QString& path, const FileRead& read) {
  if (!read.tooLarge) return QStringLiteral("%1: %2").arg(named(path), read.error);
  return QCoreApplication::translate("Files", "%1: the file is larger than %2 KiB, so it is no map: a map of the 20 x 20 board needs 10 KiB at most.")
      .arg(named(path))
      .arg(largestMapFileBytes / 1024);
}

MapLoad loadMapFile(const QString& path) {
  MapLoad result;
  const FileRead read = readRegularFile(path, largestMapFileBytes);
  if (!read.ok) {
    result.error = mapReadError(path, read);
    return result;
  }
  const MapContents contents =
      boardContentsOf(std::span(reinterpret_cast<const uint8_t*>(read.bytes.constData()), static_cast<std::size_t>(read.bytes.size())));
  // Nothing in it is a map record: a level or some other file, which a later save would overwrite.
  if (read.bytes.size() > 0 && contents.records.empty() && contents.offBoard == 0 && contents.repeated == 0) {
    result.error = QCoreApplication::translate("Files", "%1: this is not a map file: it holds no record of a tailer, a brick or a jumper.")
                       .arg(named(path));
    return result;
  }
  result.ok = true;
  result.records = contents.records;
  result.notes = mapNotes(contents);
  return result;
}
