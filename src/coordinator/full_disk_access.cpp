/*
 * Infers the access right from one file's readability, tested anew on each call.
 */
#include "coordinator/full_disk_access.h"

#include "platform/file_system.h"

#include <QString>

namespace archvane {

bool probeFullDiskAccess()
{
#ifdef Q_OS_MACOS
    return fs::isReadable(QStringLiteral("/Library/Application Support/com.apple.TCC/TCC.db"));
#else
    return true;
#endif
}

} // namespace archvane
