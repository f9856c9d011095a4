#include "platform/file_system.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace archvane::fs {
namespace {

QByteArray native(const QString &path) { return QFile::encodeName(path); }

} // namespace

bool exists(const QString &path)
{
    struct stat info {};
    return ::stat(native(path).constData(), &info) == 0;
}

bool isReadable(const QString &path) { return ::access(native(path).constData(), R_OK) == 0; }

bool isDirectory(const QString &path)
{
    struct stat info {};
    return ::stat(native(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<QByteArray> readAll(const QString &path, qint64 maxBytes, ReadOptions options)
{
    // Only regular files: opening a FIFO for reading would wait for a writer forever.
    const auto file = ReadOnlyFile::open(path, options.followLink);
    if (!file)
        return std::nullopt;
    return readAll(*file, path, maxBytes, options.spareBytes);
}

std::optional<QByteArray> readAll(const ReadOnlyFile &file, const QString &name, qint64 maxBytes,
                                  qsizetype spareBytes)
{
    auto bytes = file.readToEnd(maxBytes, spareBytes);
    if (!bytes) {
        const QString line = QStringLiteral("%1: not read, %2\n")
                                 .arg(QDir::toNativeSeparators(name), bytes.error().message);
        std::fputs(line.toLocal8Bit().constData(), stderr);
        return std::nullopt;
    }
    return std::move(bytes).value();
}

namespace {

// Unbuffered and written to the end here: a buffered QSaveFile whose flush writes only
// part of the data (full disk, file size limit) still commits the truncated file. The
// write after a short one fails and names the reason.
bool writeCompletely(QFileDevice &file, const QByteArray &data)
{
    qint64 written = 0;
    while (written < data.size()) {
        const qint64 n = file.write(data.constData() + written, data.size() - written);
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

} // namespace

bool writeAtomically(const QString &path, const QByteArray &data, QString *errorText)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || !writeCompletely(file, data) ||
        !file.commit()) {
        if (errorText)
            *errorText = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

bool append(const QString &path, const QByteArray &data)
{
    // O_NONBLOCK: a FIFO without a reader fails at once instead of blocking the writer.
    const int fd = ::open(native(path).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0)
        return false;
    const bool ok = writeToDescriptor(fd, data);
    ::close(fd);
    return ok;
}

bool writeToDescriptor(int fd, const QByteArray &data, QString *errorText)
{
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t n =
            ::write(fd, data.constData() + written, static_cast<size_t>(data.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (errorText)
                *errorText = QString::fromLocal8Bit(std::strerror(n < 0 ? errno : EIO));
            return false;
        }
        written += n;
    }
    return true;
}

bool createDirectories(const QString &path) { return QDir().mkpath(path); }

QString homeFolder() { return QDir::homePath(); }

QString applicationSupportFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

} // namespace archvane::fs
