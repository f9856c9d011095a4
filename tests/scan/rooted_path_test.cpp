#include "scan/rooted_path.h"

#include "support/fixture_signing.h"
#include "support/path_lookups.h"
#include "support/qt_printers.h"
#include "support/volume_builder.h"

#include <gtest/gtest.h>

namespace archvane {
namespace {

using test::TempDir;
using test::VolumeBuilder;

// Every test runs with both path lookups.
using ScanVolumeTest = test::PathLookupTest;
ARCHVANE_FOR_BOTH_PATH_LOOKUPS(ScanVolumeTest);

// Where openFile leads and whether it opened a file there, on a volume and on "/".
TEST_P(ScanVolumeTest, OpensWhatThePathLeadsToBelowTheRoot)
{
    TempDir dir;
    VolumeBuilder volume(dir);
    const ScanLocations rooted{dir.path(), std::nullopt};
    const QString tool = volume.machO(u"usr/local/bin/tool"_qs, u"arm64"_qs);
    volume.link(u"usr/local/bin/relative"_qs, u"tool"_qs);
    volume.link(u"usr/local/bin/absolute"_qs, u"/usr/local/bin/tool"_qs); // the volume's own
    volume.link(u"opt"_qs, u"usr/local"_qs);                              // a link on the way
    volume.link(u"usr/local/bin/outside"_qs, test::fixturePath(u"arm64"_qs));
    volume.link(u"usr/local/bin/climb"_qs, u"../../../../../../../../usr/local/bin/tool"_qs);
    volume.link(u"usr/local/bin/dangling"_qs, u"nowhere"_qs);
    const QString folder = volume.folder(u"usr/local/bin/folder"_qs);
    const QString fifo = volume.fifo(u"usr/local/bin/fifo"_qs);
    // The root itself behind a link, as macOS's /tmp is.
    TempDir aliasDir;
    const QString alias = VolumeBuilder(aliasDir).link(u"volume"_qs, dir.path());
    const ScanLocations behindLink{alias, std::nullopt};

    const struct {
        QString path;
        ScanLocations locations;
        std::optional<QString> resolved; // none: nothing returned
        bool opened;
    } cases[] = {
        {tool, rooted, tool, true},
        {dir.file(u"usr/local/bin/./tool"_qs), rooted, tool, true},
        {dir.file(u"usr/local/bin/relative"_qs), rooted, tool, true},
        {dir.file(u"usr/local/bin/absolute"_qs), rooted, tool, true},
        {dir.file(u"opt/bin/tool"_qs), rooted, tool, true},
        // ".." in a link stops at the root, like "/.." does.
        {dir.file(u"usr/local/bin/climb"_qs), rooted, tool, true},
        // An absolute target means a file of the volume, which is not there.
        {dir.file(u"usr/local/bin/outside"_qs), rooted, std::nullopt, false},
        // On this machine's own root the same link is followed.
        {dir.file(u"usr/local/bin/outside"_qs), {}, test::fixturePath(u"arm64"_qs), true},
        {dir.file(u"usr/local/bin/dangling"_qs), rooted, std::nullopt, false},
        {dir.file(u"usr/local/bin/missing"_qs), rooted, std::nullopt, false},
        // Above the root is the root, as "/.." is "/".
        {dir.file(u"usr/local/bin/../../../.."_qs), rooted, dir.path(), false},
        {alias + u"/usr/local/bin/relative"_qs, behindLink, alias + u"/usr/local/bin/tool"_qs,
         true},
        {tool, behindLink, std::nullopt, false}, // not below the root as given
        // Found, but nothing to read.
        {folder, rooted, folder, false},
        {fifo, rooted, fifo, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto found = ScanVolume(c.locations).openFile(nativePath(c.path));
        ASSERT_EQ(found.has_value(), c.resolved.has_value());
        if (!found)
            continue;
        EXPECT_EQ(displayPath(found->path), *c.resolved);
        EXPECT_EQ(found->file.has_value(), c.opened);
    }
    // What is opened is the file the path leads to.
    EXPECT_EQ(readSigningInfo(
                  *ScanVolume(rooted).openFile(nativePath(dir.file(u"opt/bin/relative"_qs)))->file)
                  .identifier,
              u"arm64"_qs);
}

TEST_P(ScanVolumeTest, AsksWithTheLinkFreePathBeforeReading)
{
    TempDir dir;
    VolumeBuilder volume(dir);
    const ScanVolume rooted({dir.path(), std::nullopt});
    const QByteArray tool = nativePath(volume.machO(u"bin/tool"_qs, u"x86_64"_qs));
    const QByteArray link = nativePath(volume.link(u"bin/alias"_qs, u"/bin/tool"_qs));
    QByteArrayList asked;
    const auto notTheTool = [&](const QByteArray &path) {
        asked.append(path);
        return path != tool;
    };
    EXPECT_FALSE(rooted.openFile(tool, notTheTool).has_value());
    EXPECT_FALSE(rooted.openFile(link, notTheTool).has_value());
    EXPECT_EQ(asked, (QByteArrayList{tool, tool}));
    EXPECT_EQ(rooted.openFile(link, [](const QByteArray &) { return true; })->path, tool);
}

} // namespace
} // namespace archvane
