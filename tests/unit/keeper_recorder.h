#pragma once
// Modes for the keeper that record what it did instead of talking to a display: a line "save" or
// "restore" appended to a file as each happens, so a test reads the order, even across the processes.
// A restore may take its time, as one on a busy display does: a game that ends without waiting for it then
// ends before the record shows it.

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "keeper.h"

class RecordedModes : public KeptModes {
 public:
  explicit RecordedModes(std::string path, bool hasModes = true, int restoreMilliseconds = 0)
      : path(std::move(path)), hasModes(hasModes), restoreMilliseconds(restoreMilliseconds) {}
  bool save() override {
    note("save\n");
    return hasModes;
  }
  void restore() override {
    usleep(static_cast<useconds_t>(restoreMilliseconds) * 1000);
    note("restore\n");
  }

 private:
  void note(const std::string& line) {
    // Opened by name: the keeper has closed every descriptor it did not need.
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) _exit(3);
    if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(3);
    close(fd);
  }
  std::string path;
  bool hasModes;
  int restoreMilliseconds;
};

// A fresh record file, removed again at the end of the test.
struct RecordFile {
  RecordFile() {
    char name[] = "/tmp/keeper-record-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    path = name;
  }
  ~RecordFile() { unlink(path.c_str()); }
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  std::string path;
};

inline std::string readRecord(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
