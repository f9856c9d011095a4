/*
 * Looks up paths below an opened folder and checks where they lead, what gets opened and that no
 * descriptor is left behind. The fixture builds one small tree of files, links and a FIFO; a table
 * then runs each path through find(), which follows links, and findLinkFree(), which refuses them.
 * The last test covers the purely textual path cleaning, which needs no tree.
 */
#include "platform/folder_handle.h"

#include "support/path_lookups.h"
#include "support/qt_printers.h"
#include "support/volume_builder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace archvane {
namespace {

using test::TempDir;
using test::VolumeBuilder;

// What a lookup hands over. "nothing" stands both for a path that isn't found and for one found
// without an open descriptor, such as the pipe.
enum class Opened { nothing, folder, file };

// volume/ real/file      rel -> real        chain -> rel     abs -> /real (the volume's own)
//         up -> ../../..  loop1 <-> loop2   dangling -> nowhere             pipe (a FIFO)
//         escape -> OUTSIDE (a file outside the volume, by its absolute path)
// Every test runs with both path lookups.
class FolderHandleTest : public test::PathLookupTest {
protected:
    void SetUp() override
    {
        PathLookupTest::SetUp();
        volume.file(u"volume/real/file"_qs, "f");
        volume.link(u"volume/rel"_qs, u"real"_qs);
        volume.link(u"volume/chain"_qs, u"rel"_qs);
        volume.link(u"volume/abs"_qs, u"/real"_qs);
        volume.link(u"volume/up"_qs, u"../../.."_qs);
        volume.link(u"volume/loop1"_qs, u"loop2"_qs);
        volume.link(u"volume/loop2"_qs, u"loop1"_qs);
        volume.link(u"volume/dangling"_qs, u"nowhere"_qs);
        volume.fifo(u"volume/pipe"_qs);
        volume.link(u"volume/escape"_qs, volume.file(u"outside"_qs, "host"));
    }

    // Must stay ahead of volume, which is built from it: members are initialised in the order of
    // declaration.
    TempDir dir;
    VolumeBuilder volume{dir};
};
ARCHVANE_FOR_BOTH_PATH_LOOKUPS(FolderHandleTest);

// The listing also holds entries such as "." and "..", so a single count means little; only the
// difference between two calls does.
int openDescriptors() { return static_cast<int>(QDir(u"/proc/self/fd"_qs).entryList().size()); }

TEST_P(FolderHandleTest, LooksUpBelowTheFolderAsIfItWereTheRoot)
{
    const auto root = fs::FolderHandle::open(QFile::encodeName(dir.file(u"volume"_qs)));
    ASSERT_TRUE(root);
    const struct {
        const char *path;
        std::optional<const char *> followed; // where find leads; none: nothing
        bool linkFree;                        // findLinkFree finds it too (same place)
        // For "../real/file" linkFree is false although no link is involved: the path climbs above
        // the folder, which find() stops at the top and findLinkFree() refuses.
        // "real/../real/file" stays inside and passes both.
        Opened opened;
    } cases[] = {
        {"real/file", "real/file", true, Opened::file},
        {"real/./file", "real/file", true, Opened::file},
        {"real//file", "real/file", true, Opened::file},
        {"real/../real/file", "real/file", true, Opened::file},
        {"real", "real", true, Opened::folder},
        {"", "", true, Opened::folder},
        {"rel/file", "real/file", false, Opened::file},
        {"chain/file", "real/file", false, Opened::file},
        {"abs/file", "real/file", false, Opened::file},
        {"up/real/file", "real/file", false, Opened::file}, // ".." stops at the folder
        {"../real/file", "real/file", false, Opened::file},
        {"escape", std::nullopt, false, Opened::nothing}, // the host's file is not the volume's
        {"loop1/file", std::nullopt, false, Opened::nothing},
        {"dangling", std::nullopt, false, Opened::nothing},
        {"missing", std::nullopt, false, Opened::nothing},
        {"real/file/more", std::nullopt, false, Opened::nothing},
        {"pipe", "pipe", true, Opened::nothing}, // found, never opened
    };
    // Taken after root is opened, so root's own descriptor is part of both counts.
    const int openBefore = openDescriptors();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        for (const bool linkFree : {false, true}) {
            SCOPED_TRACE(linkFree ? "link-free" : "links followed");
            auto found = linkFree ? root->findLinkFree(c.path) : root->find(c.path);
            // "rel/file" is expected from find() but not from findLinkFree(); "missing" has no
            // followed path and is expected from neither.
            const bool expected = c.followed && (!linkFree || c.linkFree);
            ASSERT_EQ(found.has_value(), expected);
            if (!found)
                continue;
            EXPECT_EQ(found->path, QByteArray(*c.followed));
            // The descriptor is tested first, since the pipe is found with a path but has none
            // open, and would otherwise be classed as a file.
            const Opened opened = !found->fd.isOpen() ? Opened::nothing
                                  : found->isFolder() ? Opened::folder
                                                      : Opened::file;
            EXPECT_EQ(opened, c.opened);
            if (c.opened == Opened::file) {
                // Asking for 10 bytes of a one-byte file returns just "f". The file outside the
                // volume holds "host", so the content also tells the two apart.
                EXPECT_EQ(found->adoptFile()->readAt(0, 10), QByteArray("f"));
            }
        }
    }
    EXPECT_EQ(openDescriptors(), openBefore) << "every descriptor of a lookup is closed";
}

// A folder reached through a link (macOS's /tmp is one) is still looked below in one step.
TEST_P(FolderHandleTest, TheFolderItselfMayLieBehindALink)
{
    volume.link(u"alias"_qs, dir.file(u"volume"_qs));
    const auto root = fs::FolderHandle::open(QFile::encodeName(dir.file(u"alias"_qs)));
    ASSERT_TRUE(root);
    // Succeeds although alias is a link: only the path below the opened folder has to be free of
    // links.
    const auto found = root->findLinkFree("real/file");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path, QByteArray("real/file"));
}

TEST(CleanRelativePathTest, DropsDotsAndNeverClimbsAbove)
{
    EXPECT_EQ(fs::cleanRelativePath("a/./b//c/"), QByteArray("a/b/c"));
    EXPECT_EQ(fs::cleanRelativePath("a/../b"), QByteArray("b"));
    // An empty path is a valid result and names the folder itself, as the "" row above shows.
    EXPECT_EQ(fs::cleanRelativePath("a/.."), QByteArray());
    EXPECT_EQ(fs::cleanRelativePath("/a"), QByteArray("a"));
    // The first ".." cancels "a" and the second has nothing left to cancel, so there is no value
    // at all, unlike the empty path from "a/..".
    EXPECT_FALSE(fs::cleanRelativePath("a/../.."));
}

} // namespace
} // namespace archvane
