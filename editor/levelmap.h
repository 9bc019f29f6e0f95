// Board files on the disk: a map or level file read for the board, a level written and checked as
// vorlix-levelcheck checks it, and the command line export's guards. The formats are formats.h's and the
// disk is files.h's; this is where the two meet.
#pragma once

#include "formats.h"
#include "levelchecks.h"
#include "mapfile.h"
#include "result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

// A board file as read from the disk: what the board takes of it and the contentDigest of the bytes read.
struct BoardFile {
  BoardContents contents;
  QByteArray digest;
};
// Reads a regular file in the format its name says (FileFormat::ofName), never more than that format's
// largest file. The notes: the format's; the error: why the board stays as it was, naming the file.
Result<BoardFile> readBoardFile(const QString& path);

// A finding of the level checks in the editor's language.
QString translatedFinding(const Finding& finding);

// Writes level text to a file (whole or not at all) and checks it as vorlix-levelcheck does. The value:
// what the checks found; the notes: `notes`, then the findings in the editor's language, errors first (a
// missing start only where `notes` do not tell it already with LevelFormat::startNote); the error: why
// nothing was written, naming the file.
Result<CheckResult> writeCheckedLevel(const QString& path, QByteArrayView text, QStringList notes);

// Writes the level the game plays for a map's records to a file and checks it (writeCheckedLevel with
// the notes of LevelFormat::writeFromMap).
Result<> exportLevel(const std::vector<MapRecord>& records, const QString& path);

// Whether the command line's export of `from` (a map when `fromMap`, else a level) may write
// `levelPath`: never over the file it is made from (whatever the path) nor over any map file, by its
// name or its bytes; the error says why not, naming the files.
Result<> mayExportOver(const QString& from, const QString& levelPath, bool fromMap);
// The command line export's exit code: 0 written, 1 written with notes, 2 nothing written.
int exportExitCode(const Result<>& run);
