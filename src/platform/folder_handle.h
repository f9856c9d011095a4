#pragma once

#include "platform/read_only_file.h"
#include "platform/unique_fd.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <sys/stat.h>

namespace archvane::fs {

// An open folder: what lies below it is reached from the descriptor, so its own path is
// looked up once, however many names below it are opened. Paths given to it are native
// bytes (any bytes but NUL and "/" in a name), relative to the folder.
class FolderHandle {
public:
    // Links on the way to path are followed: the caller chose this folder.
    static std::optional<FolderHandle> open(const QByteArray &path);
    int fd() const { return m_fd.get(); }

    // What one lookup below this folder found.
    struct Found {
        QByteArray path; // relative, without links, "." or ".." ("" for the folder itself)
        struct stat info {};
        // Open when it is a folder (see adoptFolder) or a regular file (see adoptFile);
        // FIFOs, devices, sockets and unreadable entries are found but not opened.
        UniqueFd fd;

        bool isFolder() const { return S_ISDIR(info.st_mode); }
        // Hands over the descriptor (nothing when none is open or it is of the other kind).
        std::optional<FolderHandle> adoptFolder();
        std::optional<ReadOnlyFile> adoptFile();
    };

    // What relative leads to with this folder taken as "/": links are followed, but an
    // absolute target starts again at this folder and ".." stops at it, so nothing above
    // it is ever reached. Nothing when nothing is there, for a dangling link or a loop.
    std::optional<Found> find(QByteArrayView relative) const;
    // The same lookup, but nothing is opened (fd stays -1): where relative leads, for a
    // caller that decides by the path whether to open it.
    std::optional<Found> locate(QByteArrayView relative) const;
    // The same, refusing links: nothing when any component of relative is a link.
    std::optional<Found> findLinkFree(QByteArrayView relative) const;

private:
    explicit FolderHandle(UniqueFd fd) : m_fd(std::move(fd)) {}
    UniqueFd m_fd;
};

// How a path below an open folder is looked up. On Linux a path without links is confirmed
// and opened by one openat2 call (fastest); other systems, and a kernel that refuses the call,
// go component by component. stepByStep forces that everywhere, so that it is tested on Linux
// too. For the whole process; the default is fastest.
enum class PathLookup { fastest, stepByStep };
void setPathLookup(PathLookup lookup);

// A relative path with "." and empty components dropped and ".." applied (never above
// its start): what a lookup without links arrives at. Nothing when ".." would climb above.
std::optional<QByteArray> cleanRelativePath(QByteArrayView relative);

} // namespace archvane::fs
