#include "persistence/scan_cache_store.h"

#include "report_items.h"
#include "support/temp_dir.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace archvane {
namespace {

using namespace Qt::StringLiterals;

// Whole seconds in UTC, because the file stores the date without a fraction: milliseconds would be
// lost and the loaded snapshot would not compare equal.
const QDateTime kScannedAt(QDate(2026, 1, 5), QTime(10, 15, 30), Qt::UTC);

class ScanCacheStoreTest : public ::testing::Test {
protected:
    test::TempDir dir;
    // Members are initialised in the order they are declared, so dir has to stand before
    // cacheFile, and cacheFile before store.
    QString cacheFile = dir.file(QStringLiteral("Archvane/scan-cache-v1.json"));
    ScanCacheStore store{cacheFile};
    QList<ScanItem> items = test::reportItems();
    ScanOptions options = [] {
        ScanOptions o;
        o.includeSystemApps = true;
        o.includeAudioPlugins = false;
        return o;
    }();

    QByteArray fileBytes() const
    {
        QFile file(cacheFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(ScanCacheStoreTest, SavesIntoANewFolderAndLoadsTheSameSnapshot)
{
    items[0].lastModified = QDateTime(QDate(2025, 12, 1), QTime(8, 0, 0), Qt::UTC);
    EXPECT_TRUE(store.save(items, options, kScannedAt));
    const auto snapshot = store.load();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(*snapshot, (CachedScanSnapshot{2, kScannedAt, options, items}));
}

TEST_F(ScanCacheStoreTest, WritesCompactJsonWithSlashesAsWrittenAndIsoDates)
{
    EXPECT_TRUE(store.save(items, options, kScannedAt.addMSecs(600)));
    const QByteArray bytes = fileBytes();
    EXPECT_TRUE(bytes.contains(R"("path":"/usr/local/bin/launch-script")"));
    EXPECT_FALSE(bytes.contains("\\/"));
    EXPECT_FALSE(bytes.contains('\n'));
    EXPECT_TRUE(bytes.contains(R"("scannedAt":"2026-01-05T10:15:30Z")"));
    EXPECT_TRUE(bytes.contains(R"("schemaVersion":2)"));
}

// Version 2 only added values (the package kind, the Homebrew source, the folders of a
// folder scan): a file that an earlier version wrote is read as it is.
TEST_F(ScanCacheStoreTest, ReadsTheFilesOfSchemaVersionOne)
{
    EXPECT_TRUE(store.save(items, options, kScannedAt));
    const QByteArray version2 = fileBytes();
    ASSERT_FALSE(version2.contains("\"folders\""));
    dir.write(QStringLiteral("Archvane/scan-cache-v1.json"),
              QByteArray(version2).replace(R"("schemaVersion":2)", R"("schemaVersion":1)"));
    const auto snapshot = store.load();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(*snapshot, (CachedScanSnapshot{1, kScannedAt, options, items}));
}

// A cache written before an option existed lacks its key: the items come back, and the option
// has the value a new install has. A key that a later version wrote is passed over.
TEST_F(ScanCacheStoreTest, ReadsACacheWrittenBeforeAnOptionExisted)
{
    EXPECT_TRUE(store.save(items, options, kScannedAt));
    const QByteArray written = fileBytes();
    const QByteArray writtenOptions =
        R"("options":{"includeApplications":true,"includeSystemApps":true,)"
        R"("includeCommandLineTools":true,"includeLaunchServices":true,)"
        R"("includeAudioPlugins":false,"includeExtensions":true,"includeRuntimes":true})";
    ASSERT_TRUE(written.contains(writtenOptions));

    const ScanOptions fresh;
    ScanOptions noAudioPluginsKey = options;
    noAudioPluginsKey.includeAudioPlugins = fresh.includeAudioPlugins;
    ScanOptions withFolders = options;
    withFolders.folders = {QStringLiteral("/opt/tree")};
    struct Row {
        const char *what;
        QByteArray options;
        ScanOptions expected;
    };
    const Row rows[] = {
        {"no key at all", R"("options":{})", fresh},
        {"one key missing",
         R"("options":{"includeApplications":true,"includeSystemApps":true,)"
         R"("includeCommandLineTools":true,"includeLaunchServices":true,"includeExtensions":true})",
         noAudioPluginsKey},
        {"only the folders",
         R"("options":{"folders":["/opt/tree"],"includeSystemApps":true,"includeAudioPlugins":false})",
         withFolders},
        {"a key of a later version",
         R"("options":{"includeFonts":false,"includeSystemApps":true,"includeAudioPlugins":false,)"
         R"("includeScreenSavers":{"depth":[1,2]}})",
         options},
    };
    ASSERT_NE(noAudioPluginsKey, options);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        dir.write(QStringLiteral("Archvane/scan-cache-v1.json"),
                  QByteArray(written).replace(writtenOptions, row.options));
        const auto snapshot = store.load();
        ASSERT_TRUE(snapshot);
        EXPECT_EQ(*snapshot, (CachedScanSnapshot{2, kScannedAt, row.expected, items}));
    }
}

TEST_F(ScanCacheStoreTest, KeepsPackagesFormulaeAndTheFoldersOfAFolderScan)
{
    ScanItem package = items.first();
    package.kind = ItemKind::package;
    package.rosettaHelpers = {QStringLiteral("build/Release/watcher.node")};
    ScanItem formula = items.first();
    formula.kind = ItemKind::commandLineTool;
    formula.updateSource = UpdateSource::homebrew;
    ScanOptions folderScan = options;
    folderScan.folders = {QStringLiteral("/Users/anna/project"), QStringLiteral("/opt/tree")};
    EXPECT_TRUE(store.save({package, formula}, folderScan, kScannedAt));
    EXPECT_TRUE(fileBytes().contains(R"("folders":["/Users/anna/project","/opt/tree"])"));
    const auto snapshot = store.load();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(*snapshot, (CachedScanSnapshot{2, kScannedAt, folderScan, {package, formula}}));
}

TEST_F(ScanCacheStoreTest, EmptyResultIsAValidSnapshot)
{
    EXPECT_TRUE(store.save({}, options, kScannedAt));
    const auto snapshot = store.load();
    ASSERT_TRUE(snapshot);
    EXPECT_TRUE(snapshot->items.isEmpty());
    EXPECT_EQ(snapshot->options, options);
}

TEST_F(ScanCacheStoreTest, LoadRejectsEveryDamagedFile)
{
    EXPECT_TRUE(store.save(items, options, kScannedAt));
    const QByteArray good = fileBytes();
    ASSERT_TRUE(store.load());
    QByteArray withoutPath = good;
    withoutPath.replace(R"("path":"/Applications/Mixer.app",)", "");
    ASSERT_NE(withoutPath, good);
    QByteArray unknownKind = good;
    unknownKind.replace(R"("kind":"commandLineTool")", R"("kind":"daemon")");
    ASSERT_NE(unknownKind, good);
    QByteArray badResult = good;
    badResult.replace(R"({"noFeed":{}})", R"({"noFeed":{},"checking":{}})");
    ASSERT_NE(badResult, good);

    struct Row {
        const char *what;
        QByteArray bytes;
    };
    const Row rows[] = {
        {"empty file", QByteArray()},
        {"not JSON", QByteArrayLiteral("schemaVersion=1")},
        {"truncated", good.left(good.size() / 2)},
        {"schema 3", QByteArray(good).replace(R"("schemaVersion":2)", R"("schemaVersion":3)")},
        {"schema 0", QByteArray(good).replace(R"("schemaVersion":2)", R"("schemaVersion":0)")},
        {"schema as text",
         QByteArray(good).replace(R"("schemaVersion":2)", R"("schemaVersion":"2")")},
        {"an item without path", withoutPath},
        {"unknown kind", unknownKind},
        {"two update results", badResult},
        {"no options",
         QByteArrayLiteral(R"({"schemaVersion":2,"scannedAt":"2026-01-05T10:15:30Z","items":[]})")},
        {"folders not a list",
         QByteArray(good).replace(R"("includeExtensions":)",
                                  R"("folders":"/tmp","includeExtensions":)")},
        {"a folder not a text",
         QByteArray(good).replace(R"("includeExtensions":)",
                                  R"("folders":["/tmp",1],"includeExtensions":)")},
        {"a flag as text",
         QByteArray(good).replace(R"("includeExtensions":true)", R"("includeExtensions":"true")")},
        {"a flag null",
         QByteArray(good).replace(R"("includeSystemApps":true)", R"("includeSystemApps":null)")},
        {"options not an object",
         QByteArrayLiteral(
             R"({"schemaVersion":2,"scannedAt":"2026-01-05T10:15:30Z","options":[],"items":[]})")},
        {"scannedAt not a date", QByteArray(good).replace(R"("scannedAt":"2026-01-05T10:15:30Z")",
                                                          R"("scannedAt":"gestern")")},
        {"an array", QByteArrayLiteral("[]")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        dir.write(QStringLiteral("Archvane/scan-cache-v1.json"), row.bytes);
        EXPECT_EQ(store.load(), std::nullopt);
    }
    QFile::remove(cacheFile);
    EXPECT_EQ(store.load(), std::nullopt);
}

// A valid snapshot grown past the limit (sparse: a few kilobytes on disk) is not read at all:
// standard error names it, the app scans as on a first start, and the next save replaces it.
TEST_F(ScanCacheStoreTest, AFileOverTheLimitIsNotReadAndIsReplacedByTheNextSave)
{
    for (const qint64 size : {ScanCacheStore::kMaxFileSize + 1, qint64(100) << 30}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(store.save(items, options, kScannedAt));
        QFile file(cacheFile);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.resize(size));
        testing::internal::CaptureStderr();
        EXPECT_EQ(store.load(), std::nullopt);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  QString(cacheFile + QStringLiteral(": not read, larger than 67108864 bytes\n"))
                      .toStdString());
    }
    EXPECT_TRUE(store.save(items, options, kScannedAt));
    ASSERT_TRUE(store.load());
    EXPECT_EQ(store.load()->items, items);
}

// The bounds hold on both sides. A cache of more items, or of more paths in the items' lists,
// than any real machine holds is not restored (what it would take in memory grows with them),
// and standard error says so; one at the bounds is. A save beyond any bound fails with its
// reason and leaves the previous file: written, it would replace a cache that can be read
// with one that cannot.
TEST_F(ScanCacheStoreTest, NothingBeyondTheBoundsIsReadOrWritten)
{
    QList<ScanItem> many;
    many.reserve(ScanCacheStore::kMaxItems + 1);
    for (qsizetype i = 0; i <= ScanCacheStore::kMaxItems; ++i)
        many.append(items[i % items.size()]);
    // One item with a helper more than the bound, each the same short text.
    QList<ScanItem> listing{items.first()};
    listing.first().rosettaHelpers = QStringList(ScanCacheStore::kMaxListedPaths + 1, u"a"_s);
    // One text shared by every item (no copy in memory) makes the file larger than the bound.
    const QString longName(ScanCacheStore::kMaxFileSize / 1000, QLatin1Char('n'));
    QList<ScanItem> large(1000, items.first());
    for (ScanItem &item : large)
        item.name = longName;
    const struct {
        const char *what;
        const QList<ScanItem> &items;
        const char *notRead; // after "PATH: not read, ", nothing for a file too large to write
        const char *reason;
    } overTheBound[] = {
        {"one item more", many, "more than 100000 items",
         "Der Scan hat mehr als 100000 Objekte, mehr als der Cache fasst."},
        {"one listed path more", listing, "more than 500000 listed paths",
         "Der Scan nennt mehr als 500000 Pfade in seinen Listen, mehr als der Cache fasst."},
        {"larger than the file bound", large, nullptr,
         "Der Scan braucht mehr als 64 MiB, mehr als der Cache fasst."},
    };
    for (const auto &c : overTheBound) {
        SCOPED_TRACE(c.what);
        if (c.notRead) {
            dir.write(
                QStringLiteral("Archvane/scan-cache-v1.json"),
                encodeSnapshot({ScanCacheStore::kSchemaVersion, kScannedAt, options, c.items}));
            testing::internal::CaptureStderr();
            EXPECT_EQ(store.load(), std::nullopt);
            EXPECT_EQ(
                testing::internal::GetCapturedStderr(),
                QString(cacheFile + u": not read, "_s + QString::fromUtf8(c.notRead) + u"\n"_s)
                    .toStdString());
        }
        ASSERT_TRUE(store.save(items, options, kScannedAt));
        const QByteArray previous = fileBytes();
        testing::internal::CaptureStdout();
        const Result<void> saved = store.save(c.items, options, kScannedAt);
        const std::string output = testing::internal::GetCapturedStdout();
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error().message, QString::fromUtf8(c.reason));
        EXPECT_EQ(output,
                  "Scan-Cache konnte nicht gespeichert werden: " + std::string(c.reason) + "\n");
        EXPECT_EQ(fileBytes(), previous);
        EXPECT_EQ(QDir(dir.file(QStringLiteral("Archvane"))).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("scan-cache-v1.json")}); // nothing left beside it
    }

