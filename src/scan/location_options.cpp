#include "scan/location_options.h"

#include <QFileInfo>

namespace archvane {
namespace {

// The folder an option names, made absolute; nothing when it is no existing folder.
std::optional<QString> existingFolder(const QString &value)
{
    const QFileInfo info(value);
    if (value.isEmpty() || !info.isDir())
        return std::nullopt;
    return info.absoluteFilePath();
}

} // namespace

LocationOptions::LocationOptions()
    : m_root(QStringLiteral("root"), QStringLiteral("Scan the volume in DIR as if it were \"/\"."),
             QStringLiteral("DIR")),
      m_home(QStringLiteral("home"),
             QStringLiteral("The user's home folder (default: your own; none with --root)."),
             QStringLiteral("DIR"))
{
}

void LocationOptions::addTo(QCommandLineParser &parser) const
{
    parser.addOptions({m_root, m_home});
}

std::optional<QString> LocationOptions::read(const QCommandLineParser &parser)
{
    for (const QCommandLineOption *option : {&m_root, &m_home}) {
        if (!parser.isSet(*option))
            continue;
        const QString value = parser.value(*option);
        const std::optional<QString> folder = existingFolder(value);
        if (!folder)
            return QStringLiteral("--%1 %2: no such folder").arg(option->names().first(), value);
        if (option == &m_root)
            m_locations.root = *folder;
        else
            m_locations.home = *folder;
    }
    return std::nullopt;
}

} // namespace archvane
