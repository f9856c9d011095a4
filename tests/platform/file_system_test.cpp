#include "platform/file_system.h"

#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace archvane {
namespace {

using test::TempDir;

constexpr qint64 kLimit = 1024;

void makeLink(const QString &target, const QString &link)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()),
              0)
        << link.toStdString();
}

// Paths relative to the folder, so expectations read like the tree.
QStringList relative(const TempDir &dir, const QStringList &paths)
{
    QStringList names;
    for (const QString &path : paths)
        names.append(QDir(dir.path()).relativeFilePath(path));
    names.sort();
    return names;
}

// a/            b/ -> link to a (not followed)
//   one           (nothing else)
//   deep/
//     two
//     deeper/
//       three
//   .hidden/
//     secret
// skip/
//   inside
// .dotfile
// file.txt
class WalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir.write(QStringLiteral("a/one"), "1");
        dir.write(QStringLiteral("a/deep/two"), "22");
        dir.write(QStringLiteral("a/deep/deeper/three"), "333");
        dir.write(QStringLiteral("a/.hidden/secret"), "s");
        dir.write(QStringLiteral("skip/inside"), "i");
        dir.write(QStringLiteral(".dotfile"), "d");
        dir.write(QStringLiteral("file.txt"), "hello");
        makeLink(dir.file(QStringLiteral("a")), dir.file(QStringLiteral("b")));
    }

    TempDir dir;
};

TEST_F(WalkTest, ListsDirectEntriesWithoutHiddenOnes)
{
    const auto entries = fs::listDirectory(dir.path());
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(relative(dir, *entries), (QStringList{"a", "b", "file.txt", "skip"}));
    // A trailing slash on the folder gives the same paths.
    const auto again = fs::listDirectory(dir.path() + QLatin1Char('/'));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(relative(dir, *again), relative(dir, *entries));

    EXPECT_FALSE(fs::listDirectory(dir.file(QStringLiteral("missing"))).has_value());
    EXPECT_FALSE(fs::listDirectory(dir.file(QStringLiteral("file.txt"))).has_value());
    const auto empty = fs::listDirectory(dir.mkdir(QStringLiteral("empty")));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
}

TEST_F(WalkTest, EnumeratesWithLevelsSkippingHiddenAndNotFollowingLinks)
{
    QMap<QString, int> levels;
    QMap<QString, fs::ResourceValues> values;
    fs::enumerate(dir.path(), [&](const fs::WalkEntry &entry) {
        const QString name = QDir(dir.path()).relativeFilePath(entry.path);
        levels.insert(name, entry.level);
        values.insert(name, entry.values);
        return name == QLatin1String("skip") ? fs::WalkAction::SkipDescendants
                                             : fs::WalkAction::Continue;
    });
    const QMap<QString, int> expected{
        {"a", 1},          {"a/one", 2},         {"a/deep", 2},
        {"a/deep/two", 3}, {"a/deep/deeper", 3}, {"a/deep/deeper/three", 4},
        {"b", 1},          {"file.txt", 1},      {"skip", 1}};
    EXPECT_EQ(levels, expected);

    EXPECT_TRUE(values["b"].isSymbolicLink);
    EXPECT_FALSE(values["b"].isDirectory);
    EXPECT_TRUE(values["a"].isDirectory);
    EXPECT_TRUE(values["file.txt"].isRegularFile);
    EXPECT_EQ(values["file.txt"].fileSize, 5);
    EXPECT_EQ(values["a/deep/deeper/three"].fileSize, 3);
    ASSERT_TRUE(values["file.txt"].modificationDate.has_value());
    EXPECT_LT(qAbs(values["file.txt"].modificationDate->secsTo(QDateTime::currentDateTimeUtc())),
              300);
}

TEST_F(WalkTest, EntriesComeDepthFirstAndStopEndsTheWalk)
{
    QStringList order;
    fs::enumerate(dir.path(), [&](const fs::WalkEntry &entry) {
        order.append(QDir(dir.path()).relativeFilePath(entry.path));
        return fs::WalkAction::Continue;
    });
    // Every entry below a folder comes right after it, before its next sibling.
    const qsizetype a = order.indexOf(QStringLiteral("a"));
    ASSERT_GE(a, 0);
    for (const char *inside : {"a/one", "a/deep", "a/deep/two", "a/deep/deeper/three"}) {
        const qsizetype at = order.indexOf(QLatin1String(inside));
        EXPECT_GT(at, a) << inside;
        EXPECT_LE(at, a + 5) << inside;
    }

    int visits = 0;
    fs::enumerate(dir.path(), [&](const fs::WalkEntry &) {
        ++visits;
        return fs::WalkAction::Stop;
    });
    EXPECT_EQ(visits, 1);

    int none = 0;
    fs::enumerate(dir.file(QStringLiteral("missing")), [&](const fs::WalkEntry &) {
        ++none;
        return fs::WalkAction::Continue;
    });
    EXPECT_EQ(none, 0);
}

