#pragma once

#include "platform/read_only_file.h"
#include "platform/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

namespace archvane::fs {

// True when a file or folder (or a link to one) exists there; nothing is opened.
bool exists(const QString &path);
// True only when this process may read the file.
bool isReadable(const QString &path);
// True for a folder, following links.
bool isDirectory(const QString &path);

// How readAll opens a file and what it allocates.
struct ReadOptions {
    bool followLink = true;   // false: a symbolic link at the path itself is not read
    qsizetype spareBytes = 0; // allocated past the end, for parsers that read ahead
};
// The whole file; nothing when it cannot be opened or is no regular file (never waits on a
// FIFO), when it is larger than maxBytes or its read fails: the caller treats it as
// unreadable. (ReadOnlyFile::readToEnd says why, for a caller that tells the user.)
std::optional<QByteArray> readAll(const QString &path, qint64 maxBytes, ReadOptions options = {});
// What writeAtomically replaces.
enum class Replace {
    // A file the user named: a symbolic link at the path is followed and its target
    // replaced, the link kept.
    namedFile,
    // A file of the program's own in its own folder: a symbolic link at the path is refused
    // (an error).
    ownFile,
};
// Replaces the file atomically: the bytes go to a temporary file in the same folder
// ("NAME.archvane-XXXXXX"), flushed to disk and renamed over the file, whose permissions it
// keeps. The temporary files of this user that interrupted replacements of the same file
// left, and no running one holds, are removed first. A failure leaves the file as it was
// and names its reason.
Result<void> writeAtomically(const QString &path, const QByteArray &data,
                             Replace replace = Replace::namedFile);
// Takes the next bytes of a document being written.
using WriteBytes = std::function<Result<void>(QByteArrayView)>;
// Writes a document piece by piece through the function it is given, so that it need not be
// held whole; it ends at the first failure, and says so.
using WriteDocument = std::function<Result<void>(const WriteBytes &)>;
// The same for a document written as it is made: the file is replaced only once it is
// whole, and a failure on the way leaves it as it was.
Result<void> writeAtomically(const QString &path, const WriteDocument &write,
                             Replace replace = Replace::namedFile);
// Creates the file when missing, then appends the bytes at its end. A symbolic link at the
// path is not followed (the append fails).
Result<void> append(const QString &path, const QByteArray &data);
// All the bytes to an open descriptor, in as many writes as it takes; a descriptor that
// would block (O_NONBLOCK) fails instead of waiting.
Result<void> writeToDescriptor(int fd, QByteArrayView data);
// Creates the folder with all missing parents; true when it exists afterwards.
bool createDirectories(const QString &path);

QString homeFolder();
// The user's Application Support folder (XDG data home on Linux), without the app's folder.
QString applicationSupportFolder();

} // namespace archvane::fs
