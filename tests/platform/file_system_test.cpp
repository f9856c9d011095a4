#include "platform/file_system.h"

#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace archvane::test {
// Runs once just before the next blocking exclusive flock() of this process: the moment
// between a replacement creating its temporary file and locking it.
std::function<void()> beforeNextLock;
} // namespace archvane::test

// The C library's flock(), behind the step above (the program's own definition comes first).
extern "C" int flock(int fd, int operation) noexcept
{
    using Flock = int (*)(int, int);
    static const auto next = reinterpret_cast<Flock>(::dlsym(RTLD_NEXT, "flock"));
    if (operation == LOCK_EX && archvane::test::beforeNextLock)
        std::exchange(archvane::test::beforeNextLock, {})();
    return next(fd, operation);
}

namespace archvane {
namespace {

using test::TempDir;

constexpr qint64 kLimit = 1024;

TEST(FileSystemTest, ExistenceAndReadability)
{
    TempDir dir;
    const QString file = dir.write(QStringLiteral("data"), "x");
    const QString link = dir.file(QStringLiteral("link"));
    ASSERT_EQ(::symlink("data", QFile::encodeName(link).constData()), 0);
    const QString dangling = dir.file(QStringLiteral("dangling"));
    ASSERT_EQ(::symlink("nothing", QFile::encodeName(dangling).constData()), 0);

    EXPECT_TRUE(fs::exists(file));
    EXPECT_TRUE(fs::exists(link));
    EXPECT_TRUE(fs::exists(dir.path()));
    EXPECT_FALSE(fs::exists(dangling));
    EXPECT_TRUE(fs::isReadable(file));
    EXPECT_FALSE(fs::isReadable(dir.file(QStringLiteral("missing"))));
    EXPECT_TRUE(fs::isDirectory(dir.path()));
    EXPECT_FALSE(fs::isDirectory(file));
}

TEST(FileSystemTest, ReadsRegularFilesOnlyAndNeverWaits)
{
    TempDir dir;
    EXPECT_EQ(fs::readAll(dir.write(QStringLiteral("data"), "bytes"), kLimit), QByteArray("bytes"));
    EXPECT_EQ(fs::readAll(dir.write(QStringLiteral("empty"), ""), kLimit), QByteArray());
    const QString link = dir.file(QStringLiteral("link"));
    ASSERT_EQ(::symlink("data", QFile::encodeName(link).constData()), 0);
    EXPECT_EQ(fs::readAll(link, kLimit), QByteArray("bytes"));
    EXPECT_FALSE(fs::readAll(dir.mkdir(QStringLiteral("folder")), kLimit).has_value());
    EXPECT_FALSE(fs::readAll(dir.file(QStringLiteral("missing")), kLimit).has_value());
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

    const QString log = dir.file(QStringLiteral("log"));
    ASSERT_TRUE(fs::append(log, "one\n"));
    ASSERT_TRUE(fs::append(log, "two\n"));
    EXPECT_EQ(fs::readAll(log, kLimit), QByteArray("one\ntwo\n"));

    const auto missing = fs::writeAtomically(dir.file(QStringLiteral("missing/x")), "y");
    ASSERT_FALSE(missing);
    EXPECT_FALSE(missing.error().message.isEmpty());
    EXPECT_FALSE(fs::append(dir.file(QStringLiteral("missing/x")), "y"));
}

// A file the user named is replaced through a link at its path, which stays, and keeps its
// permissions; a file of the program's own is never replaced through a link.
TEST(FileSystemTest, AtomicReplacementThroughLinks)
{
    TempDir dir;
    const QString target = dir.write(QStringLiteral("target.csv"), "old");
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
    const QString link = dir.file(QStringLiteral("link.csv"));
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(fs::writeAtomically(link, "new"));
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
    EXPECT_EQ(fs::readAll(target, kLimit), QByteArray("new"));
    constexpr auto kOwnerGroupOther = QFileDevice::Permissions::fromInt(0xf0ff);
    EXPECT_EQ(QFileInfo(target).permissions() & kOwnerGroupOther,
              QFile::ReadOwner | QFile::WriteOwner);

    const QString made = dir.file(QStringLiteral("made.csv"));
    const QString dangling = dir.file(QStringLiteral("dangling.csv"));
    ASSERT_TRUE(QFile::link(made, dangling));
    ASSERT_TRUE(fs::writeAtomically(dangling, "made"));
    EXPECT_EQ(fs::readAll(made, kLimit), QByteArray("made"));

    const auto own = fs::writeAtomically(link, "own", fs::Replace::ownFile);
    ASSERT_FALSE(own);
    EXPECT_TRUE(own.error().message.contains(link)) << own.error().message.toStdString();
    EXPECT_EQ(fs::readAll(target, kLimit), QByteArray("new"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{QStringLiteral("dangling.csv"), QStringLiteral("link.csv"),
                           QStringLiteral("made.csv"), QStringLiteral("target.csv")}));
}

// Another process saves the same file of the program's own just after this save created its
// temporary file and before it locked it: that file is no leftover to the other, or if taken
// for one, this save still completes. Meanwhile the temporary file is open to no one the
// replaced file is not open to.
TEST(FileSystemTest, AReplacementJustStartedIsNoLeftover)
{
    TempDir dir;
    const QString path = dir.write(QStringLiteral("own.json"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    const mode_t umaskBefore = ::umask(022);
    const auto entries = [&dir] {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    };
    const auto modeOf = [](const QString &file) {
        struct stat info {};
        return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_mode & 07777
                                                                       : 07777;
    };
    mode_t temporaryMode = 0;
    bool otherSaved = false;
    test::beforeNextLock = [&] {
        const QStringList created = entries().filter(QStringLiteral("own.json."));
        if (created.size() == 1)
            temporaryMode = modeOf(dir.file(created.first()));
        otherSaved = fs::writeAtomically(path, "other", fs::Replace::ownFile).ok();
    };
    const auto mine = fs::writeAtomically(path, "mine", fs::Replace::ownFile);
    EXPECT_TRUE(mine) << (mine ? "" : mine.error().message.toStdString());
    test::beforeNextLock = {};
    ::umask(umaskBefore);
    EXPECT_TRUE(otherSaved);
    EXPECT_EQ(fs::readAll(path, kLimit), QByteArray("mine"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("own.json")});
    EXPECT_EQ(temporaryMode, 0600u);
    EXPECT_EQ(modeOf(path), 0600u);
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
    };
    const Case cases[] = {
        {sized("empty", 0), 0},
        {sized("at-limit", kLimit), kLimit},
        {sized("one-over", kLimit + 1), std::nullopt},
        {sized("sparse-100g", qint64(100) << 30), std::nullopt},
        {QStringLiteral("/proc/self/maps"), std::nullopt}, // size 0, more behind it
        {dir.file(QStringLiteral("missing")), std::nullopt},
        {dir.path(), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        testing::internal::CaptureStderr();
        const auto bytes = fs::readAll(c.path, kLimit);
        // Whoever asked tells the user, in the words of its own command or window.
        EXPECT_EQ(QString::fromStdString(testing::internal::GetCapturedStderr()), QString());
        EXPECT_EQ(bytes ? std::optional<qint64>(bytes->size()) : std::nullopt, c.readSize);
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
