// The disk, and nothing of what the files hold: every file the editor reads or writes goes through here,
// one reader that takes regular files only and never more than a given length, one writer that replaces
// a file only by a complete new one, and the digests that tell whether a file changed since.
#pragma once

#include "result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Reads a whole regular file of at most `limit` bytes. A folder, a device, a pipe or a socket is refused
// without waiting for a writer, and no more than limit + 1 bytes are ever read. The error says why not,
// without the file's name; a longer file fails as FailureKind::tooLarge, and nothing of it is returned.
Result<QByteArray> readRegularFile(const QString& path, qint64 limit);

// Writes `bytes` to a new file beside `path` and moves it over `path` once every byte is on the disk;
// any failure leaves the old file as it was, and the error says why (without the file's name).
// A symbolic link keeps pointing where it did, a dangling one too: the file it names is the one written.
// The new file keeps the old one's permissions and, where the process may set it, its owner. A read-only
// file (see isReadOnlyFile) is refused. The temporary file has a name of its own for each target (see
// temporaryNameFor), so a save killed half-way leaves one that the next save of that file removes; while
// another process is saving the same file, this save is refused rather than waiting for it or spoiling it.
//
// `beforeReplace`, when given, runs once the new file is complete and just before it replaces the old
// one; a failure it gives is the save's, and the old file stays as it is.
using BeforeReplace = std::function<std::optional<Failure>()>;
Result<> writeFileAtomically(const QString& path, QByteArrayView bytes, const BeforeReplace& beforeReplace = {});
// A test's stand-in for another program: called with the target's name once the new file is complete,
// before beforeReplace; empty in the editor.
extern std::function<void(const QByteArray& target)> newFileCompleteForTests;

// The file a path names (through symbolic links) exists and a save must not replace it: the user may not
// write it, or no one may by its permission bits. The second holds for root as well, who may write
// anything: a map made read-only with chmod a-w stays as it is whoever runs the editor.
bool isReadOnlyFile(const QString& path);

// The temporary file a save of a file named `name` writes first, in the same folder: hidden, derived from
// the name (a hash of the whole name keeps cut names apart) and no longer than `longest` bytes.
QByteArray temporaryNameFor(const QByteArray& name, long longest = 255);

// Paths to the disk and back, for names in any bytes. Bytes that are no part of valid UTF-8 travel as
// the lone surrogates U+DC80..U+DCFF, so a name that is not UTF-8 comes back as it was.
QByteArray encodePath(const QString& path);
QString decodePath(const QByteArray& path);
// A path as messages show it: native separators, bytes that are not UTF-8 as \xNN.
QString shownPath(const QString& path);

// A digest of a file's bytes, to tell later whether what is on the disk is still what was read or written.
QByteArray contentDigest(QByteArrayView bytes);
