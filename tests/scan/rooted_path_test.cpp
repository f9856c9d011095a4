#include "scan/rooted_path.h"

#include "support/fixture_signing.h"
#include "support/qt_printers.h"
#include "support/volume_builder.h"

#include <gtest/gtest.h>

namespace archvane {
namespace {

using test::TempDir;
using test::VolumeBuilder;

// Where openBelowRoot leads and whether it opened a file there, on a volume and on "/".
TEST(OpenBelowRootTest, OpensWhatThePathLeadsToBelowTheRoot)
{
    TempDir dir;
    VolumeBuilder volume(dir);
    const ScanLocations rooted{dir.path(), std::nullopt};
    const QString tool = volume.machO(u"usr/local/bin/tool"_qs, u"arm64"_qs);
    volume.link(u"usr/local/bin/relative"_qs, u"tool"_qs);
    volume.link(u"usr/local/bin/absolute"_qs, u"/usr/local/bin/tool"_qs); // the volume's own
    volume.link(u"opt"_qs, u"usr/local"_qs);                              // a link on the way
    volume.link(u"usr/local/bin/outside"_qs, test::fixturePath(u"arm64"_qs));
    volume.link(u"usr/local/bin/dangling"_qs, u"nowhere"_qs);
    const QString folder = volume.folder(u"usr/local/bin/folder"_qs);
    const QString fifo = volume.fifo(u"usr/local/bin/fifo"_qs);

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
        // An absolute target means a file of the volume, which is not there.
        {dir.file(u"usr/local/bin/outside"_qs), rooted, std::nullopt, false},
        // On this machine's own root the same link is followed.
        {dir.file(u"usr/local/bin/outside"_qs), {}, test::fixturePath(u"arm64"_qs), true},
        {dir.file(u"usr/local/bin/dangling"_qs), rooted, std::nullopt, false},
        {dir.file(u"usr/local/bin/missing"_qs), rooted, std::nullopt, false},
        {dir.file(u"usr/local/bin/../../../.."_qs), rooted, std::nullopt, false},
        // Found, but nothing to read.
        {folder, rooted, folder, false},
        {fifo, rooted, fifo, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto found = openBelowRoot(c.path, c.locations);
        ASSERT_EQ(found.has_value(), c.resolved.has_value());
        if (!found)
            continue;
        EXPECT_EQ(found->path, *c.resolved);
        EXPECT_EQ(found->file.has_value(), c.opened);
    }
    // What is opened is the file the path leads to.
    EXPECT_EQ(
        readSigningInfo(*openBelowRoot(dir.file(u"opt/bin/relative"_qs), rooted)->file).identifier,
        u"arm64"_qs);
}

TEST(OpenBelowRootTest, AsksBeforeEachOpen)
{
    TempDir dir;
    VolumeBuilder volume(dir);
    const ScanLocations rooted{dir.path(), std::nullopt};
    const QString tool = volume.machO(u"bin/tool"_qs, u"x86_64"_qs);
    const QString link = volume.link(u"bin/alias"_qs, u"/bin/tool"_qs);

    // Each path about to be opened is asked for first: a link's own path (it is opened in
    // the one lookup that would confirm it link-free), then where it leads.
    QStringList asked;
    const auto notTheTool = [&](const QString &path) {
        asked.append(path);
        return path != tool;
    };
    EXPECT_FALSE(openBelowRoot(tool, rooted, notTheTool).has_value());
    EXPECT_EQ(asked, QStringList{tool});
    asked.clear();
    EXPECT_FALSE(openBelowRoot(link, rooted, notTheTool).has_value());
    EXPECT_EQ(asked, (QStringList{link, tool}));
    asked.clear();
    const auto notTheLink = [&](const QString &path) {
        asked.append(path);
        return path != link;
    };
    EXPECT_FALSE(openBelowRoot(link, rooted, notTheLink).has_value());
    EXPECT_EQ(asked, QStringList{link});
    EXPECT_EQ(openBelowRoot(link, rooted, [](const QString &) { return true; })->path, tool);
}

} // namespace
} // namespace archvane
