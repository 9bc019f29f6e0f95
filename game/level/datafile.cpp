#include "datafile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

bool fileExists(const std::string& name) {
  // Non-blocking: opening a named pipe for reading would otherwise wait for a writer that may never come.
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  return regular;
}

int readFileText(const std::string& fileName, std::string& text, size_t limit) {
  text.clear();
  // Non-blocking: a named pipe would otherwise wait for a writer; only a regular file is read at all.
  int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno;
  struct stat info {};
  int failure = 0;
  if (::fstat(fd, &info) != 0) failure = errno;
  else if (S_ISDIR(info.st_mode)) failure = EISDIR;
  else if (!S_ISREG(info.st_mode)) failure = fileNotRegular;
  else if (static_cast<uint64_t>(info.st_size) > limit) failure = fileTooLarge;
  if (failure != 0) {
    ::close(fd);
    return failure;
  }
  // One buffer sized from the file: a 500 x 500 level is megabytes of text.
  text.reserve(static_cast<size_t>(info.st_size));
  char chunk[65536];
  for (;;) {
    // One byte past the limit tells a file that grew while being read from one that ends there.
    const size_t room = limit + 1 - text.size();
    ssize_t got = ::read(fd, chunk, std::min(sizeof chunk, room));
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      failure = errno;
      break;
    }
    text.append(chunk, static_cast<size_t>(got));
    if (text.size() > limit) {
      failure = fileTooLarge;
      break;
    }
  }
  ::close(fd);
  if (failure != 0) text.clear();
  return failure;
}

std::string fileFailureText(int failure) {
  if (failure == fileNotRegular) return "not a regular file (a pipe, device or socket)";
  if (failure == fileTooLarge) return "larger than " + std::to_string(dataFileLimit >> 20) + " MiB";
  return std::strerror(failure);
}
