#include "platform/folder_walk.h"

#include "support/qt_printers.h"
#include "support/volume_builder.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <utility>

namespace archvane {
namespace {

using test::TempDir;
using test::VolumeBuilder;

fs::FolderHandle openFolder(const QString &path)
{
    auto folder = fs::FolderHandle::open(QFile::encodeName(path));
    EXPECT_TRUE(folder.has_value()) << path.toStdString();
    return std::move(*folder);
}

// What the visitor was told about one entry, kept because the entry itself is only looked at
// during the callback.
struct Seen {
    int level;
    fs::EntryType type;
    qint64 size; // of regular files, as opened; -1 otherwise
};

// a/            b -> a (a link: visited, not followed)
//   one           skip/inside (not entered)
//   deep/two      .dotfile, a/.hidden/secret (hidden)
//   deep/deeper/three
// file.txt      pipe (a FIFO)
class FolderWalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        volume.file(u"a/one"_qs, "1");
        volume.file(u"a/deep/two"_qs, "22");
        volume.file(u"a/deep/deeper/three"_qs, "333");
        volume.file(u"a/.hidden/secret"_qs, "s");
        volume.file(u"skip/inside"_qs, "i");
        volume.file(u".dotfile"_qs, "d");
        volume.file(u"file.txt"_qs, "hello");
        volume.link(u"b"_qs, u"a"_qs);
        volume.fifo(u"pipe"_qs);
    }

    // Collects the entries by path, so the map is sorted by name and loses the order of the
    // visits. Tests that care about order record it in their own action. The action is asked last,
    // after the entry has been recorded, so an entry that is skipped or stops the walk still
    // appears in the result.
    QMap<QString, Seen> walk(const std::function<fs::WalkAction(const QString &)> &action)
    {
        QMap<QString, Seen> seen;
        fs::walkFolder(openFolder(dir.path()), [&](const fs::WalkEntry &entry) {
            const QString path = QString::fromUtf8(entry.relativePath());
            // Tried on every entry, whatever its type. Links, folders and the FIFO must yield no
            // file, and a plain blocking open of a FIFO without a writer would hang here.
            const auto file = entry.openFile();
            seen.insert(path, {entry.level(), entry.type(), file ? file->size() : -1});
            // The name must be the tail of the path: for "a/one" the slice starts at 5 - 3 = 2 and
            // gives "one".
            EXPECT_EQ(entry.name(), entry.relativePath().sliced(entry.relativePath().size() -
                                                                entry.name().size()));
            return action(path);
        });
        return seen;
    }

    TempDir dir;
    VolumeBuilder volume{dir};
};

TEST_F(FolderWalkTest, VisitsVisibleEntriesWithLevelsAndKindsNeverFollowingLinks)
{
    using T = fs::EntryType;
    // The skipped folder is itself still expected below, only "skip/inside" is not. The dot names
    // are missing from the list too, although the action never turned them away.
    const auto seen = walk([](const QString &path) {
        return path == u"skip"_qs ? fs::WalkAction::SkipDescendants : fs::WalkAction::Continue;
    });
    const QMap<QString, std::pair<int, T>> expected{
        {u"a"_qs, {1, T::folder}},
        {u"a/one"_qs, {2, T::regularFile}},
        {u"a/deep"_qs, {2, T::folder}},
        {u"a/deep/two"_qs, {3, T::regularFile}},
        {u"a/deep/deeper"_qs, {3, T::folder}},
        {u"a/deep/deeper/three"_qs, {4, T::regularFile}},
        {u"b"_qs, {1, T::link}},
        {u"file.txt"_qs, {1, T::regularFile}},
        {u"pipe"_qs, {1, T::other}},
        {u"skip"_qs, {1, T::folder}},
    };
    // Sizes are left out so that levels and types can be compared as one map; the sizes are
    // checked separately afterwards.
    QMap<QString, std::pair<int, T>> actual;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        actual.insert(it.key(), {it->level, it->type});
    EXPECT_EQ(actual, expected);
    // Only regular files open, and the handle's size is the file's.
    EXPECT_EQ(seen[u"file.txt"_qs].size, 5);
    EXPECT_EQ(seen[u"a/deep/deeper/three"_qs].size, 3);
    for (const char *never : {"a", "b", "pipe"})
        EXPECT_EQ(seen[QString::fromUtf8(never)].size, -1) << never;
}

