#include "scan/split_volume.h"

#include "scan/system_info.h"
#include "support/qt_printers.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace archvane {
namespace {

using namespace Qt::StringLiterals;

constexpr const char *kVersion =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
    "<key>ProductVersion</key><string>14.5</string>"
    "<key>ProductBuildVersion</key><string>23F79</string></dict></plist>\n";

// A System volume of a split disk, as macOS lays it out.
void makeSystemHalf(test::TempDir &dir, const QString &name)
{
    dir.write(name + u"/System/Library/CoreServices/SystemVersion.plist"_s, kVersion);
    dir.write(name + u"/usr/share/firmlinks"_s, "/Users\tUsers\n/Applications\tApplications\n");
}

ScanLocations rootAt(const QString &root)
{
    ScanLocations locations;
    locations.root = root;
    return locations;
}

TEST(SplitVolumeTest, EitherHalfIsJoinedByTheOtherMountedBesideIt)
{
    struct Case {
        const char *label;
        bool system; // "Mac" is a System volume
        bool data;   // "Mac - Data" is a Data volume
        const char *root;
        const char *joinedRoot;
        const char *dataRoot; // "" for none
        VolumeHalves halves;
    };
    const Case cases[] = {
        {"the System volume given", true, true, "Mac", "Mac", "Mac - Data", VolumeHalves::both},
        {"the Data volume given", true, true, "Mac - Data", "Mac", "Mac - Data",
         VolumeHalves::both},
        {"the System volume alone", true, false, "Mac", "Mac", "", VolumeHalves::systemOnly},
        {"the Data volume alone", false, true, "Mac - Data", "Mac - Data", "",
         VolumeHalves::dataOnly},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        test::TempDir dir;
        if (c.system)
            makeSystemHalf(dir, u"Mac"_s);
        if (c.data)
            dir.mkdir(u"Mac - Data/Users/anna"_s);
        const ScanLocations joined = withOtherHalf(rootAt(dir.file(QString::fromUtf8(c.root))));
        EXPECT_EQ(joined.root, dir.file(QString::fromUtf8(c.joinedRoot)));
        EXPECT_EQ(joined.dataRoot, *c.dataRoot
                                       ? std::optional(dir.file(QString::fromUtf8(c.dataRoot)))
                                       : std::nullopt);
        EXPECT_EQ(volumeHalvesOf(joined), c.halves);
    }
}

// A link to either half (a shortcut to a mounted volume) finds the other half beside the
// volume it leads to.
TEST(SplitVolumeTest, ALinkToAHalfFindsTheOtherBesideWhereItLeads)
{
    test::TempDir dir;
    makeSystemHalf(dir, u"volumes/Mac"_s);
    dir.mkdir(u"volumes/Mac - Data/Users/anna"_s);
    for (const char *half : {"Mac", "Mac - Data"}) {
        SCOPED_TRACE(half);
        const QString link = dir.file(u"shortcut"_s);
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(dir.file(u"volumes/"_s + QString::fromUtf8(half)), link));
        const ScanLocations joined = withOtherHalf(rootAt(link));
        EXPECT_EQ(joined.dataRoot, dir.file(u"volumes/Mac - Data"_s));
        EXPECT_EQ(volumeHalvesOf(joined), VolumeHalves::both);
    }
    // Alone, the half a link leads to is still told.
    ASSERT_TRUE(QDir(dir.file(u"volumes"_s)).rename(u"Mac"_s, u"Other"_s));
    EXPECT_EQ(volumeHalvesOf(withOtherHalf(rootAt(dir.file(u"shortcut"_s)))),
              VolumeHalves::dataOnly);
}

TEST(SplitVolumeTest, AWholeVolumeOrAFolderBesideItIsNoHalf)
{
    test::TempDir dir;
    // A volume of one disk has a system but no firmlinks: a folder named like its Data
    // volume beside it is not read with it.
    dir.write(u"Old Mac/System/Library/CoreServices/SystemVersion.plist"_s, kVersion);
    dir.mkdir(u"Old Mac/Users"_s);
    dir.mkdir(u"Old Mac - Data/Users"_s);
    const ScanLocations whole = rootAt(dir.file(u"Old Mac"_s));
    EXPECT_EQ(withOtherHalf(whole), whole);
    EXPECT_EQ(volumeHalvesOf(whole), VolumeHalves::whole);
    // A System volume whose " - Data" neighbour holds nothing of a Mac stays alone.
    makeSystemHalf(dir, u"Mac"_s);
    dir.mkdir(u"Mac - Data/tmp"_s);
    EXPECT_EQ(withOtherHalf(rootAt(dir.file(u"Mac"_s))).dataRoot, std::nullopt);
    EXPECT_EQ(withOtherHalf(ScanLocations()), ScanLocations());
}

TEST(SplitVolumeTest, AMacVolumeHoldsItsSystemOrOneOfItsMainFolders)
{
    test::TempDir dir;
    EXPECT_FALSE(isMacVolume(rootAt(dir.path())));
    dir.mkdir(u"usr/local/bin"_s);
    dir.mkdir(u"Documents"_s);
    EXPECT_FALSE(isMacVolume(rootAt(dir.path())));
    for (const char *entry : {"Applications", "Library", "Users"}) {
        test::TempDir volume;
        volume.mkdir(QString::fromUtf8(entry));
        EXPECT_TRUE(isMacVolume(rootAt(volume.path()))) << entry;
    }
    test::TempDir system;
    system.write(u"System/Library/CoreServices/SystemVersion.plist"_s, kVersion);
    EXPECT_TRUE(isMacVolume(rootAt(system.path())));
}

TEST(SplitVolumeTest, TheSystemFactsComeFromTheSystemVolumeRosettaFromEither)
{
    test::TempDir dir;
    makeSystemHalf(dir, u"Mac"_s);
    dir.mkdir(u"Mac - Data/Library/Apple/usr/share/rosetta"_s);
    // The computer's names live on the Data volume only.
    dir.write(u"Mac - Data/Library/Preferences/SystemConfiguration/preferences.plist"_s,
              "<plist version=\"1.0\"><dict><key>System</key><dict><key>System</key><dict>"
              "<key>ComputerName</key><string>Empfang</string></dict></dict></dict></plist>");
    const SystemInfo info = describedSystemInfo(withOtherHalf(rootAt(dir.file(u"Mac"_s))));
    EXPECT_EQ(info.machine.name(), u"Empfang"_s);
    EXPECT_EQ(info.osVersion, u"Version 14.5 (Build 23F79)"_s);
    EXPECT_TRUE(info.rosettaInstalled);
    EXPECT_EQ(info.volumeName, u"Mac"_s);
    EXPECT_EQ(info.dataVolumeName, u"Mac - Data"_s);
    EXPECT_EQ(info.volumeHalves, VolumeHalves::both);
}

} // namespace
} // namespace archvane
