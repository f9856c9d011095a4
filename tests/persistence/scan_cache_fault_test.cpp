/*
 * Checks that the scan cache stays whole when its bytes are damaged, a save cannot write, or the
 * saving process dies. The date test decodes bytes in memory; the others put a ScanCacheStore into
 * a temporary folder, save a numbered snapshot, disturb the file, the folder or the writer, and
 * compare bytes, folder entries and loaded snapshots with what was expected. CacheWriter supplies
 * a second process that can be killed in the middle of a save, LockedFolder a folder in which
 * nothing new can be made. The immutable flag ties the code to Linux.
 */
#include "persistence/scan_cache_store.h"
#include "support/numbered_snapshot.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <random>
#include <spawn.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves this declaration to the program. It is handed to the spawned writer, which so gets
// the environment of the test.
extern char **environ;

namespace archvane {
namespace {

// A running cache writer whose output is read through a pipe.
class CacheWriter {
public:
    // Spawns the writer with its standard output on a pipe. If the pipe or the spawn fails, m_pid
    // stays or becomes -1, which started() reports, so a test has to ask before it reads.
    CacheWriter(const QString &cacheFile, int firstGeneration)
    {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        // Named variables, because argv holds bare pointers into both arrays and they must live
        // until posix_spawn returns.
        const QByteArray file = cacheFile.toLocal8Bit();
        const QByteArray first = QByteArray::number(firstGeneration);
        char *argv[] = {const_cast<char *>(ARCHVANE_CACHE_WRITER), const_cast<char *>(file.data()),
                        const_cast<char *>(first.data()), nullptr};
        // After a failed spawn the content of m_pid is unspecified. Resetting it keeps kill() from
        // sending a signal to some other process.
        if (posix_spawn(&m_pid, ARCHVANE_CACHE_WRITER, &actions, nullptr, argv, environ) != 0)
            m_pid = -1;
        // The parent's copy of the write end has to be closed next: while it is open, the pipe
        // never reports its end, and firstSaved() would hang if the writer died without a line.
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        m_output = pipeEnds[0];
    }
    // Also runs when a failed ASSERT leaves the test early, so no writer goes on saving into a
    // folder that is being removed.
    ~CacheWriter()
    {
        kill();
        if (m_output >= 0)
            ::close(m_output);
    }

    bool started() const { return m_pid > 0; }

    // The generation of the first completed save, once the writer reports it.
    std::optional<int> firstSaved()
    {
        std::string line;
        char c = 0;
        // Reads byte by byte up to the first line feed and leaves later reports in the pipe. If
        // the pipe ends before a full line, there is no generation.
        while (::read(m_output, &c, 1) == 1) {
            if (c == '\n')
                return std::stoi(line);
            line += c;
        }
        return std::nullopt;
    }

