#pragma once

#include "platform/read_only_file.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace archvane::fs {

// True when a file or folder (or a link to one) exists there; nothing is opened.
bool exists(const QString &path);
// True only when this process may read the file.
bool isReadable(const QString &path);
// True for a folder, following links.
bool isDirectory(const QString &path);

// What is known of one entry without following it (a link is reported as a link).
struct ResourceValues {
    bool isDirectory = false;
    bool isRegularFile = false;
    bool isSymbolicLink = false;
    std::optional<qint64> fileSize;            // logical size in bytes
    std::optional<QDateTime> modificationDate; // content modification date
};
std::optional<ResourceValues> resourceValues(const QString &path);

// A name the file system hides: starts with "." (and on macOS carries the hidden flag).
bool isHiddenEntry(const QString &path);

// The direct visible entries of a folder as full paths, in file-system order (unsorted).
// Nothing for a missing or unreadable folder.
std::optional<QStringList> listDirectory(const QString &folder);

// Recursive walk over the visible entries below a folder, in enumeration order.
// level is 1 for entries directly inside the start folder. Unreadable subfolders are
// passed over. Links are reported, never followed.
struct WalkEntry {
    QString path;
    int level = 0;
    ResourceValues values;
};
enum class WalkAction { Continue, SkipDescendants, Stop };
void enumerate(const QString &folder, const std::function<WalkAction(const WalkEntry &)> &visit);

// Every symbolic link in the path replaced by its target, looked up link by link (lstat,
// readlink: nothing is opened). With a root other than "/", absolute link targets are
// taken below the root, as if the root were "/", so a mounted volume's links never lead
// out of it. A path that cannot be resolved stays as it is.
QString resolveSymlinks(const QString &path, const QString &root = QStringLiteral("/"));

// The path of an existing file or folder with every link resolved by this machine's kernel
// (absolute links are not kept inside any root); nothing when it does not exist. One
// lookup, so a path without links is confirmed far more cheaply than link by link.
std::optional<QString> canonicalPath(const QString &path);

// The regular file at path, opened for reading only when no component of the path is a
// symbolic link: one lookup that both confirms the path as its own resolution and opens
// it, without ever following a link elsewhere. Nothing for a path through a link, a
// missing or unreadable file, a folder, FIFO or device.
std::optional<ReadOnlyFile> openLinkFree(const QString &path);

// The whole file; nothing when it cannot be opened or is no regular file (never waits on a
// FIFO). A file larger than maxBytes, or one whose read fails, is not read either, and one
// line on standard error names it and the reason: the caller treats it as unreadable.
std::optional<QByteArray> readAll(const QString &path, qint64 maxBytes);
// Replaces the file atomically through a temporary file in the same folder.
bool writeAtomically(const QString &path, const QByteArray &data, QString *errorText = nullptr);
// One plain write that overwrites (or creates) the file.
bool writePlain(const QString &path, const QByteArray &data, QString *errorText = nullptr);
// Creates the file when missing, then appends the bytes at its end.
bool append(const QString &path, const QByteArray &data);
// Creates the folder with all missing parents; true when it exists afterwards.
bool createDirectories(const QString &path);

QString homeFolder();
// The user's Application Support folder (XDG data home on Linux), without the app's folder.
QString applicationSupportFolder();

} // namespace archvane::fs
