#include "platform/output_file.h"

#include "platform/file_system.h"
#include "platform/unique_fd.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace archvane::fs {
namespace {

Error systemError(int error) { return Error{QString::fromLocal8Bit(std::strerror(error))}; }

// Standard output or standard error when it goes to this very file, else -1.
int standardStreamWritingTo(const struct stat &file)
{
    for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat stream {};
        if (::fstat(fd, &stream) == 0 && stream.st_dev == file.st_dev &&
            stream.st_ino == file.st_ino)
            return fd;
    }
    return -1;
}

// The file a chain of links at path ends at (path itself when it is no link); it need not
// exist yet. A loop never gets here: stat() has refused it.
QString linkTarget(const QString &path)
{
    QString current = path;
    QByteArray target(PATH_MAX, '\0');
    for (int followed = 0; followed < 40; ++followed) {
        const QByteArray name = QFile::encodeName(current);
        struct stat info {};
        if (::lstat(name.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            break;
        const ssize_t length = ::readlink(name.constData(), target.data(), target.size());
        if (length <= 0 || length == target.size())
            break;
        const QString next = QFile::decodeName(target.left(length));
        current = next.startsWith(QLatin1Char('/'))
                      ? next
                      : QFileInfo(current).path() + QLatin1Char('/') + next;
    }
    return current;
}

Result<void> writeThrough(int fd, const WriteDocument &write)
{
    return write([fd](QByteArrayView bytes) { return writeToDescriptor(fd, bytes); });
}

Result<void> writeInPlace(const QString &path, const WriteDocument &write)
{
    // No O_CREAT, no O_TRUNC: the FIFO or device stays what it is.
    UniqueFd fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (!fd)
        return systemError(errno);
    if (auto written = writeThrough(fd.get(), write); !written)
        return written;
    return fd.close();
}

} // namespace

Result<void> writeOutput(const QString &path, const QByteArray &data)
{
    return writeOutput(path, [&data](const WriteBytes &write) { return write(data); });
}

Result<void> writeOutput(const QString &path, const WriteDocument &write)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        if (errno != ENOENT)
            return systemError(errno);
        return writeAtomically(linkTarget(path), write); // a new file
    }
    if (const int stream = standardStreamWritingTo(info); stream >= 0)
        return writeThrough(stream, write);
    if (S_ISREG(info.st_mode))
        return writeAtomically(linkTarget(path), write);
    return writeInPlace(path, write);
}

} // namespace archvane::fs
