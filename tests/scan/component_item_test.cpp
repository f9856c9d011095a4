/*
 * Checks how one path on disk becomes a component item or is turned down. Fixture executables are
 * copied into a temporary folder, some are reached through links, and makeComponentItem is asked
 * about the path. The cases separate what comes from the path as given (name and path) from what
 * comes from the file behind it (status, size, signature). They also fix which files give no item
 * at all. The last test lays out a small volume, because there the update source depends on the
 * scan root too.
 */
#include "scan/component_item.h"

#include "platform/file_system.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

namespace archvane {
namespace {

using test::TempDir;

// The fixture has to be readable, since its content is dereferenced straight away. The copy takes
// its place and name from relative, so one executable can play several tools.
QString copyFixture(const TempDir &dir, const QString &relative, const QString &fixture)
{
    return dir.write(relative, *test::readFile(test::fixturePath(fixture)));
}

// Returns void because ASSERT_EQ requires it; a failure ends this helper and not the calling test.
// The target is stored as text and need not exist, which the dangling link below relies on.
void link(const QString &target, const QString &path)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()),
              0);
}

TEST(ComponentItemTest, ToolThroughALinkKeepsTheLinksNameAndPath)
{
    TempDir dir;
    const QString real = copyFixture(dir, u"Cellar/tool-1.0/bin/tool"_qs, u"x86_64"_qs);
    const QString linkPath = dir.file(u"bin-tool"_qs);
    link(real, linkPath);
    const auto item = makeComponentItem(linkPath, ItemKind::commandLineTool, std::nullopt);
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->name, u"bin-tool"_qs);
    EXPECT_EQ(item->path, linkPath);
    EXPECT_EQ(item->kind, ItemKind::commandLineTool);
    EXPECT_EQ(item->status, CompatibilityStatus::needsRosetta);
    EXPECT_EQ(item->sizeOnDisk, QFileInfo(real).size()); // of the target, not the link
    EXPECT_TRUE(item->lastModified.has_value());
    EXPECT_EQ(item->updateSource, UpdateSource::unsigned_); // the linker left it unsigned
    // A bare unsigned executable has no certificate and no property list that could fill these
    // fields.
    EXPECT_FALSE(item->vendor || item->teamIdentifier || item->bundleIdentifier || item->version ||
                 item->sparkleFeedURL);
    EXPECT_TRUE(item->rosettaHelpers.isEmpty());
}

// What a file's header says its code is for: object files and debug symbols never run, so
// they are no components; an Intel kernel extension cannot load at all.
TEST(ComponentItemTest, OnlyCodeThatRunsIsAComponent)
{
    TempDir dir;
    const struct {
        const char *fixture;
        std::optional<CompatibilityStatus> status; // nothing: no component
        // Kernel code is judged more strictly: x86_64.bundle merely needs Rosetta, while
        // x86_64.kext is incompatible. With an arm64 slice beside the Intel one the extension is
        // native again.
        bool kernelCode;
    } cases[] = {
        {"x86_64.o", std::nullopt, false},
        {"i386.o", std::nullopt, false},
        {"x86_64.dsym", std::nullopt, false},
        {"x86_64", CompatibilityStatus::needsRosetta, false},
        {"x86_64.bundle", CompatibilityStatus::needsRosetta, false},
        {"x86_64.dylib", CompatibilityStatus::needsRosetta, false},
        {"i386", CompatibilityStatus::incompatible, false},
        {"x86_64.kext", CompatibilityStatus::incompatible, true},
        {"universal-x86_64-arm64-kext", CompatibilityStatus::native, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fixture);
        const QString path = copyFixture(dir, QLatin1String(c.fixture), QLatin1String(c.fixture));
        const auto item = makeComponentItem(path, ItemKind::commandLineTool, std::nullopt);
        // Presence has to agree before either side is dereferenced, so a mismatch ends the test
        // here. Rows that expect no component are done after this line.
        ASSERT_EQ(item.has_value(), c.status.has_value());
        if (!item)
            continue;
        EXPECT_EQ(item->status, *c.status);
        EXPECT_EQ(item->architecture.kernelCode, c.kernelCode);
    }
}