// A file is described only when its first bytes pass the test; what fails, is too short or
// is no regular file gives nothing.
TEST_F(FolderWalkTest, OpensOnlyFilesWhoseFirstBytesPass)
{
    volume.file(u"a/magic"_qs, "MAGICAL");
    volume.file(u"a/short"_qs, "MAG");
    QMap<QString, qint64> opened;
    fs::walkFolder(openFolder(dir.path()), [&](const fs::WalkEntry &entry) {
        const auto startsWithMagi = [](QByteArrayView first) { return first == "MAGI"; };
        if (const auto file = entry.openFileStartingAs(4, startsWithMagi))
            opened.insert(QString::fromUtf8(entry.relativePath()), file->size());
        EXPECT_FALSE(entry.openFileStartingAs(17, [](QByteArrayView) { return true; }));
        return fs::WalkAction::Continue;
    });
    EXPECT_EQ(opened, (QMap<QString, qint64>{{u"a/magic"_qs, 7}}));
}

TEST_F(FolderWalkTest, DepthFirstAndStopEndsTheWalk)
{
    QStringList order;
    walk([&](const QString &path) {
        order.append(path);
        return fs::WalkAction::Continue;
    });
    // Everything below a folder comes right after it, before its next sibling.
    const qsizetype a = order.indexOf(u"a"_qs);
    ASSERT_GE(a, 0);
    for (const char *inside : {"a/one", "a/deep", "a/deep/two", "a/deep/deeper/three"}) {
        const qsizetype at = order.indexOf(QString::fromUtf8(inside));
        EXPECT_GT(at, a) << inside;
        // Five visible entries lie below "a": one, deep, two, deeper and three. Depth first they
        // fill the places a + 1 to a + 5, in whatever order the file system lists siblings, and
        // ".hidden" takes no place.
        EXPECT_LE(at, a + 5) << inside;
    }
    int visits = 0;
    walk([&](const QString &) {
        ++visits;
        return fs::WalkAction::Stop;
    });
    // Stop on the very first entry must prevent a visit to its siblings as well as to its
    // contents.
    EXPECT_EQ(visits, 1);
}

TEST_F(FolderWalkTest, TheSameFolderWalksTwice)
{
    // Both walks share one handle. If the first left the folder's read position at the end, the
    // second would count 0 entries.
    const fs::FolderHandle folder = openFolder(dir.path());
    int first = 0;
    int second = 0;
    fs::walkFolder(folder, [&](const fs::WalkEntry &) {
        ++first;
        return fs::WalkAction::SkipDescendants;
    });
    fs::walkFolder(folder, [&](const fs::WalkEntry &) {
        ++second;
        return fs::WalkAction::SkipDescendants;
    });
    EXPECT_EQ(first, 5); // a, b, file.txt, pipe, skip
    EXPECT_EQ(second, first);
}

TEST_F(FolderWalkTest, NamesEveryFolderItCouldNotRead)
{
    test::openForEveryone(dir.path());
    const QByteArray locked = QFile::encodeName(dir.file(u"a/deep"_qs));
    // Mode 0 denies listing the folder, but its entry in "a" stays visible. So "a/deep" is
    // expected among the visited paths while "two" and "deeper" are not.
    ASSERT_EQ(::chmod(locked.constData(), 0), 0);
    // Permission bits do not hold back root, so the walk has to run without privileges for the
    // error to occur. The lambda gathers everything into one bool, which is the only thing checked
    // outside.
    const bool named = test::runUnprivileged([&] {
        QStringList seen;
        QStringList unreadable;
        fs::walkFolder(
            openFolder(dir.path()),
            [&](const fs::WalkEntry &entry) {
                seen.append(QString::fromUtf8(entry.relativePath()));
                return fs::WalkAction::Continue;
            },
            [&](QByteArrayView folder, int error) {
                // Path and error are joined to one text, so the comparison also proves that the
                // folder is reported exactly once and with EACCES.
                unreadable.append(QString::fromUtf8(folder) + u':' + QString::number(error));
            });
        seen.sort();
        return seen == QStringList{u"a"_qs,        u"a/deep"_qs, u"a/one"_qs, u"b"_qs,
                                   u"file.txt"_qs, u"pipe"_qs,   u"skip"_qs,  u"skip/inside"_qs} &&
               unreadable == QStringList{u"a/deep:"_qs + QString::number(EACCES)};
    });
    ::chmod(locked.constData(), 0755);
    // Checked only after the mode has been restored, so the temporary folder can be cleaned up
    // whatever the outcome.
    EXPECT_TRUE(named);
}

