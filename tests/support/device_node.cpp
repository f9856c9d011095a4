/*
 * Gives tests the path of a character device: the machine's own, unchecked, or for root a new
 * node.
 */
#include "support/device_node.h"

#include <QFile>

#include <cstring>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace archvane::test {

QString deviceNode(const TempDir &dir, const char *name)
{
    const QString own = QStringLiteral("/dev/") + QLatin1String(name);
    if (::geteuid() != 0)
        return own;
    struct stat device {};
    if (::stat(QFile::encodeName(own).constData(), &device) != 0 || !S_ISCHR(device.st_mode))
        return {};
    const QString twin = dir.file(QLatin1String(name) + QStringLiteral("-device"));
    // The twin carries the same device number, which is what selects the driver.
    if (::mknod(QFile::encodeName(twin).constData(), S_IFCHR | 0666, device.st_rdev) != 0)
        return {};
    return twin;
}

} // namespace archvane::test
