/*
 * Turns the bytes of a map or level file into the one kind of board the editor works on, and a
 * board back into bytes. The path's ending picks the format; its read checks the bytes, has them
 * parsed and returns the board with notes on what was left out or changed, or a failure with its
 * reason. Its write goes the other way: a map refuses a board it cannot hold, while a level drops
 * what lies outside and says so in a note. No file is opened here: bytes come in as arguments and
 * leave as results.
 */
#include "formats.h"

#include "datafile.h"
#include "files.h"
#include "levelfile.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <span>
#include <string>

// The texts keep the translation contexts they had before the formats were classes, so the editor's
// Russian stays as it is.
namespace {

// A view, not a copy: the span is good only as long as the bytes behind it live.
std::span<const uint8_t> byteSpan(QByteArrayView bytes) {
  return {reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<std::size_t>(bytes.size())};
}

// The notes of what a map's reading left out; empty when it took everything.
QStringList mapNotes(const MapContents& contents) {
  QStringList notes;
  if (contents.offBoard > 0)
    notes << QCoreApplication::translate("Files", "Elements off the 20 x 20 board: %1; they were left out.")
                 .arg(contents.offBoard);
  if (contents.repeated > 0)
    notes << QCoreApplication::translate("Files", "Repeats of the same element in the same cell: %1; one was kept.")
                 .arg(contents.repeated);
  if (contents.unknownKinds > 0)
    notes << QCoreApplication::translate("Files", "Records of an unknown kind: %1; they were left out.")
                 .arg(contents.unknownKinds);
  if (contents.trailingBytes > 0)
    notes << QCoreApplication::translate("Files",
                                         "An incomplete record at the end of the file (%1 bytes) was left out.")
                 .arg(contents.trailingBytes);
  return notes;
}

// Whether a board of `shape` holding `elements` can be written as a map file; the error says why not.
Result<> fitsAMap(const BoardShape& shape, const std::vector<BoardElement>& elements) {
  // The size comes first, as the border test below measures against boardSize and means something
  // only for a field of that size.
  if (shape.width != boardSize || shape.height != boardSize)
    return Failure{QCoreApplication::translate(
                       "LevelMap", "A map's board is 20 x 20, and this field is %1 x %2. Save it as a level (.lvl).")
                       .arg(shape.width)
                       .arg(shape.height)};
  const auto count = [&](auto holds) {
    return static_cast<int>(std::count_if(elements.begin(), elements.end(), holds));
  };
  const int blocks = count([](const BoardElement& e) { return e.kind == kindBlock; });
  const int openings = count([](const BoardElement& e) { return e.kind == kindOpening; });
  if (blocks + openings > 0)
    return Failure{QCoreApplication::translate("LevelMap",
                                               "A map holds tailers, bricks and jumpers only, and this field has %1 "
                                               "blocks and %2 openings. Save it as a level (.lvl).")
                       .arg(blocks)
                       .arg(openings)};
  if (shape.ring()) {
    // Field cells run from 0 to boardSize - 1, so on a 20 x 20 field an element at x = -1 or x =
    // 20 counts as on the border, and so does one at z = -1 or z = 20.
    const int onBorder =
        count([](const BoardElement& e) { return e.x < 0 || e.z < 0 || e.x >= boardSize || e.z >= boardSize; });
    if (onBorder > 0)
      return Failure{
          QCoreApplication::translate(
              "LevelMap",
              "A map has no border, and this field has %1 elements on its border. Save it as a level (.lvl).")
              .arg(onBorder)};
  }
  return Done{};
}

// The notes a designer needs before playing a map's level: a missing or doubled start, records left out.
QStringList exportNotes(int jumpers, int offBoard) {
  // The jumper note must stay ahead of the others, and there must be one for 0 jumpers and for 2
  // or more: startNote takes the first note of this list without looking whether it has any.
  QStringList notes;
  if (jumpers == 0)
    notes << QCoreApplication::translate("LevelMap",
                                         "There is no jumper on the field: the snake has no start, it will begin in a "
                                         "corner of the wall and lose at once.");
  else if (jumpers > 1)
    notes << QCoreApplication::translate(
                 "LevelMap", "Jumpers on the field: %1; the snake starts from the last of them in the file.")
                 .arg(jumpers);
  if (offBoard > 0)
    notes << QCoreApplication::translate("LevelMap",
                                         "Elements off the 20 x 20 field: %1; they were not put in the level.")
                 .arg(offBoard);
  return notes;
}

// Copies by length, not up to a zero byte, so the result outlives the string and keeps its full
// size.
QByteArray bytesOf(const std::string& text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

// Whatever does not end in .lvl is taken for a map, a name without any suffix too: "a.LVL" is a
// level, "a.lvl.bak" and "a" are maps.
const FileFormat& FileFormat::ofName(const QString& path) {
  return of(LevelFormat::hasSuffix(path) ? BoardFormat::level : BoardFormat::map);
}

// Both formats are built once, at the first call, and live until the program ends, so a caller may
// keep the reference.
const FileFormat& FileFormat::of(BoardFormat format) {
  static const MapFormat map;
  static const LevelFormat level;
  if (format == BoardFormat::level) return level;
  return map;
}

Result<BoardContents> MapFormat::read(QByteArrayView bytes, const QString& name) const {
  const MapContents contents = boardContentsOf(byteSpan(bytes));
  // An empty file is an empty map. Records off the board or repeated still prove that the file is
  // a map, so one with offBoard 1 and no record kept opens as an empty board with a note; one with
  // nothing but unknown kinds or an incomplete record is refused.
  if (!bytes.isEmpty() && contents.records.empty() && contents.offBoard == 0 && contents.repeated == 0)
    return Failure{QCoreApplication::translate(
                       "Files", "%1: this is not a map file: it holds no record of a tailer, a brick or a jumper.")
                       .arg(shownPath(name))};
  BoardContents board;
  board.elements.reserve(contents.records.size());
  for (const MapRecord& r : contents.records) {
    // write goes back through cellOf; the two must stay each other's inverse, or a map opened and
    // saved would have its elements moved.
    const CellCoords cell = cellCoords(r.cell);
    board.elements.push_back({0, r.kind, cell.x, cell.z});
  }
  return {std::move(board), mapNotes(contents)};
}

Result<QByteArray> MapFormat::write(const BoardContents& contents) const {
  if (const Result<> fits = fitsAMap(contents.shape, contents.elements); !fits) return fits.failure();
  std::vector<MapRecord> records;
  records.reserve(contents.elements.size());
  // The records keep the order of the elements. It matters with several jumpers, as the snake
  // starts from the last one in the file.
  for (const BoardElement& e : contents.elements)
    if (isMapKind(e.kind)) records.push_back({e.kind, cellOf(e.x, e.z)});
  const std::vector<uint8_t> bytes = writeMap(records);
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// The 10 KiB of the text: 400 cells with one record of each of 3 kinds, 8 bytes a record, make
// 9600 bytes.
QString MapFormat::tooLong(const QString& name) const {
  return QCoreApplication::translate(
             "Files",
             "%1: the file is larger than %2 KiB, so it is no map: a map of the 20 x 20 board needs 10 KiB at most.")
      .arg(shownPath(name), QString::number(largestBytes / 1024));
}

// Stricter than read, which leaves out an incomplete end or an unknown kind with a note: here
// either one fails, so 20 bytes (two records and 4 bytes over) are refused. Cells off the board
// and repeats are not looked at, and no bytes at all pass. The failure does not name the file.
Result<> MapFormat::holdsOnlyRecords(QByteArrayView bytes) {
  if (bytes.size() % qsizetype(mapRecordSize) != 0)
    return Failure{
        QCoreApplication::translate("LevelMap", "the length, %1 bytes, is not a multiple of 8").arg(bytes.size())};
  const std::vector<MapRecord> records = readMap(byteSpan(bytes));
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (!isMapKind(records[i].kind))
      return Failure{
          QCoreApplication::translate("LevelMap", "record %1 is of kind %2, and maps have only kinds 1, 2 and 3")
              .arg(i + 1)
              .arg(records[i].kind)};
  }
  return Done{};
}

bool MapFormat::hasSuffix(const QString& path) { return path.endsWith(QStringLiteral(".snm"), Qt::CaseInsensitive); }

// Refusals come in the order in which the data becomes usable: numbers that parse, then a size
// that was really written, and only then the size's value. What passes these is opened, and
// anything odd in it becomes a note.
Result<BoardContents> LevelFormat::read(QByteArrayView bytes, const QString& name) const {
  LevelData level;
  LevelError error;
  if (!parseLevel(std::string(bytes.data(), static_cast<std::size_t>(bytes.size())), level, error)) {
    return Failure{QCoreApplication::translate("LevelMap", "%1, line %2: \"%3\" is not a number.")
                       .arg(shownPath(name), QString::number(error.line), QString::fromStdString(error.found))};
  }
  // The game stops on such a file and the checker refuses it; the board would be cleared for nothing.
  if (!level.sizeWritten)
    return Failure{QCoreApplication::translate(
                       "LevelMap", "%1, line %2: holds no level: the text ends before the width and height.")
                       .arg(shownPath(name), QString::number(level.endLine))};
  // A field needs one cell each way at least: 0 x 20 is refused, 1 x 1 is taken.
  if (level.width < 1 || level.height < 1)
    return Failure{
        QCoreApplication::translate("LevelMap", "%1: the level's field, %2 x %3, has no cell inside its border.")
            .arg(shownPath(name), QString::number(level.width), QString::number(level.height))};
  // Not const, so that the elements can be moved out at the end. From here on level.width and
  // level.height are the size as written, read.shape the size as played; the two differ when
  // clamped.
  LevelOnBoard read = levelOnBoard(level);
  QStringList notes;
  if (read.clamped)
    notes << QCoreApplication::translate(
                 "LevelMap", "The level's field, %1 x %2, is played as %3 x %4, the most the game's grid holds.")
                 .arg(level.width)
                 .arg(level.height)
                 .arg(read.shape.width)
                 .arg(read.shape.height);
  // What the records do that the cells do not show: where they lie, the start, the ones written over.
  if (read.startOutside)
    notes << QCoreApplication::translate("LevelMap",
                                         "The start lies outside the level's field and border; the board shows no "
                                         "jumper, and the snake would start outside the level.");
  if (read.starts > 1)
    notes << QCoreApplication::translate("LevelMap",
                                         "Start records: %1; the jumper stands where the last of them puts the snake.")
                 .arg(read.starts);
  if (read.writtenOver > 0)
    notes << QCoreApplication::translate("LevelMap",
                                         "Records written over by a later one for the same cell: %1; the board shows "
                                         "each cell as the game lays it out.")
                 .arg(read.writtenOver);
  if (read.outside > 0)
    notes << QCoreApplication::translate(
                 "LevelMap",
                 "Records outside the level's field and its border: %1; they change nothing in play and are not kept.")
                 .arg(read.outside);
  return {BoardContents{read.shape, std::move(read.elements)}, notes};
}

// Never fails, unlike the map's write: elements outside field and border are left out and counted
// in a note.
Result<QByteArray> LevelFormat::write(const BoardContents& contents) const {
  const LevelOfBoard level = levelOfBoard(contents.shape, contents.elements);
  QStringList notes;
  if (level.outside > 0)
    notes << QCoreApplication::translate("LevelMap",
                                         "Elements off the field and its border: %1; they were not put in the level.")
                 .arg(level.outside);
  return {bytesOf(level.text), notes};
}

// The same constant as in tooLong's message, so the limit and the size named there cannot drift
// apart.
qint64 LevelFormat::largestFile() const { return static_cast<qint64>(dataFileLimit); }

QString LevelFormat::tooLong(const QString& name) const {
  // Shifting by 20 divides by 1048576, bytes to whole MiB, rounded down.
  return QCoreApplication::translate("LevelMap", "%1: the file is larger than %2 MiB, more than the game reads.")
      .arg(shownPath(name), QString::number(dataFileLimit >> 20));
}

// Goes straight from map records to the level's text, without a board between; the counts for the
// notes come from that same conversion.
Result<QByteArray> LevelFormat::writeFromMap(const std::vector<MapRecord>& records) {
  const LevelText level = levelTextOf(records);
  return {bytesOf(level.text), exportNotes(level.jumpers, level.offBoard)};
}

// With exactly one jumper exportNotes(1, 0) is empty and constFirst would have nothing to take,
// hence the test before it.
QString LevelFormat::startNote(int jumpers) { return jumpers == 1 ? QString() : exportNotes(jumpers, 0).constFirst(); }

bool LevelFormat::hasSuffix(const QString& path) { return path.endsWith(QStringLiteral(".lvl"), Qt::CaseInsensitive); }

// Drops the folder and only the last suffix: "maps/a.b.snm" gives "a.b.lvl". A name with nothing
// before its last dot, such as ".snm", or no name at all gives "level.lvl".
QString LevelFormat::suggestedName(const QString& file) {
  const QString base = QFileInfo(file).completeBaseName();
  return (base.isEmpty() ? QStringLiteral("level") : base) + QStringLiteral(".lvl");
}
