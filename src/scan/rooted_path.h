#pragma once

#include "model/scan_options.h"
#include "platform/folder_handle.h"
#include "platform/folder_walk.h"
#include "platform/read_only_file.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace archvane {

// The scan keeps paths as the file system spells them (native bytes, not necessarily
// UTF-8) until an item is made of them; displayPath is the text for the item, where bytes
// that are no UTF-8 show as U+FFFD.
QByteArray nativePath(const QString &path);
QString displayPath(QByteArrayView path);
// The path of path below folder ("Contents/MacOS/Tool"); nothing when it is not below it.
std::optional<QByteArray> pathBelow(const QByteArray &path, const QByteArray &folder);

// What a walk of the folder at path says it could not read, appended to unreadable (when
// given) as native paths: path itself, or the folder below it.
fs::UnreadableFolder notingUnreadableBelow(const QByteArray &path, QByteArrayList *unreadable);

// Where a path leads below the scan root, and the regular file there when it could be
// opened for reading (a folder, FIFO or unreadable file is found but not opened).
struct ResolvedFile {
    QByteArray path; // link-free, below the root
    std::optional<ReadOnlyFile> file;
};

// A file of the scanned volume the scan found but did not read: too large, or its read failed.
struct UnreadFile {
    QString path; // for display
    QString reason;

    bool operator==(const UnreadFile &) const = default;
};

// The scanned volume, open for one scan: every path the scan reads is looked up from the
// root's descriptor, so the root's own path (which may lie behind links, like /tmp on
// macOS) is resolved once, and nothing below it leads out: links are followed inside the
// volume, absolute targets taken from its root ("/" of the scanned system), ".." never
// above it. A path without links takes one lookup that confirms and opens it.
class ScanVolume {
public:
    explicit ScanVolume(const ScanLocations &locations = {});

    const ScanLocations &locations() const { return m_locations; }

    // What path (absolute, native) leads to; the result's path is absolute and link-free.
    // Nothing when nothing is there (also a dangling link or a loop of links), or when
    // path is not below the root.
    std::optional<fs::FolderHandle::Found> find(QByteArrayView path) const;
    // Just the link-free path; nothing there is opened (an existence test reads nothing).
    std::optional<QByteArray> resolve(QByteArrayView path) const;

    // Finds path and hands over the regular file there. wanted (when given) is asked with
    // the link-free path before anything is read, and for a path with links before the
    // file is opened; when it declines, nothing is returned.
    using PathFilter = std::function<bool(const QByteArray &path)>;
    std::optional<ResolvedFile> openFile(QByteArrayView path, const PathFilter &wanted = {}) const;

    // All of a file found at path (as find gives it) when it holds at most maxBytes; a file
    // too large, or whose read fails, is noted in unreadFiles instead.
    std::optional<QByteArray> readFile(const ReadOnlyFile &file, const QByteArray &path,
                                       qint64 maxBytes) const;
    // The files readFile could not read, each once, as the scan's threads met them.
    QList<UnreadFile> unreadFiles() const;

private:
    std::optional<QByteArray> relativeToRoot(QByteArrayView path) const;
    // What find finds, not opened; its path relative to the root.
    std::optional<fs::FolderHandle::Found> locate(QByteArrayView path) const;
    QByteArray absolute(const QByteArray &relative) const; // of a path below the root

    ScanLocations m_locations;
    QByteArray m_rootPath; // absolute, cleaned; "/" for this machine's own root
    std::optional<fs::FolderHandle> m_root;
    // Shared by the threads of a scan (and by copies of the volume).
    struct UnreadLog {
        std::mutex mutex;
        QList<UnreadFile> files;
    };
    std::shared_ptr<UnreadLog> m_unread = std::make_shared<UnreadLog>();
};

} // namespace archvane