    many.removeLast();
    listing.first().rosettaHelpers.removeLast();
    for (const QList<ScanItem> *atTheBound : {&many, &listing}) {
        ASSERT_TRUE(store.save(*atTheBound, options, kScannedAt));
        const auto restored = store.load();
        ASSERT_TRUE(restored);
        EXPECT_EQ(restored->items, *atTheBound);
    }
}

// The items are read a batch at a time: a list of many batches comes back whole and in
// order, from the file and from its bytes, and a text that many items repeat is held once
// for all of them, whichever batch they came in.
TEST_F(ScanCacheStoreTest, ALargeCacheIsReadInBatchesWithItsRepeatedTextsHeldOnce)
{
    QList<ScanItem> many;
    for (int i = 0; i < 8000; ++i) {
        ScanItem item = items[i % items.size()];
        item.id = QUuid::createUuid();
        item.vendor = QStringLiteral("Vendor %1").arg(i % 3);
        many.append(item);
    }
    ASSERT_TRUE(store.save(many, options, kScannedAt));
    ASSERT_GT(fileBytes().size(), 4 * 512 * 1024);
    // Saved a piece at a time, the same text as made whole.
    EXPECT_EQ(fileBytes(),
              encodeSnapshot({ScanCacheStore::kSchemaVersion, kScannedAt, options, many}));
    const auto restored = store.load();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->items, many);
    EXPECT_EQ(restored->items.first().vendor->constData(),
              restored->items[7998].vendor->constData()); // 7998 = 3 × 2666
    const auto decoded = decodeSnapshot(fileBytes());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->items, many);
}

