#include "platform/machine_identity.h"

#include <QFile>
#include <QSysInfo>

#include <algorithm>

#ifdef __APPLE__
#include <CoreFoundation/CoreFoundation.h>
#include <IOKit/IOKitLib.h>
#include <SystemConfiguration/SystemConfiguration.h>
#endif

namespace archvane {
namespace {

bool present(const std::optional<QString> &text) { return text && !text->isEmpty(); }

std::optional<QString> nonEmpty(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

#ifdef __APPLE__
// Takes over a string the caller owns.
std::optional<QString> ownedText(CFStringRef text)
{
    if (!text)
        return std::nullopt;
    const QString value = QString::fromCFString(text);
    CFRelease(text);
    return nonEmpty(value);
}

std::optional<QString> platformProperty(io_registry_entry_t device, CFStringRef key)
{
    const CFTypeRef value = IORegistryEntryCreateCFProperty(device, key, kCFAllocatorDefault, 0);
    if (!value)
        return std::nullopt;
    if (CFGetTypeID(value) != CFStringGetTypeID()) {
        CFRelease(value);
        return std::nullopt;
    }
    return ownedText(static_cast<CFStringRef>(value));
}

void probePlatform(MachineIdentity &identity)
{
    identity.computerName = ownedText(SCDynamicStoreCopyComputerName(nullptr, nullptr));
    identity.localHostName = ownedText(SCDynamicStoreCopyLocalHostName(nullptr));
    // The default port (MACH_PORT_NULL) is the main port on every release.
    const io_service_t device =
        IOServiceGetMatchingService(MACH_PORT_NULL, IOServiceMatching("IOPlatformExpertDevice"));
    if (device == IO_OBJECT_NULL)
        return;
    identity.hardwareUUID = platformProperty(device, CFSTR("IOPlatformUUID"));
    identity.serialNumber = platformProperty(device, CFSTR("IOPlatformSerialNumber"));
    IOObjectRelease(device);
}
#else
// The id systemd or D-Bus gave this installation: 32 hexadecimal digits.
std::optional<QString> probeMachineId()
{
    for (const char *path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile file(QString::fromLatin1(path));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString id = QString::fromLatin1(file.read(64)).trimmed();
        static constexpr QStringView hexDigits = u"0123456789abcdefABCDEF";
        if (id.size() == 32 &&
            std::all_of(id.begin(), id.end(), [](QChar c) { return hexDigits.contains(c); }))
            return id.toLower();
    }
    return std::nullopt;
}

void probePlatform(MachineIdentity &identity) { identity.machineId = probeMachineId(); }
#endif

} // namespace

MachineIdentity thisMachineIdentity()
{
    MachineIdentity identity;
    identity.hostName = nonEmpty(QSysInfo::machineHostName());
    probePlatform(identity);
    return identity;
}

QString MachineIdentity::name() const
{
    for (const auto *candidate : {&givenName, &computerName, &hostName, &localHostName}) {
        if (present(*candidate))
            return **candidate;
    }
    return {};
}

QString MachineIdentity::key() const
{
    // A hardware UUID is written in capitals by IOKit, in any case by people.
    if (present(hardwareUUID))
        return QStringLiteral("uuid:") + hardwareUUID->toUpper();
    if (present(machineId))
        return QStringLiteral("machine-id:") + machineId->toLower();
    if (present(givenName))
        return QStringLiteral("name:") + givenName->toCaseFolded();
    // Without a hardware identity all three names count: many Macs keep the default
    // computer name, and Bonjour makes the local host name unique on their network.
    if (!present(computerName) && !present(hostName) && !present(localHostName))
        return {};
    QString names = QStringLiteral("names:");
    for (const auto *part : {&computerName, &hostName, &localHostName})
        names += part->value_or(QString()).toCaseFolded() + QLatin1Char('\n');
    return names;
}

} // namespace archvane