    // SIGKILL cannot be caught, so the writer gets no chance to tidy up. Waiting for it means that
    // the process is gone before the file is examined; a second call, such as the destructor's,
    // does nothing.
    void kill()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_output = -1;
};

// Found by fuzzing: a letter in the year was read as the year 1 BC, and the snapshot was
// stored with an empty date that no longer decodes.
TEST(ScanCacheFaultTest, ALetterInTheYearIsNoDate)
{
    CachedScanSnapshot snapshot = test::numberedSnapshot(3);
    // With a single item left, the replacement below damages one lastModified and nothing else.
    snapshot.items.resize(1);
    snapshot.items[0].lastModified = QDateTime(QDate(2025, 12, 1), QTime(8, 0), Qt::UTC);
    const QByteArray valid = encodeSnapshot(snapshot);
    ASSERT_TRUE(decodeSnapshot(valid));
    for (const char *date : {"202m-12-01T08:00:00Z", "2o25-12-01T08:00:00Z"}) {
        SCOPED_TRACE(date);
        QByteArray damaged = valid;
        damaged.replace("\"lastModified\":\"2025-12-01T08:00:00Z\"",
                        QByteArray(QByteArray("\"lastModified\":\"") + date + '"'));
        // replace() changes nothing when the text is not found, and the check after it would then
        // test the wrong bytes; this catches a change in the JSON form.
        ASSERT_NE(damaged, valid);
        EXPECT_FALSE(decodeSnapshot(damaged));
        // Starts again from the valid bytes, so the snapshot's own date is now the only damaged
        // one.
        QByteArray scanned = valid;
        scanned.replace("\"scannedAt\":\"2026-01-01T00:00:03Z\"",
                        QByteArray(QByteArray("\"scannedAt\":\"") + date + '"'));
        ASSERT_NE(scanned, valid);
        EXPECT_FALSE(decodeSnapshot(scanned));
    }
}

// Makes a folder refuse new entries even for root (the immutable flag), else by its mode;
// undone when it goes out of scope.
class LockedFolder {
public:
    explicit LockedFolder(const QString &path) : m_path(path.toLocal8Bit())
    {
        // The flag comes first because it binds root too. The mode is tried only for other users,
        // since root ignores permission bits and the folder would merely look locked.
        if (setImmutable(true)) {
            m_locked = Immutable;
        } else if (::geteuid() != 0 && ::chmod(m_path.constData(), 0555) == 0) {
            m_locked = Mode;
        }
    }
    // Without this the temporary folder could not be emptied afterwards. The mode goes back to a
    // fixed 0755.
    ~LockedFolder()
    {
        if (m_locked == Immutable)
            setImmutable(false);
        else if (m_locked == Mode)
            ::chmod(m_path.constData(), 0755);
    }
    bool locked() const { return m_locked != None; }

private:
    bool setImmutable(bool on) const
    {
        const int fd = ::open(m_path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            // Changes one bit and keeps the other flags: 0x80000 becomes 0x80010 with
            // FS_IMMUTABLE_FL (0x10) on, and 0x80000 again with it off. The call after it fails
            // without the capability or on a file system without the flag.
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    QByteArray m_path;
    enum { None, Immutable, Mode } m_locked = None;
};

// A missing file and an empty one both give an empty array, so callers that need a file check for
// that.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ScanCacheFaultTest, ASaveIntoALockedFolderPrintsTheFailureAndKeepsTheOldFile)
{
    test::TempDir dir;
    const QString cacheFile = dir.file(QStringLiteral("Archvane/scan-cache-v1.json"));
    const ScanCacheStore store(cacheFile);
    const auto old = test::numberedSnapshot(1);
    EXPECT_TRUE(store.save(old.items, old.options, old.scannedAt));
    const QByteArray oldBytes = fileBytes(cacheFile);
    ASSERT_FALSE(oldBytes.isEmpty());

    std::string output;
    {
        // The folder exists because the first save made it. The lock stops new entries and renames
        // but not writing into the existing file, so a save that overwrote the file in place would
        // succeed here. The block ends the lock before the file is compared.
        const LockedFolder lock(dir.file(QStringLiteral("Archvane")));
        if (!lock.locked())
            GTEST_SKIP()
                << "no way here to make a folder refuse writes to root "
                   "(the immutable flag needs CAP_LINUX_IMMUTABLE and ext2/3/4, xfs, btrfs)";
        const auto next = test::numberedSnapshot(2);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(store.save(next.items, next.options, next.scannedAt));
        output = testing::internal::GetCapturedStdout();
    }
    const std::string prefix = "Scan-Cache konnte nicht gespeichert werden: ";
    // rfind with position 0 can match only at the start, so this is a test for the prefix.
    EXPECT_EQ(output.rfind(prefix, 0), 0u) << output;
    // The prefix has 44 characters and the line feed is one more, so 45 would mean a line without
    // a cause.
    EXPECT_GT(output.size(), prefix.size() + 1) << "the line names the cause";
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1);
    EXPECT_TRUE(output.ends_with('\n'));
    EXPECT_EQ(fileBytes(cacheFile), oldBytes);
    EXPECT_EQ(store.load(), old);
}

// The files in the cache's folder.
QStringList folderEntries(const QString &cacheFile)
{
    // QDir::System is needed for links whose target is missing, which entryList otherwise leaves
    // out.
    return QDir(QFileInfo(cacheFile).absolutePath())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A link planted at the cache's path is neither read nor written through: the save prints
// its line and leaves the link and whatever it points at as they were.
TEST(ScanCacheFaultTest, ALinkPlantedAtTheCachePathIsNotFollowed)
{
    test::TempDir dir;
    const QString cacheFile = dir.file(QStringLiteral("Archvane/scan-cache-v1.json"));
    const ScanCacheStore store(cacheFile);
    const auto snapshot = test::numberedSnapshot(1);
    EXPECT_TRUE(store.save(snapshot.items, snapshot.options, snapshot.scannedAt));
    const QByteArray valid = fileBytes(cacheFile);
    const QString validElsewhere = dir.write(QStringLiteral("elsewhere/valid.json"), valid);
    const QString precious = dir.write(QStringLiteral("elsewhere/precious"), "keep me");
    const struct {
        const char *what;
        QString target;
    } cases[] = {{"a valid cache elsewhere", validElsewhere},
                 {"another file", precious},
                 {"nothing", dir.file(QStringLiteral("elsewhere/missing"))}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the link of the previous round, not its target; QFile::link does not replace an
        // existing entry.
        QFile::remove(cacheFile);
        ASSERT_TRUE(QFile::link(c.target, cacheFile));
        EXPECT_EQ(store.load(), std::nullopt);

        testing::internal::CaptureStdout();
        EXPECT_FALSE(store.save(snapshot.items, snapshot.options, snapshot.scannedAt));
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(output.rfind("Scan-Cache konnte nicht gespeichert werden: ", 0), 0u) << output;
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1);
        EXPECT_EQ(QFileInfo(cacheFile).symLinkTarget(), c.target);
        EXPECT_EQ(folderEntries(cacheFile), QStringList{QStringLiteral("scan-cache-v1.json")});
    }
    EXPECT_EQ(fileBytes(validElsewhere), valid);
    EXPECT_EQ(fileBytes(precious), "keep me");
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("elsewhere/missing"))));
}