TEST_F(ScanCacheStoreTest, ARejectedFileIsReplacedByTheNextSave)
{
    dir.write(QStringLiteral("Archvane/scan-cache-v1.json"),
              R"({"schemaVersion":3,"scannedAt":"2026-01-05T10:15:30Z","options":{},"items":[]})");
    ASSERT_EQ(store.load(), std::nullopt);
    EXPECT_TRUE(store.save(items, options, kScannedAt));
    ASSERT_TRUE(store.load());
    EXPECT_EQ(store.load()->items, items);
}

// The application quits while the file is read: the reading ends, in the items as well.
TEST_F(ScanCacheStoreTest, AStoppedReadGivesNothing)
{
    EXPECT_TRUE(store.save(items, options, kScannedAt));
    std::stop_source quit;
    quit.request_stop();
    ASSERT_TRUE(store.load());
    EXPECT_EQ(store.load(quit.get_token()), std::nullopt);
    const QByteArray bytes = fileBytes();
    ASSERT_TRUE(decodeSnapshot(bytes));
    EXPECT_FALSE(decodeSnapshot(bytes, quit.get_token()));
}

TEST_F(ScanCacheStoreTest, WithoutASupportFolderNothingIsReadOrWritten)
{
    const ScanCacheStore nowhere(std::nullopt);
    EXPECT_EQ(nowhere.cacheURL(), std::nullopt);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(nowhere.save(items, options, kScannedAt));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(nowhere.load(), std::nullopt);
}