TEST_F(WalkTest, PassesOverUnreadableSubfolder)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root lists a folder without read permission";
    const QString locked = dir.file(QStringLiteral("a/deep"));
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    QStringList seen;
    fs::enumerate(dir.path(), [&](const fs::WalkEntry &entry) {
        seen.append(QDir(dir.path()).relativeFilePath(entry.path));
        return fs::WalkAction::Continue;
    });
    seen.sort();
    EXPECT_EQ(seen, (QStringList{"a", "a/deep", "a/one", "b", "file.txt", "skip", "skip/inside"}));
    EXPECT_FALSE(fs::listDirectory(locked).has_value());
}

TEST(FileSystemTest, EnumeratesAVeryDeepTree)
{
    TempDir dir;
    // Deeper than any sane bundle; the walk must not depend on the thread's stack.
    QString relativePath;
    for (int i = 0; i < 1000; ++i)
        relativePath += QStringLiteral("d/");
    ASSERT_TRUE(QDir().mkpath(dir.file(relativePath)));
    dir.write(relativePath + QStringLiteral("leaf"), "x");
    int deepest = 0;
    fs::enumerate(dir.path(), [&](const fs::WalkEntry &entry) {
        deepest = std::max(deepest, entry.level);
        return fs::WalkAction::Continue;
    });
    EXPECT_EQ(deepest, 1001);
}

TEST(FileSystemTest, ResourceValuesOfTheEntryItself)
{
    TempDir dir;
    const QString file = dir.write(QStringLiteral("data"), QByteArray(1234, 'x'));
    const QString link = dir.file(QStringLiteral("link"));
    makeLink(file, link);
    const QString dangling = dir.file(QStringLiteral("dangling"));
    makeLink(dir.file(QStringLiteral("nothing")), dangling);

    const auto fileValues = fs::resourceValues(file);
    ASSERT_TRUE(fileValues.has_value());
    EXPECT_TRUE(fileValues->isRegularFile);
    EXPECT_FALSE(fileValues->isSymbolicLink);
    EXPECT_EQ(fileValues->fileSize, 1234);

    const auto linkValues = fs::resourceValues(link);
    ASSERT_TRUE(linkValues.has_value());
    EXPECT_TRUE(linkValues->isSymbolicLink);
    EXPECT_FALSE(linkValues->isRegularFile);

    EXPECT_TRUE(fs::resourceValues(dangling).has_value());
    EXPECT_FALSE(fs::resourceValues(dir.file(QStringLiteral("missing"))).has_value());

    EXPECT_TRUE(fs::exists(file));
    EXPECT_TRUE(fs::exists(link));
    EXPECT_TRUE(fs::exists(dir.path()));
    EXPECT_FALSE(fs::exists(dangling));
    EXPECT_TRUE(fs::isReadable(file));
    EXPECT_FALSE(fs::isReadable(dir.file(QStringLiteral("missing"))));
    EXPECT_TRUE(fs::isDirectory(dir.path()));
    EXPECT_FALSE(fs::isDirectory(file));
    EXPECT_TRUE(fs::isHiddenEntry(dir.file(QStringLiteral(".profile"))));
    EXPECT_FALSE(fs::isHiddenEntry(file));
}

class ResolveTest : public ::testing::Test {
protected:
    // volume/
    //   real/file
    //   abs -> /real        (absolute: means the volume's own /real when resolved in the volume)
    //   rel -> real
    //   up -> ../../..       (cannot climb out of the volume)
    //   chain -> rel
    //   loop1 -> loop2, loop2 -> loop1
    void SetUp() override
    {
        volume = dir.mkdir(QStringLiteral("volume"));
        dir.write(QStringLiteral("volume/real/file"), "f");
        makeLink(QStringLiteral("/real"), volume + QStringLiteral("/abs"));
        makeLink(QStringLiteral("real"), volume + QStringLiteral("/rel"));
        makeLink(QStringLiteral("../../.."), volume + QStringLiteral("/up"));
        makeLink(QStringLiteral("rel"), volume + QStringLiteral("/chain"));
        makeLink(QStringLiteral("loop2"), volume + QStringLiteral("/loop1"));
        makeLink(QStringLiteral("loop1"), volume + QStringLiteral("/loop2"));
    }

    TempDir dir;
    QString volume;
};

TEST_F(ResolveTest, ResolvesLinksInPath)
{
    struct Case {
        const char *path; // relative to the volume
        const char *root; // "volume" or "/"
        const char *expected;
    };
    const Case cases[] = {
        {"rel/file", "/", "real/file"},
        {"chain/file", "/", "real/file"},
        {"real/./file", "/", "real/file"},
        {"abs/file", "volume", "real/file"},
        {"rel/file", "volume", "real/file"},
        {"up/real/file", "volume", "real/file"},
        {"", "volume", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path) + " in " + c.root);
        const QString root =
            QLatin1String(c.root) == QLatin1String("/") ? QStringLiteral("/") : volume;
        const auto inVolume = [this](const char *name) {
            return *name ? volume + QLatin1Char('/') + QLatin1String(name) : volume;
        };
        const QString path = inVolume(c.path);
        const QString expected = inVolume(c.expected);
        EXPECT_EQ(fs::resolveSymlinks(path, root), expected);
    }
}