// A tree wide and deep enough to be shared: 12 folders of 18 entries (files, nested folders, a
// link), a folder that is passed over and one that cannot be read.
class SharedFolderWalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 12; ++i) {
            const QString top = u"top%1"_qs.arg(i);
            for (int j = 0; j < 4; ++j) {
                volume.file(top + u"/f%1"_qs.arg(j));
                volume.file(top + u"/sub%1/g/h%2"_qs.arg(j).arg(i));
            }
            volume.link(top + u"/up"_qs, u".."_qs);
        }
        volume.file(u"skip/inside"_qs);
        volume.file(u"top3/sub1/locked/secret"_qs);
        test::openForEveryone(dir.path());
        locked = QFile::encodeName(dir.file(u"top3/sub1/locked"_qs));
        ASSERT_EQ(::chmod(locked.constData(), 0), 0);
    }
    void TearDown() override { ::chmod(locked.constData(), 0755); }

    using Met = std::tuple<QString, int, fs::EntryType>; // path, level, type
    struct Walk {
        QList<Met> met;
        QStringList unreadable;
        std::set<int> threads;
    };

    static fs::WalkAction passOverSkip(const fs::WalkEntry &entry)
    {
        return entry.relativePath() == "skip" ? fs::WalkAction::SkipDescendants
                                              : fs::WalkAction::Continue;
    }

    Walk walkOnOneThread() const
    {
        Walk walk;
        fs::walkFolder(
            openFolder(dir.path()),
            [&](const fs::WalkEntry &entry) {
                walk.met.append(
                    {QString::fromUtf8(entry.relativePath()), entry.level(), entry.type()});
                return passOverSkip(entry);
            },
            [&](QByteArrayView folder, int) { walk.unreadable.append(QString::fromUtf8(folder)); });
        return walk;
    }

    // The caller's thread waits a little at its first entry, so that the others wait for
    // folders when it goes on, and inside the first folder it enters (when the others have
    // been handed theirs) for one of them to have woken (a few seconds at most): a loaded
    // machine might otherwise leave it all to the first thread.
    Walk walkShared(int threads) const
    {
        std::mutex mutex;
        std::vector<std::pair<fs::WalkOrder, Met>> met;
        std::vector<std::pair<fs::WalkOrder, QString>> unreadable;
        Walk walk;
        bool first = true;
        std::atomic<bool> othersVisit{false};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        fs::walkFolderShared(
            openFolder(dir.path()), threads,
            [&](const fs::WalkEntry &entry, int thread) {
                if (thread != 0)
                    othersVisit = true;
                else if (std::exchange(first, false))
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                else if (entry.level() > 1)
                    while (threads > 1 && !othersVisit &&
                           std::chrono::steady_clock::now() < deadline)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                const std::lock_guard lock(mutex);
                met.emplace_back(entry.order(), Met{QString::fromUtf8(entry.relativePath()),
                                                    entry.level(), entry.type()});
                walk.threads.insert(thread);
                return passOverSkip(entry);
            },
            [&](QByteArrayView folder, int, const fs::WalkOrder &order, int) {
                const std::lock_guard lock(mutex);
                unreadable.emplace_back(order, QString::fromUtf8(folder));
            });
        std::sort(met.begin(), met.end());
        std::sort(unreadable.begin(), unreadable.end());
        for (auto &[order, entry] : met)
            walk.met.append(entry);
        for (auto &[order, folder] : unreadable)
            walk.unreadable.append(folder);
        return walk;
    }

    TempDir dir;
    VolumeBuilder volume{dir};
    QByteArray locked;
};

TEST_F(SharedFolderWalkTest, MeetsWhatOneThreadMeetsInItsOrder)
{
    // As a user who may not read "locked" (root may read everything).
    EXPECT_TRUE(test::runUnprivileged([&] {
        const Walk one = walkOnOneThread();
        const Walk shared = walkShared(4);
        const Walk alone = walkShared(1);
        return one.met.size() == 12 * 18 + 2 && one.unreadable.size() == 1 &&
               shared.met == one.met && shared.unreadable == one.unreadable &&
               shared.threads.size() > 1 && alone.met == one.met &&
               alone.unreadable == one.unreadable && alone.threads == std::set<int>{0};
    }));
}

TEST_F(SharedFolderWalkTest, StopEndsTheWalkOnEveryThread)
{
    constexpr int kThreads = 4;
    std::atomic<int> visits{0};
    std::atomic<int> atStop{0};
    fs::walkFolderShared(openFolder(dir.path()), kThreads, [&](const fs::WalkEntry &entry, int) {
        const int visit = ++visits;
        if (entry.type() == fs::EntryType::regularFile && entry.level() == 4) {
            atStop = visit;
            return fs::WalkAction::Stop;
        }
        return fs::WalkAction::Continue;
    });
    ASSERT_GT(atStop.load(), 0);
    // Only the visits already under way on the other threads come after it.
    EXPECT_LE(visits.load(), atStop.load() + kThreads - 1);
    EXPECT_LT(visits.load(), 12 * 18);
}