TEST_F(ScanCacheStoreTest, FolderThatCannotBeMadePrintsOneLine)
{
    dir.write(QStringLiteral("blocker"), "a file where the folder should be");
    const ScanCacheStore blocked(dir.file(QStringLiteral("blocker/Archvane/scan-cache-v1.json")));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(blocked.save(items, options, kScannedAt));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output.rfind("Scan-Cache konnte nicht gespeichert werden: ", 0), 0u) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1);
}

// Root ignores permissions, but not the file size limit: it makes the write itself fail, of
// the only piece of a small save, or of one of a large save after the first pieces went
// out.
TEST_F(ScanCacheStoreTest, FailedWriteLeavesThePreviousFileIntact)
{
    QList<ScanItem> many;
    for (int i = 0; i < 8000; ++i)
        many.append(items[i % items.size()]);
    const struct {
        const char *what;
        const QList<ScanItem> &items;
        rlim_t fileSizeLimit;
    } cases[] = {
        {"a small save", items, 1024},       // several kilobytes
        {"a large save", many, 1024 * 1024}, // several megabytes
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(
            encodeSnapshot({ScanCacheStore::kSchemaVersion, kScannedAt, options, c.items}).size(),
            qsizetype(c.fileSizeLimit));
        EXPECT_TRUE(store.save({}, options, kScannedAt));
        const QByteArray previous = fileBytes();
        ASSERT_FALSE(previous.isEmpty());

        rlimit original{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = original;
        small.rlim_cur = c.fileSizeLimit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(store.save(c.items, options, kScannedAt));
        const std::string output = testing::internal::GetCapturedStdout();
        setrlimit(RLIMIT_FSIZE, &original);
        std::signal(SIGXFSZ, oldHandler);

        EXPECT_EQ(output.rfind("Scan-Cache konnte nicht gespeichert werden: ", 0), 0u) << output;
        EXPECT_EQ(fileBytes(), previous);
        EXPECT_EQ(dir.path() + QStringLiteral("/Archvane"), QFileInfo(cacheFile).absolutePath());
        EXPECT_EQ(QDir(dir.file(QStringLiteral("Archvane"))).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("scan-cache-v1.json")}); // no temporary file left
    }
}

