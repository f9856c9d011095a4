/*
 * Builds the path of a file in the application's own folder by joining strings.
 */
#include "persistence/app_folder.h"

#include "platform/file_system.h"

namespace archvane {

std::optional<QString> applicationFile(const QString &fileName)
{
    const QString support = fs::applicationSupportFolder();
    if (support.isEmpty())
        return std::nullopt;
    return support + QStringLiteral("/Archvane/") + fileName;
}

} // namespace archvane
