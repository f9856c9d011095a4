/*
 * Checks what the scan says about the Mac it looks at: the running machine through
 * SystemInfo::current(), or a volume below a scan root through SystemInfo::describing(). The first
 * tests pin the helpers both answers rest on: the Rosetta paths, the search for a present path and
 * the check of the machine name. The volume test then builds a temporary folder for each case and
 * compares what describing() reads from it. The last test ties the two entry points together, as
 * describing() with default locations must equal current().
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
    // Order counts in this comparison. The volume test spells the first two paths again without
    // their leading slash, so a change here has to be made there too.
    EXPECT_EQ(rosettaPaths(), (QStringList{"/Library/Apple/usr/libexec/oah/libRosettaRuntime",
                                           "/Library/Apple/usr/share/rosetta",
                                           "/Library/Apple/usr/libexec/oah/RosettaLinux"}));
}

TEST(SystemInfoTest, AnyOnePresentPathIsEnough)
{
    test::TempDir dir;
    const QStringList paths{dir.file("libRosettaRuntime"), dir.file("rosetta"),
                            dir.file("RosettaLinux")};
    // dir.file() only names a path, so nothing in the list exists yet.
    EXPECT_FALSE(anyPathExists(paths));
    dir.mkdir("rosetta"); // a folder counts as well as a file
    EXPECT_TRUE(anyPathExists(paths));
    // An empty list holds no present path and gives false, not a vacuous true.
    EXPECT_FALSE(anyPathExists({}));
}

TEST(SystemInfoTest, OnlyArmMachinesAreAppleSilicon)
{
    for (const char *machine : {"arm64", "aarch64"})
        EXPECT_TRUE(isAppleSiliconMachine(QLatin1String(machine))) << machine;
    // The name has to match as a whole: "armv7l" and "arm64e-ish" begin like the accepted names,
    // so a prefix test would let them through.
    for (const char *machine : {"x86_64", "i686", "armv7l", "arm64e-ish", ""})
        EXPECT_FALSE(isAppleSiliconMachine(QLatin1String(machine))) << machine;
}

// A volume below a scan root speaks for its Mac through its own files, each looked up below
// the root: links that lead out of the volume count for nothing.
TEST(SystemInfoTest, AVolumeIsDescribedByItsOwnFiles)
{
    const QByteArray version =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>ProductName</key><string>macOS</string>"
        "<key>ProductVersion</key><string>14.5</string>"
        "<key>ProductBuildVersion</key><string>23F79</string></dict></plist>\n";
    const QString plist = QStringLiteral("System/Library/CoreServices/SystemVersion.plist");
    const QString rosetta = QStringLiteral("Library/Apple/usr/share/rosetta");
    // make fills the two folders before the scan root is described; the last two fields are the
    // expected result. An empty osVersion means that no version could be read.
    struct Case {
        const char *label;
        std::function<void(test::TempDir &volume, test::TempDir &outside)> make;
        bool rosettaInstalled;
        const char *osVersion;
    };
    // QFile::link() does not create missing folders, so the parent of the link is made first. The
    // target is stored as given, which lets the cases use absolute and relative links.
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
             // Without a build number the bracketed part is left out, not shown empty.
             volume.write(plist,
                          "<plist><dict><key>ProductVersion</key><string>15.0</string></dict>"
                          "</plist>");
         },
         false, "Version 15.0"},
        {"a damaged file, a version of the wrong type",
         [&](test::TempDir &volume, test::TempDir &) {
             // An integer is not taken for a version text, so osVersion stays empty. Rosetta is
             // judged on its own, and one plain file at another of its paths is enough.
             volume.write(plist,
                          "<plist><dict><key>ProductVersion</key><integer>14</integer></dict>"
                          "</plist>");
             volume.write(u"Library/Apple/usr/libexec/oah/libRosettaRuntime"_s, "x");
         },
         true, ""},
        {"links inside the volume",
         [&](test::TempDir &volume, test::TempDir &) {
             volume.write(u"private/SystemVersion.plist"_s, version);
             // The absolute target counts from the volume's root, so it means the file written
             // just above and not one on the running machine.
             link(u"/private/SystemVersion.plist"_s, volume.file(plist));
             volume.mkdir(u"private/rosetta"_s);
             // The link lies in Library/Apple/usr/share, four folders deep, so four steps up reach
             // the volume's root.
             link(u"../../../../private/rosetta"_s, volume.file(rosetta));
         },
         true, "Version 14.5 (Build 23F79)"},
        {"links out of the volume",
         [&](test::TempDir &volume, test::TempDir &outside) {
             // The outside file is a valid version file that would give 14.5 if the link were
             // followed, so the empty result shows that it was not.
             link(outside.write(u"SystemVersion.plist"_s, version), volume.file(plist));
             link(outside.mkdir(u"rosetta"_s), volume.file(rosetta));
         },
         false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Fresh folders for each case keep files of an earlier one from counting.
        test::TempDir volume;
        test::TempDir outside;
        c.make(volume, outside);
        ScanLocations locations;
        locations.root = volume.path();
        const SystemInfo info = SystemInfo::describing(locations);
        EXPECT_EQ(info.rosettaInstalled, c.rosettaInstalled);
        EXPECT_EQ(info.osVersion, QString::fromUtf8(c.osVersion));
        EXPECT_FALSE(info.processorKnown);
        EXPECT_FALSE(info.otherHost);
        EXPECT_EQ(info.volumeName, QFileInfo(volume.path()).fileName());
    }
}

TEST(SystemInfoTest, CurrentDescribesThisMachine)
{
    const SystemInfo info = SystemInfo::current();
    EXPECT_EQ(SystemInfo::describing(ScanLocations()), info);
    EXPECT_TRUE(info.processorKnown);
    // The name is optional and set only when a volume is described.
    EXPECT_FALSE(info.volumeName);
    // Qt says "arm64" for 64-bit ARM even where the kernel says "aarch64", so one name is enough
    // here.
    const QString cpu = QSysInfo::currentCpuArchitecture();
    EXPECT_EQ(info.isAppleSilicon, cpu == QLatin1String("arm64"));
    EXPECT_EQ(info.rosettaInstalled, anyPathExists(rosettaPaths()));
#ifndef __APPLE__
    struct utsname names {};
    ASSERT_EQ(::uname(&names), 0);
    EXPECT_TRUE(info.osVersion.startsWith(QSysInfo::prettyProductName()));
    // A kernel release of 6.1.0 must end the text with "(Kernel 6.1.0)".
    EXPECT_TRUE(info.osVersion.endsWith(QStringLiteral("(Kernel %1)").arg(names.release)))
        << info.osVersion.toStdString();
    // No Mac: it says what it is, in the kernel's words.
    ASSERT_TRUE(info.otherHost);
    EXPECT_EQ(info.otherHost->system, QString::fromLatin1(names.sysname));
    EXPECT_EQ(info.otherHost->processor, QString::fromLatin1(names.machine));
#else
    // Only the fixed words are compared, since the numbers depend on the machine running the test.
    EXPECT_TRUE(info.osVersion.startsWith(QStringLiteral("Version ")))
        << info.osVersion.toStdString();
    EXPECT_TRUE(info.osVersion.contains(QStringLiteral(" (Build ")))
        << info.osVersion.toStdString();
#endif
}

} // namespace
} // namespace archvane
