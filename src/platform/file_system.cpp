#include "platform/file_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifdef __linux__
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif

namespace archvane::fs {
namespace {

QByteArray native(const QString &path) { return QFile::encodeName(path); }

ResourceValues valuesFromStat(const struct stat &info)
{
    ResourceValues values;
    values.isDirectory = S_ISDIR(info.st_mode);
    values.isRegularFile = S_ISREG(info.st_mode);
    values.isSymbolicLink = S_ISLNK(info.st_mode);
    values.fileSize = static_cast<qint64>(info.st_size);
#ifdef __APPLE__
    const auto &mtime = info.st_mtimespec;
#else
    const auto &mtime = info.st_mtim;
#endif
    values.modificationDate = QDateTime::fromMSecsSinceEpoch(
        static_cast<qint64>(mtime.tv_sec) * 1000 + mtime.tv_nsec / 1000000, Qt::UTC);
    return values;
}

bool hiddenByFlags([[maybe_unused]] const struct stat &info)
{
#ifdef __APPLE__
    return (info.st_flags & UF_HIDDEN) != 0;
#else
    return false;
#endif
}

QString joinPath(const QString &folder, const QString &name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return QString(folder + name);
    return QString(folder + QLatin1Char('/') + name);
}

// Names of a folder's entries, "." and ".." left out; nothing when it cannot be opened.
std::optional<QStringList> entryNames(const QString &folder)
{
    DIR *dir = ::opendir(native(folder).constData());
    if (!dir)
        return std::nullopt;
    QStringList names;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        names.append(QFile::decodeName(name));
    }
    ::closedir(dir);
    return names;
}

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

std::optional<ResourceValues> resourceValues(const QString &path)
{
    struct stat info {};
    if (::lstat(native(path).constData(), &info) != 0)
        return std::nullopt;
    return valuesFromStat(info);
}

bool isHiddenEntry(const QString &path)
{
    if (QFileInfo(path).fileName().startsWith(QLatin1Char('.')))
        return true;
#ifdef __APPLE__
    struct stat info {};
    return ::lstat(native(path).constData(), &info) == 0 && hiddenByFlags(info);
#else
    return false; // only the name hides an entry here; no lstat needed
#endif
}

std::optional<QStringList> listDirectory(const QString &folder)
{
    const auto names = entryNames(folder);
    if (!names)
        return std::nullopt;
    QStringList paths;
    for (const QString &name : *names) {
        const QString path = joinPath(folder, name);
        if (!isHiddenEntry(path))
            paths.append(path);
    }
    return paths;
}

void enumerate(const QString &folder, const std::function<WalkAction(const WalkEntry &)> &visit)
{
    // An explicit stack of open levels instead of recursion: a very deeply nested tree
    // cannot exhaust the (small) stack of a background thread.
    struct Level {
        QString folder;
        QStringList names;
        qsizetype next = 0;
    };
    std::vector<Level> levels;
    const auto enter = [&levels](const QString &path) {
        if (auto names = entryNames(path)) // an unreadable folder is passed over
            levels.push_back({path, std::move(*names)});
    };
    enter(folder);
    while (!levels.empty()) {
        Level &current = levels.back();
        if (current.next == current.names.size()) {
            levels.pop_back();
            continue;
        }
        const QString &name = current.names.at(current.next++);
        if (name.startsWith(QLatin1Char('.')))
            continue;
        const QString path = joinPath(current.folder, name);
        struct stat info {};
        if (::lstat(native(path).constData(), &info) != 0 || hiddenByFlags(info))
            continue;
        const WalkEntry entry{path, static_cast<int>(levels.size()), valuesFromStat(info)};
        const WalkAction action = visit(entry);
        if (action == WalkAction::Stop)
            return;
        if (action == WalkAction::Continue && entry.values.isDirectory)
            enter(path);
    }
}

QString resolveSymlinks(const QString &path, const QString &root)
{
    const QString base = QDir::cleanPath(root.isEmpty() ? QStringLiteral("/") : root);
    const bool rooted = base != QLatin1String("/");
    QString inside = QDir::cleanPath(path);
    if (rooted) {
        if (inside != base && !inside.startsWith(base + QLatin1Char('/')))
            return path; // not below the root: nothing to resolve against
        inside = inside.mid(base.size());
        if (inside.isEmpty())
            return base;
    }
    if (!inside.startsWith(QLatin1Char('/')))
        return path;

    const auto physical = [&](const QString &virtualPath) {
        if (!rooted)
            return virtualPath;
        return virtualPath == QLatin1String("/") ? base : QString(base + virtualPath);
    };

    QStringList pending = inside.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList resolved;
    int linksFollowed = 0;
    while (!pending.isEmpty()) {
        const QString component = pending.takeFirst();
        if (component == QLatin1String("."))
            continue;
        if (component == QLatin1String("..")) {
            if (!resolved.isEmpty())
                resolved.removeLast();
            continue;
        }
        const QString candidate =
            QLatin1Char('/') + (resolved + QStringList{component}).join(QLatin1Char('/'));
        struct stat info {};
        if (::lstat(native(physical(candidate)).constData(), &info) != 0)
            return path;
        if (!S_ISLNK(info.st_mode)) {
            resolved.append(component);
            continue;
        }
        if (++linksFollowed > 40)
            return path; // a loop of links
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length =
            ::readlink(native(physical(candidate)).constData(), target.data(), target.size());
        if (length <= 0)
            return path;
        target.truncate(length);
        const QString targetText = QFile::decodeName(target);
        if (targetText.startsWith(QLatin1Char('/')))
            resolved.clear();
        pending = targetText.split(QLatin1Char('/'), Qt::SkipEmptyParts) + pending;
    }
    return physical(QLatin1Char('/') + resolved.join(QLatin1Char('/')));
}

std::optional<QString> canonicalPath(const QString &path)
{
#ifdef __linux__
    // O_PATH opens without reading (folders, FIFOs and devices alike); the descriptor's
    // name in /proc is the resolved path.
    const int fd = ::open(native(path).constData(), O_PATH | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    QByteArray target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(link, target.data(), target.size());
    ::close(fd);
    if (length <= 0 || length >= target.size())
        return std::nullopt;
    target.truncate(length);
    return QFile::decodeName(target);
#else
    char resolved[PATH_MAX];
    if (!::realpath(native(path).constData(), resolved))
        return std::nullopt;
    return QFile::decodeName(resolved);
#endif
}

std::optional<ReadOnlyFile> openLinkFree(const QString &path)
{
#if defined(__linux__)
    // openat2 refuses every link on the way (Linux 5.6); older kernels say ENOSYS once.
    static std::atomic<bool> refusesLinks{true};
    if (refusesLinks.load(std::memory_order_relaxed)) {
        open_how how{};
        how.flags = static_cast<quint64>(ReadOnlyFile::kOpenFlags);
        how.resolve = RESOLVE_NO_SYMLINKS;
        const long fd =
            ::syscall(SYS_openat2, AT_FDCWD, native(path).constData(), &how, sizeof how);
        if (fd >= 0)
            return ReadOnlyFile::adopt(static_cast<int>(fd));
        if (errno == ENOSYS)
            refusesLinks.store(false, std::memory_order_relaxed);
        else if (errno != EPERM) // a filter that forbids the call answers EPERM
            return std::nullopt;
    }
#elif defined(O_NOFOLLOW_ANY)
    return ReadOnlyFile::adopt(
        ::open(native(path).constData(), ReadOnlyFile::kOpenFlags | O_NOFOLLOW_ANY));
#endif
    // No way to refuse links while opening: confirm first that the path is its own resolution.
    if (canonicalPath(path) != QDir::cleanPath(path))
        return std::nullopt;
    return ReadOnlyFile::open(path);
}

std::optional<QByteArray> readAll(const QString &path, qint64 maxBytes)
{
    // Only regular files: opening a FIFO for reading would wait for a writer forever.
    const auto file = ReadOnlyFile::open(path);
    if (!file)
        return std::nullopt;
    auto bytes = file->readToEnd(maxBytes);
    if (!bytes) {
        const QString line = QStringLiteral("%1: not read, %2\n")
                                 .arg(QDir::toNativeSeparators(path), bytes.error().message);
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

bool writePlain(const QString &path, const QByteArray &data, QString *errorText)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size()) {
        if (errorText)
            *errorText = file.errorString();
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
    qsizetype written = 0;
    bool ok = true;
    while (written < data.size()) {
        const ssize_t n =
            ::write(fd, data.constData() + written, static_cast<size_t>(data.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        written += n;
    }
    ::close(fd);
    return ok;
}

bool createDirectories(const QString &path) { return QDir().mkpath(path); }

QString homeFolder() { return QDir::homePath(); }

QString applicationSupportFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

} // namespace archvane::fs