// What an interrupted save leaves beside the file is removed by the next save; a file of
// another name, or one that a running save still holds, is not.
TEST(ScanCacheFaultTest, TheNextSaveRemovesWhatInterruptedSavesLeft)
{
    test::TempDir dir;
    const QString cacheFile = dir.file(QStringLiteral("Archvane/scan-cache-v1.json"));
    const ScanCacheStore store(cacheFile);
    for (const char *name :
         {"scan-cache-v1.json.archvane-AbC123", "scan-cache-v1.json.archvane-zz9XY0"})
        dir.write(QStringLiteral("Archvane/") + QLatin1String(name), "{\"schemaVer");
    // Near misses of the leftover pattern: the cache's name without the ".archvane-" part, or that
    // part behind another file's name.
    for (const char *name : {"scan-cache-v1.json.notes", "scan-cache-v1.json.AbC123",
                             "stability.log", "other.json.archvane-AbC123"})
        dir.write(QStringLiteral("Archvane/") + QLatin1String(name), "not ours");
    const QString held =
        dir.write(QStringLiteral("Archvane/scan-cache-v1.json.archvane-Held00"), "");
    // The lock belongs to this open file, so it also conflicts with a lock that the store tries
    // through its own descriptor, although both are in one process. It has to be held until the
    // save returns.
    const int holder = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    const auto snapshot = test::numberedSnapshot(1);
    EXPECT_TRUE(store.save(snapshot.items, snapshot.options, snapshot.scannedAt));
    ::close(holder);
    EXPECT_EQ(folderEntries(cacheFile),
              (QStringList{
                  QStringLiteral("other.json.archvane-AbC123"),
                  QStringLiteral("scan-cache-v1.json"), QStringLiteral("scan-cache-v1.json.AbC123"),
                  QStringLiteral("scan-cache-v1.json.archvane-Held00"),
                  QStringLiteral("scan-cache-v1.json.notes"), QStringLiteral("stability.log")}));
    EXPECT_EQ(store.load(), snapshot);
}

// The writer is killed at a random moment of a later save each round: the file must always
// hold one complete snapshot, never a mix or a cut-off one, and never an older one.
TEST(ScanCacheFaultTest, AKilledSaveLeavesTheOldOrTheNewSnapshot)
{
    test::TempDir dir;
    const QString cacheFile = dir.file(QStringLiteral("Archvane/scan-cache-v1.json"));
    const ScanCacheStore store(cacheFile);
    const auto first = test::numberedSnapshot(0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(store.save(first.items, first.options, first.scannedAt));
    const auto saveTime = std::chrono::steady_clock::now() - start;

    std::mt19937 random(20261218);
    // For a save of 8 ms and a draw of 250, the wait below is 8 × 250 / 100 = 20 ms, so the kill
    // can hit the saves that follow the reported one.
    std::uniform_int_distribution<long> fraction(0, 300); // percent of one save's time
    int stored = 0;
    int killedAfterMore = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        CacheWriter writer(cacheFile, stored + 1);
        ASSERT_TRUE(writer.started());
        const std::optional<int> saved = writer.firstSaved();
        ASSERT_EQ(saved, stored + 1);
        std::this_thread::sleep_for(saveTime * fraction(random) / 100);
        writer.kill();

        const auto snapshot = store.load();
        ASSERT_TRUE(snapshot);
        const std::optional<int> generation = test::snapshotGeneration(*snapshot);
        ASSERT_TRUE(generation);
        // A reported save must not be lost, but a later one may have finished before the kill. The
        // full comparison after this finds a file mixed from two generations.
        ASSERT_GE(*generation, *saved);
        ASSERT_EQ(*snapshot, test::numberedSnapshot(*generation));
        killedAfterMore += *generation > *saved;
        // Continues from what the file holds, not from what was reported: if 5 was reported and 7
        // is found, the next writer starts at 8.
        stored = *generation;
    }
    // Recorded and not checked, since how many kills come after a further save depends on timing.
    RecordProperty("rounds_with_a_later_save", killedAfterMore);
    // Whatever the killed saves left beside the file, the next save removes.
    const auto last = test::numberedSnapshot(stored + 1);
    EXPECT_TRUE(store.save(last.items, last.options, last.scannedAt));
    EXPECT_EQ(folderEntries(cacheFile), QStringList{QStringLiteral("scan-cache-v1.json")});
}

} // namespace
} // namespace archvane