// A label given by the caller replaces the file name, so agentd is listed as "com.example.agent".
// Without a label the name comes from the path, as in the link test above.
TEST(ComponentItemTest, LabelSigningAndNonMachOFiles)
{
    TempDir dir;
    const QString agent = copyFixture(dir, u"libexec/agentd"_qs, u"arm64"_qs);
    const auto item = makeComponentItem(agent, ItemKind::launchService, u"com.example.agent"_qs);
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->name, u"com.example.agent"_qs);
    EXPECT_EQ(item->status, CompatibilityStatus::native);
    EXPECT_EQ(item->updateSource, UpdateSource::developerID); // ad-hoc signed counts as signed

    // A universal file of two incompatible slices is still an item.
    const QString old = copyFixture(dir, u"old"_qs, u"universal-i386-armv7"_qs);
    EXPECT_EQ(makeComponentItem(old, ItemKind::commandLineTool, std::nullopt)->status,
              CompatibilityStatus::incompatible);

    const QString dangling = dir.file(u"dangling"_qs);
    link(dir.file(u"nowhere"_qs), dangling);
    // Four different failures with one result: a script is no Mach-O file, "fake" has the start of
    // a universal file but lists no slices, and the last two paths lead to no file. None of them
    // may crash or give a half-filled item.
    for (const QString &path : {dir.write(u"script.sh"_qs, "#!/bin/sh\necho hi\n"),
                                dir.write(u"fake"_qs, QByteArray::fromHex("cafebabe00000000")),
                                dir.file(u"missing"_qs), dangling})
        EXPECT_FALSE(makeComponentItem(path, ItemKind::commandLineTool, std::nullopt).has_value())
            << path.toStdString();
}

// A tool of the native Homebrew is updated by Homebrew, reached through its link in
// /opt/homebrew/bin or by its own path; the same file elsewhere is not.
TEST(ComponentItemTest, ToolInTheNativeHomebrewCellarIsUpdatedByHomebrew)
{
    TempDir dir;
    // The temporary folder is the root of the scanned system, so its opt/homebrew counts as
    // /opt/homebrew.
    const ScanLocations volume{dir.path(), dir.file(u"Users/anna"_qs)};
    copyFixture(dir, u"opt/homebrew/Cellar/jq/1.7.1/bin/jq"_qs, u"arm64"_qs);
    ASSERT_TRUE(QDir().mkpath(dir.file(u"opt/homebrew/bin"_qs)));
    // The target is relative to the link's own folder: one step up from opt/homebrew/bin, then
    // into Cellar. That holds wherever the temporary folder lies.
    link(u"../Cellar/jq/1.7.1/bin/jq"_qs, dir.file(u"opt/homebrew/bin/jq"_qs));
    // The same fixture in another place, so location alone makes the difference. Its ad-hoc
    // signature then decides, which gives developerID.
    const QString copy = copyFixture(dir, u"usr/local/bin/jq"_qs, u"arm64"_qs);
    const struct {
        QString path;
        ScanLocations locations;
        UpdateSource source;
    } cases[] = {
        {dir.file(u"opt/homebrew/bin/jq"_qs), volume, UpdateSource::homebrew},
        {dir.file(u"opt/homebrew/Cellar/jq/1.7.1/bin/jq"_qs), volume, UpdateSource::homebrew},
        {copy, volume, UpdateSource::developerID},
        // Below another root the folder is no Homebrew of the scanned system.
        {dir.file(u"opt/homebrew/bin/jq"_qs), ScanLocations{}, UpdateSource::developerID},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto item =
            makeComponentItem(c.path, ItemKind::commandLineTool, std::nullopt, c.locations);
        ASSERT_TRUE(item.has_value());
        EXPECT_EQ(item->updateSource, c.source);
    }
}

} // namespace
} // namespace archvane