// Deep below, where folders are no longer handed between threads (their paths and orders
// would be copied once per level), a shared walk still meets everything at its level.
TEST(SharedFolderWalkDeepTest, AChainDeeperThanTheHandedLevelsIsWalkedWhole)
{
    TempDir dir;
    QString chain;
    for (int level = 1; level <= 120; ++level) {
        chain += QStringLiteral("c/");
        dir.write(chain + QStringLiteral("file"), "f");
    }
    std::mutex mutex;
    QMap<int, QStringList> namesByLevel;
    fs::walkFolderShared(openFolder(dir.path()), 4, [&](const fs::WalkEntry &entry, int) {
        const std::lock_guard lock(mutex);
        namesByLevel[entry.level()].append(QString::fromUtf8(entry.name()));
        return fs::WalkAction::Continue;
    });
    ASSERT_EQ(namesByLevel.size(), 121);
    EXPECT_EQ(namesByLevel[1], QStringList{u"c"_qs});
    for (int level = 2; level <= 120; ++level) {
        namesByLevel[level].sort();
        EXPECT_EQ(namesByLevel[level], (QStringList{u"c"_qs, u"file"_qs})) << level;
    }
    EXPECT_EQ(namesByLevel[121], QStringList{u"file"_qs});
}

// Names as the file system holds them: any bytes but "/" and NUL.
TEST(FolderWalkNamesTest, NamesThatAreNoUtf8StayAsTheyAre)
{
    TempDir dir;
    const QByteArray base = QFile::encodeName(dir.path());
    // The byte 0xff never occurs in UTF-8, and 0xe9 would have to be followed by continuation
    // bytes, not by a dot. The paths are joined as bytes because a round trip through QString
    // would not preserve such names.
    for (const char *name : {"Bad\xff.app", "Caf\xe9.app"})
        ASSERT_EQ(::mkdir(QByteArray(base + '/' + name).constData(), 0755), 0);
    QByteArrayList names;
    fs::walkFolder(openFolder(dir.path()), [&](const fs::WalkEntry &entry) {
        names.append(entry.relativePath().toByteArray());
        return fs::WalkAction::Continue;
    });
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (QByteArrayList{"Bad\xff.app", "Caf\xe9.app"}));
    for (const char *name : {"Bad\xff.app", "Caf\xe9.app"}) // QDir cannot name them
        ::rmdir(QByteArray(base + '/' + name).constData());
}

// Deeper than the descriptors the walk keeps open, and longer than any path the kernel
// takes whole: every entry is still reached, and the walk goes on after it.
TEST(FolderWalkDeepTest, PathLengthAndDepthDoNotLimitTheWalk)
{
    TempDir dir;
    const QByteArray component(60, 'd');
    constexpr int kDepth = 300; // 18,300 bytes of path
    ASSERT_EQ(::mkdir(QFile::encodeName(dir.file(u"deep"_qs)).constData(), 0755), 0);
    int folder =
        ::open(QFile::encodeName(dir.file(u"deep"_qs)).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    // Each level is made relative to its parent's descriptor, so the kernel only ever sees a
    // 60-byte name. The parent is closed before moving on, which keeps the setup itself at one or
    // two open folders.
    for (int level = 0; level < kDepth; ++level) {
        ASSERT_EQ(::mkdirat(folder, component.constData(), 0755), 0);
        const int next = ::openat(folder, component.constData(), O_RDONLY | O_DIRECTORY);
        ::close(folder);
        folder = next;
        ASSERT_GE(folder, 0);
    }
    const int leaf = ::openat(folder, "leaf", O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(::write(leaf, "x", 1), 1);
    ::close(leaf);
    ::close(folder);
    dir.write(u"later"_qs, "y"); // a sibling, met before or after the deep folder

    int deepest = 0;
    qint64 leafSize = -1;
    int openAtLeaf = 0;
    QStringList topLevel;
    fs::walkFolder(openFolder(dir.path()), [&](const fs::WalkEntry &entry) {
        deepest = std::max(deepest, entry.level());
        if (entry.level() == 1)
            topLevel.append(QString::fromUtf8(entry.name()));
        if (entry.name() == "leaf") {
            leafSize = entry.openFile()->size();
            openAtLeaf = static_cast<int>(QDir(u"/proc/self/fd"_qs).entryList(QDir::Files).size());
        }
        return fs::WalkAction::Continue;
    });
    // "deep" is level 1, the 300 nested folders are levels 2 to 301, and the leaf is level 302.
    EXPECT_EQ(deepest, kDepth + 2);
    EXPECT_EQ(leafSize, 1);
    // The file system decides which sibling comes first, so only the set of names is compared.
    // "later" must be there even if the walk had to climb back out of the deep folder to reach it.
    topLevel.sort();
    EXPECT_EQ(topLevel, (QStringList{u"deep"_qs, u"later"_qs}));
    if (QDir(u"/proc/self/fd"_qs).exists()) {
        EXPECT_LT(openAtLeaf, 100); // not one descriptor per level
    }
    // QDir cannot remove what the kernel cannot name whole; rm walks from open folders too.
    EXPECT_EQ(QProcess::execute(u"rm"_qs, {u"-rf"_qs, dir.file(u"deep"_qs)}), 0);
}

} // namespace
} // namespace archvane
