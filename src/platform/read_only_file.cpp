/*
 * Opens a path or takes over a descriptor, accepts it only if fstat shows a regular file, and then
 * reads at explicit offsets. Both ways in end at the adopt() that is given a stat record, which
 * records size, time and identity once. The reads build on readInto(): readAt() wraps it in a
 * buffer, and readExactly() and readToEnd() add their own size rules on top of readAt().
 */
#include "platform/read_only_file.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace archvane {

qint64 modificationMSecs(const struct stat &info)
{
#ifdef __APPLE__
    const auto &mtime = info.st_mtimespec;
#else
    const auto &mtime = info.st_mtim;
#endif
    // Whole milliseconds, the rest cut off: 12 s and 345678901 ns give 12000 + 345 = 12345.
    return static_cast<qint64>(mtime.tv_sec) * 1000 + mtime.tv_nsec / 1000000;
}

// O_NONBLOCK keeps open() from waiting for a writer on a FIFO or for a device.
const int ReadOnlyFile::kOpenFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

std::optional<ReadOnlyFile> ReadOnlyFile::open(const QString &path, bool followLink)
{
    return adopt(UniqueFd(
        ::open(QFile::encodeName(path).constData(), kOpenFlags | (followLink ? 0 : O_NOFOLLOW))));
}

std::optional<ReadOnlyFile> ReadOnlyFile::adopt(UniqueFd fd)
{
    struct stat info {};
    // A failed open() arrives here as an empty descriptor, so open() needs no check of its own.
    if (!fd || ::fstat(fd.get(), &info) != 0)
        return std::nullopt;
    return adopt(std::move(fd), info);
}

std::optional<ReadOnlyFile> ReadOnlyFile::adopt(UniqueFd fd, const struct stat &info)
{
    if (!fd || !S_ISREG(info.st_mode))
        return std::nullopt;
    return ReadOnlyFile(std::move(fd), info);
}

ReadOnlyFile::ReadOnlyFile(UniqueFd fd, const struct stat &info)
    : m_fd(std::move(fd)), m_size(static_cast<qint64>(info.st_size)),
      m_modifiedMSecs(modificationMSecs(info)), m_identity{info.st_dev, info.st_ino}
{
}

std::optional<QByteArray> ReadOnlyFile::readAt(qint64 offset, qint64 maxBytes,
                                               qsizetype spare) const
{
    if (!m_fd || offset < 0 || maxBytes < 0 || spare < 0)
        return std::nullopt;
    QByteArray buffer;
    // Reserving first leaves the spare bytes as capacity behind the data; they don't count in
    // size().
    buffer.reserve(static_cast<qsizetype>(maxBytes) + spare);
    buffer.resize(static_cast<qsizetype>(maxBytes));
    const qint64 filled = readInto(offset, buffer.data(), maxBytes);
    if (filled < 0)
        return std::nullopt;
    buffer.truncate(static_cast<qsizetype>(filled));
    return buffer;
}

qint64 ReadOnlyFile::readInto(qint64 offset, char *buffer, qint64 maxBytes) const
{
    if (!m_fd || offset < 0 || maxBytes < 0)
        return -1;
    qint64 filled = 0;
    // pread() may return fewer bytes than asked for, so the loop goes on until the buffer is full
    // or the file ends. It leaves the descriptor's own position alone, so reads don't disturb each
    // other.
    while (filled < maxBytes) {
        const ssize_t got =
            ::pread(m_fd.get(), buffer + filled, static_cast<size_t>(maxBytes - filled),
                    static_cast<off_t>(offset + filled));
        if (got < 0) {
            // A signal interrupted the call before it read anything; the same range is asked for
            // again.
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (got == 0)
            break;
        filled += got;
    }
    return filled;
}

Result<QByteArray> ReadOnlyFile::readToEnd(qint64 maxBytes, qsizetype spare) const
{
    const auto tooLarge = [maxBytes] {
        return Error{QStringLiteral("larger than %1 bytes").arg(maxBytes)};
    };
    const auto readError = [] { return Error{QString::fromLocal8Bit(std::strerror(errno))}; };
    // Checked before anything is allocated: a sparse file can claim any size.
    if (m_size > maxBytes)
        return tooLarge();
    auto bytes = readAt(0, m_size, spare);
    if (!bytes)
        return readError();
    // The size seen at open is only a first guess: the file may have grown since. One byte
    // past the limit is enough to know that it is too large.
    constexpr qint64 kChunk = 64 * 1024;
    for (;;) {
        // With maxBytes 10 and a file of 10 bytes, this asks for 1 byte more: none means the file
        // is whole, one makes 11 and the file is refused. The size never passes maxBytes before
        // this line, so the request is at least 1 byte and an empty answer can only mean the end.
        const auto more = readAt(bytes->size(), std::min(kChunk, maxBytes - bytes->size() + 1));
        if (!more)
            return readError();
        if (more->isEmpty())
            return std::move(*bytes);
        bytes->append(*more);
        if (bytes->size() > maxBytes)
            return tooLarge();
    }
}

std::optional<QByteArray> ReadOnlyFile::readExactly(qint64 offset, qint64 count) const
{
    // Subtracting from m_size, instead of adding offset and count, cannot overflow.
    if (offset < 0 || count < 0 || offset > m_size || count > m_size - offset)
        return std::nullopt;
    auto bytes = readAt(offset, count);
    // The file may have shrunk since it was opened, so the number of bytes read is checked too.
    if (!bytes || bytes->size() != count)
        return std::nullopt;
    return bytes;
}

} // namespace archvane
