#include "platform/file_system.h"

#include "platform/strings.h"
#include "platform/unique_fd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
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
    auto bytes = file->readToEnd(maxBytes, options.spareBytes);
    if (!bytes)
        return std::nullopt;
    return std::move(bytes).value();
}

namespace {

Error systemError(int error) { return Error{QString::fromLocal8Bit(std::strerror(error))}; }

// "NAME.archvane-" and six letters or digits: a name no file of the user's has by chance
// (report.json.backup is theirs), as the leftovers are removed beside any file written.
constexpr char kTemporaryInfix[] = ".archvane-";
constexpr qsizetype kTemporarySuffix = 6;

bool isTemporaryOf(const QString &entry, const QString &name)
{
    const qsizetype infix = sizeof kTemporaryInfix - 1;
    if (entry.size() != name.size() + infix + kTemporarySuffix || !entry.startsWith(name) ||
        QStringView(entry).sliced(name.size(), infix) != QLatin1String(kTemporaryInfix))
        return false;
    return std::all_of(entry.end() - kTemporarySuffix, entry.end(), [](QChar c) {
        return c.unicode() < 0x80 && std::isalnum(static_cast<unsigned char>(c.unicode()));
    });
}

// A replacement holds a lock on its temporary file until the file is renamed; a temporary
// file nobody holds was left by one that did not finish (the lock ends with its process).
// Only this user's regular files are taken for leftovers.
void removeLeftovers(const QString &path)
{
    const QFileInfo file(path);
    const QDir folder = file.absoluteDir();
    for (const QString &entry : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!isTemporaryOf(entry, file.fileName()))
            continue;
        const QByteArray leftover = native(folder.filePath(entry));
        const UniqueFd fd(
            ::open(leftover.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat info {};
        if (fd && ::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == ::geteuid() && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0)
            ::unlink(leftover.constData());
    }
}

// A new temporary file beside target, locked, or none with errno set. Created with mode (less
// the umask), so that it is never open to more users than the file it replaces.
UniqueFd createTemporary(const QString &target, mode_t mode, QByteArray &name)
{
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = native(target) + kTemporaryInfix;
        for (qsizetype i = 0; i < kTemporarySuffix; ++i)
            name += kAlphabet[QRandomGenerator::global()->bounded(int(sizeof kAlphabet) - 1)];
        // O_EXCL also refuses a planted link.
        UniqueFd fd(
            ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!fd) {
            if (errno != EEXIST)
                return fd;
            continue;
        }
        // Until the lock is held, another process's save may take the file for a leftover
        // and remove it (holding the lock meanwhile): then it is no longer linked, and the
        // bytes go to a new one.
        while (::flock(fd.get(), LOCK_EX) != 0 && errno == EINTR) {
        }
        struct stat info {};
        if (::fstat(fd.get(), &info) == 0 && info.st_nlink > 0)
            return fd;
    }
    errno = EEXIST;
    return UniqueFd();
}

} // namespace

Result<void> writeAtomically(const QString &path, const QByteArray &data, Replace replace)
{
    return writeAtomically(
        path, [&data](const WriteBytes &write) { return write(data); }, replace);
}

Result<void> writeAtomically(const QString &path, const WriteDocument &write, Replace replace)
{
    QString target = path;
    struct stat info {};
    bool exists = ::lstat(native(path).constData(), &info) == 0;
    if (exists && S_ISLNK(info.st_mode)) {
        if (replace == Replace::ownFile)
            return Error{localized("„%1“ ist ein symbolischer Link und wird nicht ersetzt.",
                                   QDir::toNativeSeparators(path))};
        // The link's final target, also when that does not exist yet.
        const QFileInfo link(path);
        target = link.exists() ? link.canonicalFilePath() : link.symLinkTarget();
        exists = ::stat(native(target).constData(), &info) == 0;
    }
    removeLeftovers(target);

    // The replaced file's permission bits, 0666 for a new one; the umask takes its part.
    const mode_t mode = exists && S_ISREG(info.st_mode) ? info.st_mode & 0777 : 0666;
    QByteArray temporary;
    UniqueFd fd = createTemporary(target, mode, temporary);
    if (!fd)
        return systemError(errno);
    if (exists && S_ISREG(info.st_mode) && ::fchmod(fd.get(), info.st_mode & 07777) != 0) {
        const Error error = systemError(errno);
        ::unlink(temporary.constData());
        return error;
    }
    // The document's own failure is told as it is, one of the system's by its errno.
    Result<void> written =
        write([&fd](QByteArrayView bytes) { return writeToDescriptor(fd.get(), bytes); });
    if (written && (::fdatasync(fd.get()) != 0 ||
                    ::rename(temporary.constData(), native(target).constData()) != 0))
        written = systemError(errno);
    if (!written)
        ::unlink(temporary.constData());
    fd.reset(); // the lock ends here, after the rename
    return written;
}

Result<void> append(const QString &path, const QByteArray &data)
{
    // O_NONBLOCK: a FIFO without a reader fails at once instead of blocking the writer;
    // O_NOFOLLOW: a link planted at the path does not lead the line elsewhere.
    const UniqueFd fd(::open(native(path).constData(),
                             O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW,
                             0644));
    if (!fd)
        return systemError(errno);
    return writeToDescriptor(fd.get(), data);
}

Result<void> writeToDescriptor(int fd, QByteArrayView data)
{
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t n =
            ::write(fd, data.constData() + written, static_cast<size_t>(data.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return systemError(errno);
        }
        written += n;
    }
    return {};
}

bool createDirectories(const QString &path) { return QDir().mkpath(path); }

QString homeFolder() { return QDir::homePath(); }

QString applicationSupportFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

} // namespace archvane::fs
