/*
 * Translates between paths of the scanned system and the root's open descriptor. A lookup strips
 * the root from an absolute path, lets the descriptor resolve the rest, and puts the root back in
 * front of the result; resolve and openFile both build on find.
 */
#include "scan/rooted_path.h"

#include <QFile>

namespace archvane {

QByteArray nativePath(const QString &path) { return QFile::encodeName(path); }

QString displayPath(QByteArrayView path) { return QString::fromUtf8(path); }

std::optional<QByteArray> pathBelow(const QByteArray &path, const QByteArray &folder)
{
    // The slash check keeps /a/Foo.appx/y from counting as below /a/Foo.app. The size check comes
    // first so that the index is in range.
    if (path.size() <= folder.size() + 1 || !path.startsWith(folder) || path[folder.size()] != '/')
        return std::nullopt;
    return path.mid(folder.size() + 1);
}

// m_root opens m_rootPath, so m_rootPath must stay declared before it.
ScanVolume::ScanVolume(const ScanLocations &locations)
    : m_locations(locations), m_rootPath(nativePath(locations.rootFolder())),
      m_root(fs::FolderHandle::open(m_rootPath))
{
}

std::optional<QByteArray> ScanVolume::relativeToRoot(QByteArrayView path) const
{
    // The root "/" already ends in the slash that the general case expects after the root.
    if (m_rootPath == "/")
        return path.startsWith('/') ? std::optional(path.sliced(1).toByteArray()) : std::nullopt;
    // With the root /Volumes/Old, /Volumes/Old/Applications gives Applications, while
    // /Volumes/Older is refused.
    if (path == m_rootPath)
        return QByteArray();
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
    if (m_rootPath == "/")
        found->path.prepend('/');
    else if (found->path.isEmpty())
        found->path = m_rootPath;
    else
        found->path = m_rootPath + '/' + found->path;
    return found;
}

std::optional<QByteArray> ScanVolume::resolve(QByteArrayView path) const
{
    auto found = find(path);
    if (!found)
        return std::nullopt;
    return std::move(found->path);
}

std::optional<ResolvedFile> ScanVolume::openFile(QByteArrayView path,
                                                 const PathFilter &wanted) const
{
    auto found = find(path);
    if (!found || (wanted && !wanted(found->path)))
        return std::nullopt;
    return ResolvedFile{std::move(found->path), found->adoptFile()};
}

} // namespace archvane