TEST_F(ResolveTest, UnresolvablePathsStayAsTheyWere)
{
    const QStringList unchanged{
        volume + QStringLiteral("/loop1/file"),   // a loop of links
        volume + QStringLiteral("/missing/file"), // nothing there
        volume + QStringLiteral("/abs/file"),     // /real does not exist outside the volume
        QStringLiteral("relative/path"),          // not absolute
    };
    for (const QString &path : unchanged)
        EXPECT_EQ(fs::resolveSymlinks(path), path) << path.toStdString();
    // A path outside the root is not resolved against it.
    const QString outside = dir.file(QStringLiteral("elsewhere"));
    EXPECT_EQ(fs::resolveSymlinks(outside, volume), outside);
    EXPECT_EQ(fs::resolveSymlinks(volume + QStringLiteral("/loop2"), volume),
              volume + QStringLiteral("/loop2"));
}

TEST(FileSystemTest, ReadWriteAndAppend)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("sub/state.json"));
    ASSERT_TRUE(fs::createDirectories(dir.file(QStringLiteral("sub"))));
    EXPECT_TRUE(fs::createDirectories(dir.file(QStringLiteral("sub")))); // already there

    EXPECT_FALSE(fs::readAll(path, kLimit).has_value());
    ASSERT_TRUE(fs::writeAtomically(path, "first"));
    ASSERT_TRUE(fs::writeAtomically(path, "second"));
    EXPECT_EQ(fs::readAll(path, kLimit), QByteArray("second"));
    // Nothing but the file is left in the folder.
    EXPECT_EQ(QDir(dir.file(QStringLiteral("sub")))
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("state.json")});

    ASSERT_TRUE(fs::writePlain(path, "x"));
    EXPECT_EQ(fs::readAll(path, kLimit), QByteArray("x"));

    const QString log = dir.file(QStringLiteral("log"));
    ASSERT_TRUE(fs::append(log, "one\n"));
    ASSERT_TRUE(fs::append(log, "two\n"));
    EXPECT_EQ(fs::readAll(log, kLimit), QByteArray("one\ntwo\n"));

    QString error;
    EXPECT_FALSE(fs::writeAtomically(dir.file(QStringLiteral("missing/x")), "y", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(fs::append(dir.file(QStringLiteral("missing/x")), "y"));
}

// A whole-file read stops at its limit, checked before anything is allocated: a sparse file
// claims any size on a few kilobytes of disk. Over the limit (also a file that turns out
// longer than its size said) the file is not read and standard error names it.
TEST(FileSystemTest, WholeFileReadsStopAtTheirLimit)
{
    TempDir dir;
    const auto sized = [&dir](const char *name, qint64 size) {
        const QString path = dir.file(QString::fromUtf8(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(size)) << name;
        return path;
    };
    struct Case {
        QString path;
        std::optional<qint64> readSize; // nothing: not read
        bool told;                      // a line on standard error names the file
    };
    const Case cases[] = {
        {sized("empty", 0), 0, false},
        {sized("at-limit", kLimit), kLimit, false},
        {sized("one-over", kLimit + 1), std::nullopt, true},
        {sized("sparse-100g", qint64(100) << 30), std::nullopt, true},
        {QStringLiteral("/proc/self/maps"), std::nullopt, true}, // size 0, more behind it
        {dir.file(QStringLiteral("missing")), std::nullopt, false},
        {dir.path(), std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        testing::internal::CaptureStderr();
        const auto bytes = fs::readAll(c.path, kLimit);
        const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
        EXPECT_EQ(bytes ? std::optional<qint64>(bytes->size()) : std::nullopt, c.readSize);
        if (c.told) {
            EXPECT_EQ(err, c.path + QStringLiteral(": not read, larger than 1024 bytes\n"));
        } else {
            EXPECT_EQ(err, QString());
        }
    }
}

// A FIFO in place of a file: reading or appending must fail at once, not wait for a partner.
TEST(FileSystemTest, FifoNeverBlocksReadOrAppend)
{
    TempDir dir;
    const QString fifo = dir.file(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    EXPECT_FALSE(fs::readAll(fifo, kLimit).has_value());
    EXPECT_FALSE(fs::append(fifo, "x"));
    EXPECT_FALSE(fs::readAll(dir.path(), kLimit).has_value());
}

TEST(FileSystemTest, UserFolders)
{
    EXPECT_EQ(fs::homeFolder(), QDir::homePath());
    const QString support = fs::applicationSupportFolder();
    EXPECT_FALSE(support.isEmpty());
    EXPECT_TRUE(QFileInfo(support).isAbsolute());
}

} // namespace
} // namespace archvane
