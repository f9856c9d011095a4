#pragma once

#include "platform/result.h"
#include "platform/unique_fd.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/stat.h>

namespace archvane {

// The content modification time of a stat record, in milliseconds since 1970 (UTC).
qint64 modificationMSecs(const struct stat &info);

// A read-only handle on a regular file, for reading headers at explicit offsets.
// Opening never blocks: FIFOs, sockets, devices and folders are refused before any read.
// The descriptor is closed when the handle goes away.
class ReadOnlyFile {
public:
    // With followLink false, a symbolic link at the path itself is refused (O_NOFOLLOW).
    static std::optional<ReadOnlyFile> open(const QString &path, bool followLink = true);
    // Takes over an open descriptor (opened with kOpenFlags); closes it and gives nothing
    // when it is no regular file.
    static std::optional<ReadOnlyFile> adopt(UniqueFd fd);
    // The same with the descriptor's own fstat already at hand.
    static std::optional<ReadOnlyFile> adopt(UniqueFd fd, const struct stat &info);
    // Read-only, never waiting, never becoming the controlling terminal.
    static const int kOpenFlags;

    // Size in bytes when the file was opened.
    qint64 size() const { return m_size; }
    // Content modification time when the file was opened, in milliseconds since 1970 (UTC).
    qint64 modifiedMSecs() const { return m_modifiedMSecs; }
    // Which file this is on its file system: two handles of one file have the same.
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const Identity &) const = default;
    };
    Identity identity() const { return m_identity; }

    // Up to maxBytes from offset (fewer at the end of the file); nothing on a read error.
    // spare bytes are allocated past what is read, for parsers that read ahead.
    std::optional<QByteArray> readAt(qint64 offset, qint64 maxBytes, qsizetype spare = 0) const;
    // The same into the caller's buffer, for short reads without an allocation: the number
    // of bytes read, -1 on a read error.
    qint64 readInto(qint64 offset, char *buffer, qint64 maxBytes) const;
    // Exactly count bytes from offset, or nothing when the file holds fewer there (checked
    // against the size first, so an implausible count allocates nothing).
    std::optional<QByteArray> readExactly(qint64 offset, qint64 count) const;

    // Everything from offset 0 to the end of the file when it holds at most maxBytes (also
    // when it grows while being read); otherwise, or on a read error, the reason.
    Result<QByteArray> readToEnd(qint64 maxBytes, qsizetype spare = 0) const;

private:
    ReadOnlyFile(UniqueFd fd, const struct stat &info);

    UniqueFd m_fd;
    qint64 m_size = 0;
    qint64 m_modifiedMSecs = 0;
    Identity m_identity;
};

} // namespace archvane
