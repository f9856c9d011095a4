#include "scan/system_info.h"

#include "platform/file_system.h"

#include <QSysInfo>

#ifdef __APPLE__
#include <sys/sysctl.h>
#else
#include <sys/utsname.h>
#endif

namespace archvane {
namespace {

#ifdef __APPLE__
bool probeAppleSilicon()
{
    // The kernel's hardware description, so a process translated by Rosetta still sees
    // the real processor. On Intel Macs the name does not exist.
    int value = 0;
    size_t size = sizeof(value);
    return ::sysctlbyname("hw.optional.arm64", &value, &size, nullptr, 0) == 0 && value == 1;
}

QString sysctlText(const char *name)
{
    char buffer[256] = {};
    size_t size = sizeof(buffer);
    if (::sysctlbyname(name, buffer, &size, nullptr, 0) != 0)
        return {};
    return QString::fromUtf8(buffer);
}

// The system's own form: "Version 14.5 (Build 23F79)".
QString probeVersionText()
{
    return QStringLiteral("Version %1 (Build %2)")
        .arg(sysctlText("kern.osproductversion"), sysctlText("kern.osversion"));
}
#else
bool probeAppleSilicon()
{
    struct utsname names {};
    return ::uname(&names) == 0 && isAppleSiliconMachine(QString::fromLatin1(names.machine));
}

// The distribution's pretty name with the kernel, e.g.
// "Debian GNU/Linux 12 (bookworm) (Kernel 6.1.0-18-amd64)".
QString probeVersionText()
{
    return QStringLiteral("%1 (Kernel %2)")
        .arg(QSysInfo::prettyProductName(), QSysInfo::kernelVersion());
}
#endif

} // namespace

SystemInfo SystemInfo::current()
{
    return {probeAppleSilicon(), anyPathExists(rosettaPaths()), probeVersionText()};
}

QStringList rosettaPaths()
{
    return {QStringLiteral("/Library/Apple/usr/libexec/oah/libRosettaRuntime"),
            QStringLiteral("/Library/Apple/usr/share/rosetta"),
            QStringLiteral("/Library/Apple/usr/libexec/oah/RosettaLinux")};
}

bool anyPathExists(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (fs::exists(path))
            return true;
    }
    return false;
}

bool isAppleSiliconMachine(const QString &machine)
{
    return machine == QLatin1String("arm64") || machine == QLatin1String("aarch64");
}

} // namespace archvane