TEST_F(ScanCacheStoreTest, BackgroundSavesWorkOnCopiesAndFinishInOrder)
{
    QList<ScanItem> changing = items;
    // Each round adds one item and one second, so the 20 snapshots differ. If the saves finished
    // out of order, the file would end with an earlier, shorter list and the checks for the full
    // list and second 20 would fail.
    for (int round = 1; round <= 20; ++round) {
        changing.append(items[round % items.size()]);
        store.saveInBackground(changing, options, kScannedAt.addSecs(round));
    }
    const QList<ScanItem> expected = changing;
    changing.clear(); // the queued saves hold their own copies
    // Saves may still be queued here; without this wait, load could find an older snapshot or no
    // file.
    ScanCacheStore::waitForBackgroundSaves();
    const auto snapshot = store.load();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->items, expected);
    EXPECT_EQ(snapshot->scannedAt, kScannedAt.addSecs(20));
}

TEST(ScanCacheStoreLocation, DefaultFileIsInTheApplicationsSupportFolder)
{
    // Test mode makes Qt name a separate test location instead of the user's own. It applies to
    // the whole process, so it must be on before either side of the comparison is computed and off
    // again for later tests.
    QStandardPaths::setTestModeEnabled(true);
    const QString support = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    EXPECT_EQ(ScanCacheStore().cacheURL(),
              support + QStringLiteral("/Archvane/scan-cache-v1.json"));
    QStandardPaths::setTestModeEnabled(false);
}

// Each scanned volume, home or set of users has a cache of its own beside this Mac's.
TEST(ScanCacheStoreLocation, EachScannedVolumeHasAFileOfItsOwn)
{
    QStandardPaths::setTestModeEnabled(true);
    const auto fileFor = [](const QString &root, std::optional<QString> home = std::nullopt,
                            bool allUsers = false) {
        ScanLocations locations{root, std::move(home)};
        locations.allUsers = allUsers;
        return ScanCacheStore::cacheFileFor(locations);
    };
    EXPECT_EQ(ScanCacheStore::cacheFileFor({}), ScanCacheStore::defaultCacheFile());
    const QList<std::optional<QString>> files = {
        ScanCacheStore::defaultCacheFile(),
        fileFor(u"/Volumes/Mac"_s),
        fileFor(u"/Volumes/Other Mac"_s),
        fileFor(u"/Volumes/Mac"_s, u"/Volumes/Mac/Users/anna"_s),
        fileFor(u"/Volumes/Mac"_s, std::nullopt, true),
        fileFor(u"/"_s, std::nullopt, true),
        fileFor(u"/"_s, u"/home/ben"_s)};
    for (qsizetype i = 0; i < files.size(); ++i) {
        ASSERT_TRUE(files[i].has_value());
        EXPECT_EQ(QFileInfo(*files[i]).path(), QFileInfo(*files[0]).path());
        for (qsizetype j = 0; j < i; ++j)
            EXPECT_NE(files[i], files[j]) << i << " " << j;
    }
    EXPECT_EQ(fileFor(u"/Volumes/Mac/"_s), fileFor(u"/Volumes/Mac"_s));
    QStandardPaths::setTestModeEnabled(false);
}

} // namespace
} // namespace archvane
