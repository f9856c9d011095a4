/*
 * Fills a SystemInfo either from the running machine or from a macOS volume below another root;
 * describedSystemInfo picks the branch by whether the root is the default one. The live branch
 * asks the kernel, through sysctl on Apple platforms and uname elsewhere, while the volume branch
 * reads property lists and looks for Rosetta's files through ScanVolume. Both use the list from
 * rosettaPaths, and versionTextOf gives a volume's version the same form as the live macOS probe.
 * No step reports a failure to the caller: a source that is not there yields empty text or an
 * untouched field.
 */
#include "scan/system_info.h"

#include "platform/file_system.h"
#include "platform/property_list.h"
#include "scan/rooted_path.h"
#include "scan/split_volume.h"

#include <QFileInfo>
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
    // Text that does not fit the 256 bytes makes the call fail too, so it comes back empty rather
    // than cut.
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

std::optional<OtherHost> probeOtherHost() { return std::nullopt; }
#else
struct utsname probeNames()
{
    // Zeroed at the start, as is the struct returned on failure, so the character arrays then read
    // as empty strings and the callers need no check.
    struct utsname names {};
    if (::uname(&names) != 0)
        return {};
    return names;
}

bool probeAppleSilicon()
{
    return isAppleSiliconMachine(QString::fromLatin1(probeNames().machine));
}

// The distribution's pretty name with the kernel, e.g.
// "Debian GNU/Linux 12 (bookworm) (Kernel 6.1.0-18-amd64)".
QString probeVersionText()
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the product name
    // would stay plain text.
    return QStringLiteral("%1 (Kernel %2)")
        .arg(QSysInfo::prettyProductName(), QSysInfo::kernelVersion());
}

// The kernel's own names of the system and the processor ("Linux", "x86_64").
std::optional<OtherHost> probeOtherHost()
{
    const struct utsname names = probeNames();
    return OtherHost{QString::fromLocal8Bit(names.sysname), QString::fromLocal8Bit(names.machine)};
}
#endif

// A value of another type counts as absent; without the type test QVariant would convert it, and
// an integer 14 would pass as "14". Trimming makes a blank text empty as well.
QString stringValue(const QVariantMap &map, const char *key)
{
    const QVariant value = map.value(QLatin1String(key));
    return value.typeId() == QMetaType::QString ? value.toString().trimmed() : QString();
}

std::optional<QString> optionalString(const QVariantMap &map, const char *key)
{
    const QString value = stringValue(map, key);
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

// A missing key or a value that is no dictionary gives an empty map, so nested lookups can be
// chained without a test at each level.
QVariantMap dictionary(const QVariantMap &map, const char *key)
{
    return map.value(QLatin1String(key)).toMap();
}

// A property list of the volume, looked up below its root; nothing when it is not there
// or not readable as one.
std::optional<QVariantMap> volumePropertyList(const ScanVolume &volume, const char *path)
{
    const auto found =
        volume.openFile(nativePath(volume.locations().underRoot(QLatin1String(path))));
    // The result can be set while its file is not, so both are tested before the file is used.
    if (!found || !found->file)
        return std::nullopt;
    const auto bytes = found->file->readToEnd(kMaxPropertyListFileSize);
    if (!bytes)
        return std::nullopt;
    return parsePropertyList(*bytes);
}

} // namespace

SystemInfo currentSystemInfo()
{
    SystemInfo info;
    info.isAppleSilicon = probeAppleSilicon();
    info.rosettaInstalled = anyPathExists(rosettaPaths());
    info.osVersion = probeVersionText();
    info.otherHost = probeOtherHost();
    info.machine = thisMachineIdentity();
    return info;
}

SystemInfo volumeSystemInfo(const ScanLocations &locations)
{
    SystemInfo info;
    // The processor is not probed on this path and isAppleSilicon keeps its default, so a reader
    // has to consult processorKnown first.
    info.processorKnown = false;
    // The last component of the path: "/Volumes/Old Mac" gives "Old Mac".
    info.volumeName = QFileInfo(locations.rootFolder()).fileName();
    info.volumeHalves = volumeHalvesOf(locations);
    // Links are followed inside the volume only, so nothing outside it counts.
    const ScanVolume volume(locations);
    // Moves each absolute Rosetta path below the root of the given half and stops at the first
    // that resolves there.
    const auto hasRosetta = [](const ScanVolume &half) {
        for (const QString &path : rosettaPaths()) {
            if (half.resolve(nativePath(half.locations().underRoot(path))))
                return true;
        }
        return false;
    };
    info.rosettaInstalled = hasRosetta(volume);
    if (locations.dataRoot) {
        info.dataVolumeName = QFileInfo(*locations.dataRoot).fileName();
        // The data half is wrapped as a volume of its own, with itself as root and no data root,
        // so the same lookup serves both halves. It is skipped when the first half already had
        // Rosetta.
        info.rosettaInstalled =
            info.rosettaInstalled ||
            hasRosetta(ScanVolume(ScanLocations{*locations.dataRoot, std::nullopt}));
    }
    if (const auto systemVersion = volumePropertyList( // the System volume's
            volume, "/System/Library/CoreServices/SystemVersion.plist"))
        info.osVersion = versionTextOf(*systemVersion);
    // The computer's names are on the Data volume.
    const auto names = [&info](const ScanVolume &half) {
        if (const auto preferences = volumePropertyList(
                half, "/Library/Preferences/SystemConfiguration/preferences.plist"))
            info.machine = machineNamesOf(*preferences);
    };
    // One half is read, not both: when there is a data root, a missing preferences file there
    // leaves the names unset, and the root is not tried instead.
    if (locations.dataRoot)
        names(ScanVolume(ScanLocations{*locations.dataRoot, std::nullopt}));
    else
        names(volume);
    return info;
}

SystemInfo describedSystemInfo(const ScanLocations &locations)
{
    return locations.isDefaultRoot() ? currentSystemInfo() : volumeSystemInfo(locations);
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

// "14.5" with "23F79" gives "Version 14.5 (Build 23F79)" and "14.5" alone gives "Version 14.5",
// but a build without a version gives empty text.
QString versionTextOf(const QVariantMap &systemVersion)
{
    const QString version = stringValue(systemVersion, "ProductVersion");
    if (version.isEmpty())
        return {};
    const QString build = stringValue(systemVersion, "ProductBuildVersion");
    if (build.isEmpty())
        return QStringLiteral("Version %1").arg(version);
    return QStringLiteral("Version %1 (Build %2)").arg(version, build);
}

MachineIdentity machineNamesOf(const QVariantMap &preferences)
{
    const auto name = [](const QVariantMap &map, const char *key) {
        auto text = optionalString(map, key);
        // The limit counts UTF-16 units and applies after trimming; an absent name stays absent
        // and does not become empty text.
        if (text)
            text->truncate(kMaxMachineNameLength);
        return text;
    };
    // The key "System" occurs at two levels, and the network names branch off the outer one. A
    // missing level costs just the names below it.
    const QVariantMap system = dictionary(preferences, "System");
    const QVariantMap names = dictionary(system, "System");
    MachineIdentity identity;
    identity.computerName = name(names, "ComputerName");
    identity.hostName = name(names, "HostName");
    identity.localHostName =
        name(dictionary(dictionary(system, "Network"), "HostNames"), "LocalHostName");
    return identity;
}

} // namespace archvane
