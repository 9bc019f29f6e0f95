// Every file the editor reads or writes goes through here: one reader that takes regular files only and
// never more than a given length, and one writer that replaces a file only by a complete new one.
#pragma once

#include "mapfile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

struct FileRead {
  bool ok = false;
  bool tooLarge = false;  // a regular file longer than the limit; nothing of it is returned
  QByteArray bytes;
  QString error;          // why not, without the file's name
};

// Reads a whole regular file of at most `limit` bytes. A folder, a device, a pipe or a socket is refused
// without waiting for a writer, and no more than limit + 1 bytes are ever read.
FileRead readRegularFile(const QString& path, qint64 limit);

// Writes `bytes` to a new file beside `path` and moves it over `path` once every byte is on the disk;
// any failure leaves the old file as it was. Empty on success, else why not (without the file's name).
// A symbolic link keeps pointing where it did: the file it names is the one replaced.
QString writeFileAtomically(const QString& path, QByteArrayView bytes);

// Map files far longer than any board needs (400 cells, three kinds) are no map.
inline constexpr qint64 largestMapFileBytes = 1 << 20;

// A map file read for the board: what lies on it, with notes on what was left out.
struct MapLoad {
  bool ok = false;
  QString error;                   // why the board stays as it was, naming the file
  std::vector<MapRecord> records;  // see boardContentsOf
  QStringList notes;               // records left out and why
};
MapLoad loadMapFile(const QString& path);
// The message for a map file that could not be read, naming it.
QString mapReadError(const QString& path, const FileRead& read);

// The notes of what a map's reading left out; empty when it took everything.
QStringList mapNotes(const MapContents& contents);
