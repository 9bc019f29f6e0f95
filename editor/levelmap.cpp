/*
 * Joins the disk calls to the file formats: bytes read from a path go to the format its name
 * picks, and level text goes to a file that is then checked. Failures from the disk calls get the
 * path put in front here, while the format's own errors pass through as they are. An export should
 * ask mayExportOver first, since the writing functions do not look at what they replace.
 */
#include "levelmap.h"

#include "files.h"

#include <QCoreApplication>

#include <sys/stat.h>

Result<BoardFile> readBoardFile(const QString& path) {
  const FileFormat& format = FileFormat::ofName(path);
  const Result<QByteArray> bytes = readRegularFile(path, format.largestFile());
  if (!bytes)
    return Failure{bytes.failureKind() == FailureKind::tooLarge
                       ? format.tooLong(path)
                       : QStringLiteral("%1: %2").arg(shownPath(path), bytes.error())};
  Result<BoardContents> contents = format.read(*bytes, path);
  if (!contents) return contents.failure();
  // The digest is of the very bytes that were parsed, so a later save can tell whether the file
  // still holds what the board was made from.
  return {BoardFile{*contents, contentDigest(*bytes)}, contents.notes()};
}

QString translatedFinding(const Finding& finding) {
  // The pattern is translated before its arguments go in, because the catalogue is looked up by
  // the unfilled text.
  return QString::fromStdString(
      filledIn(QCoreApplication::translate("LevelChecks", finding.pattern).toStdString(), finding.args));
}

Result<CheckResult> writeCheckedLevel(const QString& path, QByteArrayView text, QStringList notes) {
  if (const Result<> written = writeFileAtomically(path, text); !written)
    return Failure{QStringLiteral("%1: %2").arg(shownPath(path), written.error())};
  // The notes say it already, in the designer's words.
  const bool startNoted = notes.contains(LevelFormat::startNote(0));
  // The check runs on the file just written, not on `text`, and whatever it finds, even errors,
  // becomes notes: the file stays and the result is a success.
  CheckResult check = checkLevelFile(encodePath(path).toStdString());
  for (const Finding& e : check.errors.listed()) notes << translatedFinding(e);
  for (const Finding& w : check.warnings.listed()) {
    if (w.pattern == noStartFinding && startNoted) continue;
    notes << translatedFinding(w);
  }
  return {std::move(check), notes};
}

Result<> exportLevel(const std::vector<MapRecord>& records, const QString& path) {
  // Dereferenced below without a test, as writeFromMap never refuses.
  const Result<QByteArray> level = LevelFormat::writeFromMap(records);
  const Result<CheckResult> written = writeCheckedLevel(path, *level, level.notes());
  if (!written) return written.failure();
  return {Done{}, written.notes()};
}

namespace {

// Compares device and inode, so links and differently spelled paths to one file match; a path that
// cannot be looked up matches nothing.
bool sameFile(const QString& a, const QString& b) {
  struct stat first = {}, second = {};
  return ::stat(encodePath(a).constData(), &first) == 0 && ::stat(encodePath(b).constData(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

Result<> mayExportOver(const QString& from, const QString& levelPath, bool fromMap) {
  if (sameFile(from, levelPath))
    return Failure{
        fromMap
            ? QCoreApplication::translate("LevelMap",
                                          "%1: this is the map file %2 itself; a level is never written over a map.")
                  .arg(shownPath(levelPath), shownPath(from))
            : QCoreApplication::translate(
                  "LevelMap",
                  "%1: this is the level file %2 itself; an export is never written over the file it is made from.")
                  .arg(shownPath(levelPath), shownPath(from))};
  if (struct stat info{}; ::stat(encodePath(levelPath).constData(), &info) == 0) {
    const Result<QByteArray> old = readRegularFile(levelPath, MapFormat::largestBytes);
    // The .snm name is enough even when the bytes cannot be read; an empty file under another name
    // may be replaced.
    if (MapFormat::hasSuffix(levelPath) || (old && !old->isEmpty() && MapFormat::holdsOnlyRecords(*old)))
      return Failure{QCoreApplication::translate(
                         "LevelMap", "%1: this is an existing map file; a level is never written over a map.")
                         .arg(shownPath(levelPath))};
  }
  return Done{};
}

int exportExitCode(const Result<>& run) { return !run ? 2 : run.notes().isEmpty() ? 0 : 1; }
