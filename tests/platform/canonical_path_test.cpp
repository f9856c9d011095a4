/*
 * Checks path resolution and whole-file reads on a small tree built in a temporary folder. Paths
 * are resolved either as the kernel sees them or with a given folder taken as the root, and reads
 * must refuse whatever is not a regular file.
 */
#include "platform/file_system.h"
#include "support/qt_printers.h"
#include "support/volume_builder.h"

#include <gtest/gtest.h>

namespace archvane {
namespace {

constexpr qint64 kLimit = 1024;

TEST(CanonicalPathTest, KernelResolutionOfExistingPaths)
{
    test::TempDir dir;
    test::VolumeBuilder volume(dir);
    const QString file = volume.file("real/tool");
    volume.link("link", "real");
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so
    // code that waits would hang the test.
    volume.fifo("pipe");
    EXPECT_EQ(fs::canonicalPath(file), file);
    EXPECT_EQ(fs::canonicalPath(dir.file("link/tool")), file);
    EXPECT_EQ(fs::canonicalPath(dir.file("real/../real/tool")), file);
    EXPECT_EQ(fs::canonicalPath(dir.file("pipe")), dir.file("pipe")); // opened without waiting
    EXPECT_FALSE(fs::canonicalPath(dir.file("missing")).has_value());
}

TEST(CanonicalPathTest, LinkFreePathsShortcutButLinksStillResolveInsideTheRoot)
{
    test::TempDir dir;
    test::VolumeBuilder volume(dir);
    const QString tool = volume.file("usr/local/bin/tool");
    volume.link("usr/local/bin/alias", "/usr/local/bin/tool"); // absolute: the volume's own
    EXPECT_EQ(fs::resolveSymlinks(tool, dir.path()), tool);
    // The link's target starts at /, but is looked up below dir.path(), not in the running
    // system's own /usr/local/bin.
    EXPECT_EQ(fs::resolveSymlinks(dir.file("usr/local/bin/alias"), dir.path()), tool);
    EXPECT_EQ(fs::resolveSymlinks(dir.file("usr/local/bin/./tool"), dir.path()), tool);
}

TEST(ReadAllTest, ReadsRegularFilesOnlyAndNeverWaits)
{
    test::TempDir dir;
    test::VolumeBuilder volume(dir);
    EXPECT_EQ(fs::readAll(volume.file("data", "bytes"), kLimit), QByteArray("bytes"));
    // An empty file yields an empty array, which differs from the empty optional returned for
    // something that cannot be read.
    EXPECT_EQ(fs::readAll(volume.file("empty", ""), kLimit), QByteArray());
    EXPECT_EQ(fs::readAll(volume.link("link", "data"), kLimit), QByteArray("bytes"));
    EXPECT_FALSE(fs::readAll(volume.fifo("pipe"), kLimit).has_value()); // nobody writes to it
    EXPECT_FALSE(fs::readAll(volume.folder("folder"), kLimit).has_value());
    EXPECT_FALSE(fs::readAll(dir.file("missing"), kLimit).has_value());
}

} // namespace
} // namespace archvane
