/*
 * Turns absolute native paths into lookups below one open root folder, and the answers back into
 * absolute paths. relativeToRoot is the gate: a path outside the root, or a root that could not be
 * opened, ends each lookup with nothing. absolute is its inverse, so what find returns can be
 * passed to find again. Failed reads collect in one log behind a mutex, which the threads of a
 * scan share.
 */
#include "scan/rooted_path.h"

#include <QFile>

namespace archvane {

QByteArray nativePath(const QString &path) { return QFile::encodeName(path); }

QString displayPath(QByteArrayView path) { return QString::fromUtf8(path); }

std::optional<QByteArray> pathBelow(const QByteArray &path, const QByteArray &folder)
{
    // The size test comes first, so the index stays in range. Below "/a", "/a/b" gives "b", while
    // "/a/" and "/ab/c" give nothing. folder has to come without a trailing slash.
    if (path.size() <= folder.size() + 1 || !path.startsWith(folder) || path[folder.size()] != '/')
        return std::nullopt;
    return path.mid(folder.size() + 1);
}

fs::UnreadableFolder notingUnreadableBelow(const QByteArray &path, QByteArrayList *unreadable)
{
    if (!unreadable)
        return {};
    // The callback holds its own copy of path but only a pointer to the list, so the list must
    // outlive the walk. An empty relative path means the walked folder itself.
    return [path, unreadable](QByteArrayView relative, int) {
        unreadable->append(relative.isEmpty() ? path : path + '/' + relative.toByteArray());
    };
}

ScanVolume::ScanVolume(const ScanLocations &locations)
    : m_locations(locations), m_rootPath(nativePath(locations.rootFolder())),
      m_root(fs::FolderHandle::open(m_rootPath))
{
}

std::optional<QByteArray> ScanVolume::relativeToRoot(QByteArrayView path) const
{
    // "/" already ends in the separator the general case looks for after the root, so it is
    // handled apart: "/usr/bin" gives "usr/bin".
    if (m_rootPath == "/")
        return path.startsWith('/') ? std::optional(path.sliced(1).toByteArray()) : std::nullopt;
    if (path == m_rootPath)
        return QByteArray();
    // The separator must follow the root: with root "/Volumes/A", "/Volumes/A/x" gives "x", but
    // "/Volumes/AB/x" is refused.
    if (path.size() > m_rootPath.size() && path.startsWith(m_rootPath) &&
        path.at(m_rootPath.size()) == '/')
        return path.sliced(m_rootPath.size() + 1).toByteArray();
    return std::nullopt;
}

std::optional<fs::FolderHandle::Found> ScanVolume::find(QByteArrayView path) const
{
    const auto relative = relativeToRoot(path);
    if (!relative || !m_root)
        return std::nullopt;
    auto found = m_root->find(*relative);
    if (!found)
        return std::nullopt;
    found->path = absolute(found->path);
    return found;
}

QByteArray ScanVolume::absolute(const QByteArray &relative) const
{
    if (m_rootPath == "/")
        return '/' + relative;
    return relative.isEmpty() ? m_rootPath : m_rootPath + '/' + relative;
}

std::optional<fs::FolderHandle::Found> ScanVolume::locate(QByteArrayView path) const
{
    const auto relative = relativeToRoot(path);
    if (!relative || !m_root)
        return std::nullopt;
    // The path stays relative here, as findLinkFree needs it; resolve makes it absolute.
    return m_root->locate(*relative);
}

std::optional<QByteArray> ScanVolume::resolve(QByteArrayView path) const
{
    const auto located = locate(path);
    if (!located)
        return std::nullopt;
    return absolute(located->path);
}

std::optional<ResolvedFile> ScanVolume::openFile(QByteArrayView path,
                                                 const PathFilter &wanted) const
{
    if (!wanted) {
        auto found = find(path);
        if (!found)
            return std::nullopt;
        return ResolvedFile{std::move(found->path), found->adoptFile()};
    }
    const auto relative = relativeToRoot(path);
    if (!relative || !m_root)
        return std::nullopt;
    // A path without links is its own link-free path: one lookup confirms and opens it.
    if (auto found = m_root->findLinkFree(*relative)) {
        ResolvedFile resolved{absolute(found->path), std::nullopt};
        if (!wanted(resolved.path))
            return std::nullopt;
        resolved.file = found->adoptFile();
        return resolved;
    }
    // A link on the way: located without opening, so a file that several links lead to is
    // opened once; then opened by its link-free path, which refuses a link put on the way
    // meanwhile.
    const auto located = m_root->locate(*relative);
    if (!located)
        return std::nullopt;
    ResolvedFile resolved{absolute(located->path), std::nullopt};
    if (!wanted(resolved.path))
        return std::nullopt;
    // Anything but a regular file is returned with its path and no open file, so callers check
    // file as well.
    if (S_ISREG(located->info.st_mode)) {
        if (auto found = m_root->findLinkFree(located->path))
            resolved.file = found->adoptFile();
    }
    return resolved;
}

std::optional<QByteArray> ScanVolume::readFile(const ReadOnlyFile &file, const QByteArray &path,
                                               qint64 maxBytes) const
{
    auto bytes = file.readToEnd(maxBytes);
    if (bytes)
        return std::move(bytes).value();
    UnreadFile unread{displayPath(path), bytes.error().message};
    const std::lock_guard lock(m_unread->mutex);
    // An entry counts as a repeat only when path and reason both match.
    if (!m_unread->files.contains(unread))
        m_unread->files.append(std::move(unread));
    return std::nullopt;
}

QList<UnreadFile> ScanVolume::unreadFiles() const
{
    // The list is copied under the lock, so the caller can go through it while other threads still
    // append.
    const std::lock_guard lock(m_unread->mutex);
    return m_unread->files;
}

} // namespace archvane
