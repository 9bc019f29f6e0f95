// The editor's two file formats, the map (.snm) and the level (.lvl), as plain classes: each reads a
// file's bytes into board contents with notes and writes board contents into bytes, apart from the disk
// (files.h) and from any window. Both answer in one shape: a Result whose notes say what was left out or
// should be looked at and whose error says why there is nothing, naming the file where there is one.
#pragma once

#include "levelboard.h"
#include "mapfile.h"
#include "result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

// What a board holds, as a file gives it or is written from: its shape and its elements.
struct BoardContents {
  BoardShape shape;
  std::vector<BoardElement> elements;  // ids 0 when read; the board gives them
  bool operator==(const BoardContents&) const = default;
};

class FileFormat {
 public:
  virtual ~FileFormat() = default;

  // The contents of a file's bytes. `name` is the file the bytes came from, for the error to name it.
  virtual Result<BoardContents> read(QByteArrayView bytes, const QString& name) const = 0;
  // The bytes of a file holding `contents`; the error (naming no file) says why this format cannot hold them.
  virtual Result<QByteArray> write(const BoardContents& contents) const = 0;
  // The longest file worth reading: anything longer is no file of this format.
  virtual qint64 largestFile() const = 0;
  // The error for a file at `name` longer than largestFile(), naming it.
  virtual QString tooLong(const QString& name) const = 0;
  // The format a file's name says it has: a level for a .lvl ending (any case), else a map.
  static const FileFormat& ofName(const QString& path);
  // The format of a board kept as `format`.
  static const FileFormat& of(BoardFormat format);
};

// Map files: a flat run of 8-byte records (kind, cell), both 32-bit signed little-endian, with no
// header; the records' bytes are mapfile.h's, which the fuzzer drives without Qt.
class MapFormat final : public FileFormat {
 public:
  // Map files far longer than any board needs (400 cells, three kinds) are no map.
  static constexpr qint64 largestBytes = 1 << 20;

  // A 20 x 20 map board of what boardContentsOf takes, in file order. Notes: records left out and why.
  // The error: the bytes hold no record of a tailer, a brick or a jumper (a level or some other file,
  // which a later save would overwrite); an empty file is an empty map.
  Result<BoardContents> read(QByteArrayView bytes, const QString& name) const override;
  // Tailers, then bricks, then jumpers, each kind in element order, at cellOf(x, z) of each. Refused: a
  // field other than 20 x 20, a block or an opening, or an element on a level's border.
  Result<QByteArray> write(const BoardContents& contents) const override;
  qint64 largestFile() const override { return largestBytes; }
  QString tooLong(const QString& name) const override;

  // A run of whole records of the three kinds and nothing else; the error says why not.
  static Result<> holdsOnlyRecords(QByteArrayView bytes);
  // The name ends in .snm (any case).
  static bool hasSuffix(const QString& path);
};

// Level files as the game reads them: W, H, then (x, z, kind) records, one value a line, CR LF. Column
// x, row z of the board is the level record (x, z); levelboard.h has the layout, free of Qt.
class LevelFormat final : public FileFormat {
 public:
  // The level as the board shows it (see levelOnBoard). Notes: what the board cannot show (records
  // outside the field and its border, a start there, records written over by later ones, a size the
  // game clamps). The error: no number (naming the line), no size, or no cell inside the border.
  Result<BoardContents> read(QByteArrayView bytes, const QString& name) const override;
  // W, H, the jumpers first, then each element in board order, so what a cell shows is what the game
  // lays there (see levelOfBoard). Never refused. Notes: elements off the field and its border, left out.
  Result<QByteArray> write(const BoardContents& contents) const override;
  // As much as the game reads of a data file.
  qint64 largestFile() const override;
  QString tooLong(const QString& name) const override;

  // A map board as the game plays it: 20 x 20, its records grouped as the map file groups them (see
  // levelTextOf), so the last jumper is the start and no wall covers it. Never refused. Notes: a start
  // missing or doubled, records off the board.
  static Result<QByteArray> writeFromMap(const std::vector<MapRecord>& records);
  // The note on a board with `jumpers` starts, to ask before playing; empty for exactly one.
  static QString startNote(int jumpers);
  // The name ends in .lvl (any case).
  static bool hasSuffix(const QString& path);
  // The level name to suggest for a board's file: its name with .lvl (garden.snm -> garden.lvl), or
  // level.lvl for a board never saved.
  static QString suggestedName(const QString& file);
};
