#include "scan/rooted_path.h"

#include "platform/file_system.h"

#include <QDir>

namespace archvane {
namespace {

bool isBelow(const QString &cleaned, const QString &root)
{
    return root == QLatin1String("/") || cleaned == root ||
           cleaned.startsWith(root + QLatin1Char('/'));
}

} // namespace

std::optional<QString> resolveBelowRoot(const QString &path, const ScanLocations &locations)
{
    // A path that exists and holds no link is its own resolution (one lookup, see canonicalPath).
    if (const QString cleaned = QDir::cleanPath(path);
        isBelow(cleaned, QDir::cleanPath(locations.rootFolder())) &&
        fs::canonicalPath(cleaned) == cleaned)
        return cleaned;
    return resolveBelowRootLinkByLink(path, locations);
}

std::optional<QString> resolveBelowRootLinkByLink(const QString &path,
                                                  const ScanLocations &locations)
{
    const QString root = QDir::cleanPath(locations.rootFolder());
    const bool rooted = root != QLatin1String("/");
    const QString resolved = QDir::cleanPath(fs::resolveSymlinks(path, root));
    if (!isBelow(resolved, root))
        return std::nullopt;
    // A failed resolution hands the path back with its links: only a path whose every
    // component below the root exists and is no link counts as resolved.
    QString prefix = rooted ? root : QString();
    const QString inside = resolved.mid(rooted ? root.size() : 0);
    for (const QString &component : inside.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        prefix += QLatin1Char('/') + component;
        const auto values = fs::resourceValues(prefix);
        if (!values || values->isSymbolicLink)
            return std::nullopt;
    }
    if (!rooted && inside.isEmpty())
        return QStringLiteral("/");
    return resolved;
}

std::optional<ResolvedFile> openBelowRoot(const QString &path, const ScanLocations &locations,
                                          const PathFilter &wanted)
{
    const auto accepts = [&](const QString &candidate) { return !wanted || wanted(candidate); };
    const QString cleaned = QDir::cleanPath(path);
    if (isBelow(cleaned, QDir::cleanPath(locations.rootFolder()))) {
        if (!accepts(cleaned))
            return std::nullopt;
        if (auto file = fs::openLinkFree(cleaned))
            return ResolvedFile{cleaned, std::move(file)};
    }
    // A link on the way, or nothing there that can be read, or a root that itself lies
    // behind a link (the kernel then refuses every path below it).
    const auto resolved = resolveBelowRootLinkByLink(path, locations);
    if (!resolved || (*resolved != cleaned && !accepts(*resolved)))
        return std::nullopt;
    // Below the root the path is link-free now; what the kernel still follows lies above it.
    return ResolvedFile{*resolved, ReadOnlyFile::open(*resolved)};
}

} // namespace archvane
