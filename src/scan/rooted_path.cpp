#include "scan/rooted_path.h"

#include "platform/file_system.h"

#include <QDir>

namespace archvane {

std::optional<QString> resolveBelowRoot(const QString &path, const ScanLocations &locations)
{
    const QString root = QDir::cleanPath(locations.rootFolder());
    const bool rooted = root != QLatin1String("/");
    // A path that exists and holds no link is its own resolution (one lookup, see canonicalPath).
    if (const QString cleaned = QDir::cleanPath(path);
        fs::canonicalPath(cleaned) == cleaned &&
        (!rooted || cleaned == root || cleaned.startsWith(root + QLatin1Char('/'))))
        return cleaned;
    const QString resolved = QDir::cleanPath(fs::resolveSymlinks(path, root));
    if (rooted && resolved != root && !resolved.startsWith(root + QLatin1Char('/')))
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

} // namespace archvane
