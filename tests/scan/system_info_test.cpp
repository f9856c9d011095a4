/*
 * Checks what a scan says about the Mac behind it, from two sources: the files of a volume below a
 * scan root, or the running machine when no root is set. The volume tests are tables whose cases
 * each get a fresh folder as the root and a second one beside it, so that a link can point to
 * something that exists yet lies outside. Both go through describedSystemInfo, which is then
 * compared with currentSystemInfo for default locations. Unset optionals stand for "not known",
 * which the tests keep apart from a value taken from the scanning machine.
 */
#include "scan/system_info.h"

#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <functional>
#include <sys/utsname.h>

namespace archvane {
namespace {

using namespace Qt::StringLiterals;

TEST(SystemInfoTest, RosettaPathsAreTheSystemsOwn)
{
    EXPECT_EQ(rosettaPaths(), (QStringList{"/Library/Apple/usr/libexec/oah/libRosettaRuntime",
                                           "/Library/Apple/usr/share/rosetta",
                                           "/Library/Apple/usr/libexec/oah/RosettaLinux"}));
}

TEST(SystemInfoTest, AnyOnePresentPathIsEnough)
{
    test::TempDir dir;
    const QStringList paths{dir.file("libRosettaRuntime"), dir.file("rosetta"),
                            dir.file("RosettaLinux")};
    // The folder exists but none of the three names in it does yet, so the later success is due to
    // the one mkdir.
    EXPECT_FALSE(anyPathExists(paths));
    dir.mkdir("rosetta"); // a folder counts as well as a file
    EXPECT_TRUE(anyPathExists(paths));
    // With no path to look at the answer is no, not vacuously yes.
    EXPECT_FALSE(anyPathExists({}));
}

TEST(SystemInfoTest, OnlyArmMachinesAreAppleSilicon)
{
    for (const char *machine : {"arm64", "aarch64"})
        EXPECT_TRUE(isAppleSiliconMachine(QLatin1String(machine))) << machine;
    // The match is on the whole name: "arm64e-ish" begins with "arm64" and still fails, armv7l is
    // a 32-bit ARM, and an empty name is no machine.
    for (const char *machine : {"x86_64", "i686", "armv7l", "arm64e-ish", ""})
        EXPECT_FALSE(isAppleSiliconMachine(QLatin1String(machine))) << machine;
}

// A volume below a scan root speaks for its Mac through its own files, each looked up below
// the root: links that lead out of the volume count for nothing.
TEST(SystemInfoTest, AVolumeIsDescribedByItsOwnFiles)
{
    // The product name stands in the file but not in the expected text: 14.5 and 23F79 become
    // "Version 14.5 (Build 23F79)". Without the build key the bracket is left out as a whole.
    const QByteArray version =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>ProductName</key><string>macOS</string>"
        "<key>ProductVersion</key><string>14.5</string>"
        "<key>ProductBuildVersion</key><string>23F79</string></dict></plist>\n";
    const QString plist = QStringLiteral("System/Library/CoreServices/SystemVersion.plist");
    const QString rosetta = QStringLiteral("Library/Apple/usr/share/rosetta");
    struct Case {
        const char *label;
        std::function<void(test::TempDir &volume, test::TempDir &outside)> make;
        bool rosettaInstalled;
        const char *osVersion;
    };
    // Makes the parent folders first, because QFile::link does not. A failed assertion leaves only
    // this lambda, so the case runs on and its expectations are still checked.
    const auto link = [](const QString &target, const QString &at) {
        QDir().mkpath(QFileInfo(at).path());
        ASSERT_TRUE(QFile::link(target, at)) << at.toStdString();
    };
    const Case cases[] = {
        {"nothing there", [](test::TempDir &, test::TempDir &) {}, false, ""},
        {"its files",
         [&](test::TempDir &volume, test::TempDir &) {
             volume.write(plist, version);
             volume.mkdir(rosetta);
         },
         true, "Version 14.5 (Build 23F79)"},
        {"a version without build",
         [&](test::TempDir &volume, test::TempDir &) {
             volume.write(plist,
                          "<plist><dict><key>ProductVersion</key><string>15.0</string></dict>"
                          "</plist>");
         },
         false, "Version 15.0"},
        {"a damaged file, a version of the wrong type",
         [&](test::TempDir &volume, test::TempDir &) {
             // An integer where a string belongs gives no version at all, not "Version 14". The
             // runtime file written next is a different one of the Rosetta paths, so one unusable
             // file does not spoil the other answer.
             volume.write(plist,
                          "<plist><dict><key>ProductVersion</key><integer>14</integer></dict>"
                          "</plist>");
             volume.write(u"Library/Apple/usr/libexec/oah/libRosettaRuntime"_s, "x");
         },
         true, ""},
        {"links inside the volume",
         [&](test::TempDir &volume, test::TempDir &) {
             volume.write(u"private/SystemVersion.plist"_s, version);
             // The target is absolute, yet it has to be read from the volume's root:
             // /private/SystemVersion.plist means private/SystemVersion.plist in the temporary
             // folder, not on the disk of the scanning machine.
             link(u"/private/SystemVersion.plist"_s, volume.file(plist));
             volume.mkdir(u"private/rosetta"_s);
             // The link lies in Library/Apple/usr/share, so four steps up end exactly at the
             // volume's root and private/rosetta is found from there.
             link(u"../../../../private/rosetta"_s, volume.file(rosetta));
         },
         true, "Version 14.5 (Build 23F79)"},
        {"links out of the volume",
         [&](test::TempDir &volume, test::TempDir &outside) {
             // Both targets exist and are readable, so an empty result comes from where they lie
             // and not from a dangling link.
             link(outside.write(u"SystemVersion.plist"_s, version), volume.file(plist));
             link(outside.mkdir(u"rosetta"_s), volume.file(rosetta));
         },
         false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        test::TempDir volume;
        test::TempDir outside;
        c.make(volume, outside);
        ScanLocations locations;
        // Setting the root is what turns the description from this machine to the volume.
        locations.root = volume.path();
        const SystemInfo info = describedSystemInfo(locations);
        EXPECT_EQ(info.rosettaInstalled, c.rosettaInstalled);
        EXPECT_EQ(info.osVersion, QString::fromUtf8(c.osVersion));
        // A volume's files do not tell which processor it ran on, so this stays false even when
        // Rosetta is found.
        EXPECT_FALSE(info.processorKnown);
        EXPECT_FALSE(info.otherHost);
        EXPECT_EQ(info.volumeName, QFileInfo(volume.path()).fileName());
    }
}

// The names come from the volume's own network preferences, as far as they are names; never
// from the machine that scans, and never longer than a name can be (every line of some
// reports repeats them).
TEST(SystemInfoTest, AVolumesMachineIsNamedByItsOwnPreferences)
{
    const QString plist = u"Library/Preferences/SystemConfiguration/preferences.plist"_s;
    // Wraps the names in the nesting the reader expects: computer and host name under
    // System/System, the local host name under System/Network/HostNames. Either part may be empty,
    // which leaves its dictionary without keys.
    const auto preferences = [](const QString &names, const QString &hostNames) {
        return (u"<plist><dict><key>System</key><dict><key>System</key><dict>"_s + names +
                u"</dict><key>Network</key><dict><key>HostNames</key><dict>"_s + hostNames +
                u"</dict></dict></dict></dict></plist>"_s)
            .toUtf8();
    };
    // 1 << 20 is 1,048,576 characters. The expected value is its first kMaxMachineNameLength
    // characters, so a long name is cut and not dropped.
    const QString longName(1 << 20, u'x');
    struct Case {
        const char *label;
        QByteArray file; // empty: none
        bool outside;    // reached through a link out of the volume
        // Unset means the name must be missing from the result; an empty string would not compare
        // equal to it.
        std::optional<QString> computerName, hostName, localHostName;
    };
    const Case cases[] = {
        {"no preferences", {}, false, std::nullopt, std::nullopt, std::nullopt},
        {"all three names",
         preferences(u"<key>ComputerName</key><string>Empfang</string>"
                     "<key>HostName</key><string>empfang.example.org</string>"_s,
                     u"<key>LocalHostName</key><string>Empfang-2</string>"_s),
         false, u"Empfang"_s, u"empfang.example.org"_s, u"Empfang-2"_s},
        {"names of the wrong type",
         preferences(u"<key>ComputerName</key><integer>7</integer>"_s,
                     u"<key>LocalHostName</key><array/>"_s),
         false, std::nullopt, std::nullopt, std::nullopt},
        {"a name longer than any name",
         preferences(u"<key>ComputerName</key><string>"_s + longName + u"</string>"_s, {}), false,
         QString(kMaxMachineNameLength, u'x'), std::nullopt, std::nullopt},
        {"preferences outside the volume",
         preferences(u"<key>ComputerName</key><string>Fremd</string>"_s, {}), true, std::nullopt,
         std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        test::TempDir volume;
        test::TempDir outside;
        // The link needs its folder to exist, and the file it leads to is well formed, so only its
        // place can be the reason for ignoring it.
        if (!c.file.isEmpty() && c.outside) {
            volume.mkdir(u"Library/Preferences/SystemConfiguration"_s);
            ASSERT_TRUE(
                QFile::link(outside.write(u"preferences.plist"_s, c.file), volume.file(plist)));
        } else if (!c.file.isEmpty()) {
            volume.write(plist, c.file);
        }
        ScanLocations locations;
        locations.root = volume.path();
        const MachineIdentity machine = describedSystemInfo(locations).machine;
        EXPECT_EQ(machine.computerName, c.computerName);
        EXPECT_EQ(machine.hostName, c.hostName);
        EXPECT_EQ(machine.localHostName, c.localHostName);
        // The preferences carry names only. These identifiers must stay unset, even in the case
        // with all three names, or the scanning machine's own would be attached to a foreign
        // volume.
        EXPECT_FALSE(machine.hardwareUUID || machine.serialNumber || machine.machineId);
    }
}

TEST(SystemInfoTest, CurrentDescribesThisMachine)
{
    const SystemInfo info = currentSystemInfo();
    // Default locations have no root, and the whole structure must then equal the current
    // machine's, field by field as its comparison defines.
    EXPECT_EQ(describedSystemInfo(ScanLocations()), info);
    EXPECT_TRUE(info.processorKnown);
    EXPECT_FALSE(info.volumeName);
    const QString cpu = QSysInfo::currentCpuArchitecture();
    // Qt reports 64-bit ARM as "arm64" on each platform, also where the kernel says "aarch64", so
    // this holds on an ARM Linux too.
    EXPECT_EQ(info.isAppleSilicon, cpu == QLatin1String("arm64"));
    // Compared with the lookup itself, so the test passes on machines with and without Rosetta.
    EXPECT_EQ(info.rosettaInstalled, anyPathExists(rosettaPaths()));
#ifndef __APPLE__
    struct utsname names {};
    ASSERT_EQ(::uname(&names), 0);
    // Only the two ends are checked: the product name in front and the kernel release in brackets
    // behind.
    EXPECT_TRUE(info.osVersion.startsWith(QSysInfo::prettyProductName()));
    EXPECT_TRUE(info.osVersion.endsWith(QStringLiteral("(Kernel %1)").arg(names.release)))
        << info.osVersion.toStdString();
    // No Mac: it says what it is, in the kernel's words.
    ASSERT_TRUE(info.otherHost);
    EXPECT_EQ(info.otherHost->system, QString::fromLatin1(names.sysname));
    EXPECT_EQ(info.otherHost->processor, QString::fromLatin1(names.machine));
#else
    // The numbers depend on the machine that runs the test, so only the fixed words around them
    // are compared.
    EXPECT_TRUE(info.osVersion.startsWith(QStringLiteral("Version ")))
        << info.osVersion.toStdString();
    EXPECT_TRUE(info.osVersion.contains(QStringLiteral(" (Build ")))
        << info.osVersion.toStdString();
#endif
}

} // namespace
} // namespace archvane
