// A folder on a full disk, for tests of writes that fail. Where the test may mount (as root), a 16 KiB
// tmpfs filled to the last block; elsewhere a file size limit of one byte for this process (SIGXFSZ
// ignored), so every write that grows a file fails with EFBIG, as a full disk fails with ENOSPC.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

class FullFolder {
 public:
  // `path`: an empty folder that exists. Files put there before fill() are the "old" files.
  explicit FullFolder(const QString& path) : path_(path) {
    mounted_ = std::getenv("PLOTWICK_TEST_NO_MOUNT") == nullptr &&
               ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, "size=16k") == 0;
  }
  ~FullFolder() {
    empty();
    if (mounted_) ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
  }
  FullFolder(const FullFolder&) = delete;
  FullFolder& operator=(const FullFolder&) = delete;

  bool mounted() const { return mounted_; }
  QString filePath(const QString& name) const { return QDir(path_).filePath(name); }

  // Fills the disk (or sets the limit); false when it could not.
  bool fill() {
    if (!mounted_) {
      std::signal(SIGXFSZ, SIG_IGN);
      ::getrlimit(RLIMIT_FSIZE, &saved_);
      rlimit limit = saved_;
      limit.rlim_cur = 1;
      limited_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
      return limited_;
    }
    const int fd = ::open(QFile::encodeName(filePath(".filler")).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const QByteArray block(4096, 'x');
    bool full = false;
    for (int i = 0; i < 64 && !full; ++i) full = ::write(fd, block.constData(), block.size()) < block.size();
    // Bytes still in the last page would take a small write: one byte at a time up to the end.
    while (full && ::write(fd, "x", 1) == 1) {
    }
    ::close(fd);
    return full;
  }
  // The disk has room again (or the limit is gone).
  void empty() {
    if (limited_) ::setrlimit(RLIMIT_FSIZE, &saved_);
    limited_ = false;
    if (mounted_) QFile::remove(filePath(".filler"));
  }

 private:
  QString path_;
  bool mounted_ = false;
  bool limited_ = false;
  rlimit saved_{};
};
