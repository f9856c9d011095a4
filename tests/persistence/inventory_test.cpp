/*
 * Round-trips scan results through the SQLite inventory and the JSON report, then feeds both
 * readers damaged input and expects an error that names the cause. The SQLite tests write into a
 * temporary directory through writeInventory. They look at the file with Sql, a plain connection
 * that shares nothing with the project's reader, and load it again with readInventory. Items are
 * compared as one joined line from itemReportFields, facts as a whole with ==. The expected texts
 * rest on the fixed machine and time below and on the order of the shared item list.
 */
#include "persistence/inventory.h"

#include "persistence/report_export.h"
#include "persistence/report_reader.h"
#include "persistence/report_record.h"
#include "platform/output_file.h"
#include "platform/read_only_file.h"
#include "report_items.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>

namespace archvane {
namespace {

// The argument has three meanings: an empty list says that no folder was left unread, a filled
// list names the unread ones, and std::nullopt leaves it unsaid. The default is the empty list, so
// kFacts describes a complete scan.
ScanContext annasScan(std::optional<QStringList> unreadFolders = QStringList())
{
    MachineIdentity machine;
    machine.computerName = QStringLiteral("Annas MacBook Pro");
    machine.hostName = QStringLiteral("anna-mbp");
    machine.localHostName = QStringLiteral("Annas-MacBook-Pro");
    machine.hardwareUUID = QStringLiteral("4C4C4544-0031-3510-8030-B4C04F4E3332");
    machine.serialNumber = QStringLiteral("C02XK1ZJJGH5");
    // UTC keeps the stored text the same in every time zone: the scan row is expected to hold
    // 2026-01-05T10:15:30Z.
    return {machine, QDateTime(QDate(2026, 1, 5), QTime(10, 15, 30), Qt::UTC),
            std::move(unreadFolders)};
}

// The first test spells these values out again in its expected scan row, so a change here has to
// be made there too.
const InventoryFacts kFacts{QStringLiteral("Version 14.5 (Build 23F79)"),
                            QStringLiteral("appleSilicon"), true, QStringLiteral("1.0.0"),
                            annasScan()};

// A connection of the test's own, with plain SQL.
class Sql {
public:
    // Read-only by default, so looking at an inventory cannot alter it. Neither mode used here
    // includes SQLITE_OPEN_CREATE, so a wrong path fails instead of making an empty database.
    explicit Sql(const QString &path, int flags = SQLITE_OPEN_READONLY)
    {
        sqlite3 *db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr),
                  SQLITE_OK);
        // Taken over even when opening failed, because SQLite usually hands out a handle then too,
        // and it still has to be closed.
        m_db.reset(db);
    }
    // Every row, its columns joined with "|", NULL as "NULL".
    QStringList rows(const char *sql) const
    {
        QStringList rows;
        sqlite3_stmt *statement = nullptr;
        // EXPECT and not ASSERT, since gtest's fatal checks return nothing and this method returns
        // a list. A failed prepare leaves the statement null, so the loop is skipped and the
        // result is empty.
        EXPECT_EQ(sqlite3_prepare_v2(m_db.get(), sql, -1, &statement, nullptr), SQLITE_OK)
            << sqlite3_errmsg(m_db.get());
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            QStringList columns;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                // SQLite converts numbers to text here and gives a null pointer for NULL. The text
                // belongs to the statement and lasts only until the next step, hence the copy into
                // a QString.
                const auto *text = sqlite3_column_text(statement, i);
                columns.append(text ? QString::fromUtf8(reinterpret_cast<const char *>(text))
                                    : QStringLiteral("NULL"));
            }
            rows.append(columns.join(QLatin1Char('|')));
        }
        // Has to happen before the connection closes: sqlite3_close refuses while a statement is
        // still open. A null statement is accepted and ignored.
        sqlite3_finalize(statement);
        return rows;
    }
    // Runs every statement in the text in turn and stops at the first that fails, so one hostile
    // case can drop and recreate several tables.
    void execute(const QByteArray &sql) const
    {
        char *message = nullptr;
        EXPECT_EQ(sqlite3_exec(m_db.get(), sql.constData(), nullptr, nullptr, &message), SQLITE_OK)
            << (message ? message : "");
        // SQLite allocated the message, so SQLite has to free it; it stays null on success, which
        // sqlite3_free accepts.
        sqlite3_free(message);
    }

private:
    struct Closer {
        void operator()(sqlite3 *db) const { sqlite3_close(db); }
    };
    // Keeps the connection open as long as the object lives. The replacement test depends on this:
    // its old reader must stay on the file it first opened.
    std::unique_ptr<sqlite3, Closer> m_db;
};

// The inventory written as the command-line program writes it.
Result<void> writeInventory(const QString &path, const QList<ScanItem> &items,
                            const InventoryFacts &facts)
{
    // The database is built completely before the path comes into play, so an error at this stage
    // leaves whatever is at the path as it was.
    const auto database = inventoryDatabase(items, facts);
    EXPECT_TRUE(database) << database.error().message.toStdString();
    if (!database)
        return database.error();
    return fs::writeOutput(path, *database);
}

// Flattens an item to one line by way of its report record, so a failed comparison prints readable
// text. An absent text becomes "-" and an absent size -1, which keeps an unknown size apart from a
// size of 0. The kernel mark, the left-over versions and the damage are not part of the line.
QString itemReportFields(const ScanItem &item)
{
    const ReportRecord r = reportRecord(item, {});
    return QStringList{r.name,
                       r.kind,
                       r.status,
                       r.architectures.join(u','),
                       r.rosettaHelpers.join(u','),
                       r.vendor.value_or(u"-"_qs),
                       r.version.value_or(u"-"_qs),
                       r.bundleIdentifier.value_or(u"-"_qs),
                       r.category.value_or(u"-"_qs),
                       r.updateSource,
                       QString::number(r.sizeBytes.value_or(-1)),
                       r.path}
        .join(u'|');
}

TEST(Inventory, WritesTheSchemaTheFactsAndEveryItemReadBackWithSqlite)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("inventory.sqlite"));
    const QList<ScanItem> items = test::reportItems();
    ASSERT_TRUE(writeInventory(path, items, kFacts));

    const Sql sql(path);
    EXPECT_EQ(sql.rows("PRAGMA user_version"), QStringList{QStringLiteral("3")});
    // SELECT * pins the number and order of the columns as well as their values. The computer name
    // shows up twice because, with no given name, it also serves as the machine's name. The last
    // column is the item count.
    EXPECT_EQ(sql.rows("SELECT * FROM scan"),
              QStringList{QStringLiteral("3|Annas MacBook Pro|Annas MacBook Pro|anna-mbp|"
                                         "Annas-MacBook-Pro|4C4C4544-0031-3510-8030-B4C04F4E3332|"
                                         "C02XK1ZJJGH5|NULL|NULL|1|Version 14.5 (Build 23F79)|"
                                         "appleSilicon|1|2026-01-05T10:15:30Z|1.0.0|%1")
                              .arg(items.size())});
    EXPECT_EQ(sql.rows("SELECT count(*) FROM unreadFolders"), QStringList{QStringLiteral("0")});
    EXPECT_EQ(sql.rows("SELECT count(*) FROM items"), QStringList{QString::number(items.size())});
    // Needs attention: Intel without a native copy, or native with Intel parts.
    const QStringList attention =
        sql.rows("SELECT name, status, urgency FROM items WHERE needsAttention = 1 ORDER BY id");
    // Without this the loop below would pass on an empty result and check nothing.
    ASSERT_FALSE(attention.isEmpty());
    for (const QString &row : attention) {
        // The name comes first in the row and may be anything, so only the status and urgency at
        // the end are compared.
        EXPECT_TRUE(row.endsWith(u"|needsRosetta|breaksOnMacOS28") ||
                    row.endsWith(u"|native|partiallyAffected"))
            << row.toStdString();
    }
    // Each helper row belongs to its item; absent values are NULL.
    QStringList expectedHelpers;
    // Ids count from 1 in list order: a helper of items[0] is expected as "1|" and its path, one
    // of items[1] as "2|" and its path. Ordering by rowid returns the rows as they were inserted.
    for (qsizetype i = 0; i < items.size(); ++i) {
        for (const QString &helper : items[i].rosettaHelpers)
            expectedHelpers.append(QString::number(i + 1) + u'|' + helper);
    }
    EXPECT_EQ(sql.rows("SELECT itemId, path FROM helpers ORDER BY rowid"), expectedHelpers);
    // IS NULL does not match empty text, so a missing vendor stored as '' would make this count
    // too low.
    EXPECT_EQ(sql.rows("SELECT count(*) FROM items WHERE vendor IS NULL"),
              QStringList{QString::number(
                  std::count_if(items.begin(), items.end(),
                                [](const ScanItem &item) { return !item.vendor.has_value(); }))});

    const auto inventory = readInventory(path);
    ASSERT_TRUE(inventory) << inventory.error().message.toStdString();
    EXPECT_EQ(inventory->facts, kFacts);
    // Fatal, because the loop below uses one index for both lists.
    ASSERT_EQ(inventory->items.size(), items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        EXPECT_EQ(itemReportFields(inventory->items[i]), itemReportFields(items[i])) << i;
}

// Completeness is told, or not; a machine named by the administrator keeps that name.
TEST(Inventory, ScanContextReadsBack)
{
    ScanContext named = annasScan({{QStringLiteral("/Users/anna/Library/Mail"),
                                    QStringLiteral("/Library/Application Support/Locked")}});
    named.machine.givenName = QStringLiteral("Empfang 2");
    // An identifier that is absent must come back absent. If it were read as empty text, the
    // comparison of the facts would fail.
    named.machine.hardwareUUID.reset();
    for (const ScanContext &context : {annasScan(), annasScan(std::nullopt), named}) {
        SCOPED_TRACE(context.machine.name().toStdString());
        test::TempDir dir;
        const QString path = dir.file(QStringLiteral("inventory.sqlite"));
        InventoryFacts facts = kFacts;
        facts.scan = context;
        ASSERT_TRUE(writeInventory(path, test::reportItems(), facts));
        const auto inventory = readInventory(path);
        ASSERT_TRUE(inventory) << inventory.error().message.toStdString();
        EXPECT_EQ(inventory->facts, facts);
        // complete() has three answers, so whether there is one is asked before it is
        // dereferenced. No answer is expected as NULL in the table, not as 0, which would claim
        // that folders were left unread.
        const QString complete = !context.complete()   ? QStringLiteral("NULL")
                                 : *context.complete() ? QStringLiteral("1")
                                                       : QStringLiteral("0");
        EXPECT_EQ(Sql(path).rows("SELECT machineName, complete FROM scan"),
                  QStringList{context.machine.name() + u'|' + complete});
    }
}

TEST(Inventory, JsonReportReadsBackToTheSameFields)
{
    const QList<ScanItem> items = test::reportItems();
    const auto read = readJsonReport(*jsonReport(items, annasScan()));
    ASSERT_TRUE(read) << read.error().message.toStdString();
    EXPECT_EQ(read->schemaVersion, kReportSchemaVersion);
    EXPECT_EQ(read->machine, annasScan().machine);
    ASSERT_EQ(read->items.size(), items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        EXPECT_EQ(itemReportFields(read->items[i]), itemReportFields(items[i])) << i;
        // These three are missing from the line itemReportFields builds, so a loss in the JSON
        // round trip would go unnoticed without their own checks.
        EXPECT_EQ(read->items[i].architecture.kernelCode, items[i].architecture.kernelCode) << i;
        EXPECT_EQ(read->items[i].leftoverVersions, items[i].leftoverVersions) << i;
        EXPECT_EQ(read->items[i].damage, items[i].damage) << i;
    }

    // A report from before the version and the machine were written is still read.
    const auto old = readJsonReport(R"({"generatedAt": "2026-01-05T10:15:30Z", "itemCount": 0,
                                        "items": [], "tool": "Archvane"})");
    ASSERT_TRUE(old) << old.error().message.toStdString();
    // A missing version reads as 0, below the 1 that reports carry now, and a missing machine
    // stays absent instead of becoming one with empty names.
    EXPECT_EQ(old->schemaVersion, 0);
    EXPECT_FALSE(old->machine);
    // Nor does one from before the kernel mark, the left-over versions and the damage.
    QString withoutNewKeys = QString::fromUtf8(*jsonReport(items, annasScan()));
    // Each pattern takes the comma after the value along, so what remains is still valid JSON.
    // Only empty lists of left-over versions are removed; filled ones stay.
    withoutNewKeys.replace(u"\"kernelCode\": true,"_qs, QString())
        .replace(u"\"kernelCode\": false,"_qs, QString())
        .replace(u"\"leftoverVersions\": [],"_qs, QString())
        .remove(QRegularExpression(u"\"damage\": (null|\"[^\"]*\"),"_qs));
    // Proves that the patterns matched. If the report were spaced differently they would remove
    // nothing, and the test would read a current report without noticing.
    ASSERT_FALSE(withoutNewKeys.contains("\"kernelCode\""));
    ASSERT_FALSE(withoutNewKeys.contains("\"damage\""));
    const auto older = readJsonReport(withoutNewKeys.toUtf8());
    ASSERT_TRUE(older) << older.error().message.toStdString();
    ASSERT_EQ(older->items.size(), items.size());
    // The item at index 1 is the one that carries a damage text in the shared list, so an empty
    // value here comes from the removed key.
    EXPECT_FALSE(older->items[1].damage);

    // A damage of the wrong type is the fault of its item.
    QByteArray wrongDamage = *jsonReport(items, annasScan());
    // Changes every null damage in the report, so it does not matter which item the reader reaches
    // first.
    wrongDamage.replace("\"damage\": null,", "\"damage\": 7,");
    const auto refused = readJsonReport(wrongDamage);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().message.contains(u"damage"_qs))
        << refused.error().message.toStdString();
}

TEST(Inventory, ReplacesTheFileAtomically)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("inventory.sqlite"));
    const QList<ScanItem> items = test::reportItems();
    ASSERT_TRUE(writeInventory(path, items, kFacts));

    // A reader that opened the old inventory keeps seeing all of it.
    const Sql oldReader(path);
    // Asked before the replacement as well, so that the same count afterwards shows this
    // connection noticed nothing.
    ASSERT_EQ(oldReader.rows("SELECT count(*) FROM items"),
              QStringList{QString::number(items.size())});
    // Only one item this time, so the two inventories differ in their count. Had the file been
    // rewritten in place, the old reader would now find 1 or a broken database; with a new file
    // put at the path, it still holds the old one.
    ASSERT_TRUE(writeInventory(path, items.mid(0, 1), kFacts));
    EXPECT_EQ(oldReader.rows("SELECT count(*) FROM items"),
              QStringList{QString::number(items.size())});
    EXPECT_EQ(Sql(path).rows("SELECT count(*) FROM items"), QStringList{QStringLiteral("1")});
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    // The mask drops the bits for the file type. 0644 lets other accounts read the inventory,
    // which a file created for its owner alone, with 0600, would not.
    EXPECT_EQ(status.st_mode & 0777, 0644u);

    // A write that fails leaves the old file and nothing else.
    const QString blocked = dir.mkdir(QStringLiteral("blocked.sqlite"));
    const auto refused = writeInventory(blocked, items, kFacts);
    ASSERT_FALSE(refused);
    EXPECT_FALSE(refused.error().message.isEmpty());
    EXPECT_FALSE(
        writeInventory(dir.file(QStringLiteral("missing/inventory.sqlite")), items, kFacts));
    // Hidden entries are listed too, so a temporary file with a leading dot would be noticed. The
    // list comes sorted by name, and "missing" must not be in it: a failed write creates no parent
    // directory.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("blocked.sqlite"), QStringLiteral("inventory.sqlite")}));
    EXPECT_TRUE(QDir(blocked).isEmpty());
}

TEST(Inventory, HostileFilesAreErrorsNeverHangs)
{
    // The message is a part of the expected error. It makes sure that a case is refused for its
    // own reason and not for some other fault in the file.
    struct Case {
        const char *name;
        QByteArray sql; // run on a good inventory
        const char *message;
    };
    // X'41' is the letter A as a blob, so those cases differ from good data in type alone. The
    // 1100000 characters are there to exceed the text limit. The last case inserts 100001 rows,
    // one more than allowed even without the items already present, and adds 1000 to each id to
    // stay clear of theirs. The endless view is refused over the helpers table, which was
    // recreated without column types, so the schema is compared before any item is read.
    const Case cases[] = {
        {"another schema version", "PRAGMA user_version = 2", "Schemaversion 2"},
        {"no items table", "DROP TABLE items", "table items fehlt"},
        {"a further table", "CREATE TABLE notes (text)", "table notes gehört nicht zum Schema"},
        {"a further index", "CREATE INDEX by_name ON items (name)",
         "index by_name gehört nicht zum Schema"},
        {"a trigger", "CREATE TRIGGER t AFTER INSERT ON scan BEGIN SELECT 1; END",
         "trigger t gehört nicht zum Schema"},
        {"a view", "CREATE VIEW everything AS SELECT * FROM items",
         "view everything gehört nicht zum Schema"},
        {"a generated column",
         "ALTER TABLE items ADD COLUMN shown TEXT GENERATED ALWAYS AS (name) VIRTUAL",
         "table items weicht vom Schema ab"},
        {"a control character in a name", "CREATE TABLE \"a\x1b[2Jb\" (x)",
         "table a\\x1b[2Jb gehört"},
        {"complete yet with an unread folder", "INSERT INTO unreadFolders VALUES ('/Users')",
         "widerspricht"},
        {"an unread folder that is a blob",
         "UPDATE scan SET complete = 0; "
         "INSERT INTO unreadFolders VALUES (X'41')",
         "falschen Art"},
        {"no scan row", "DELETE FROM scan", "keine Zeile"},
        {"two scan rows", "INSERT INTO scan SELECT * FROM scan", "mehr als eine Zeile"},
        {"a name that is a blob", "UPDATE items SET name = X'41' WHERE id = 1", "falschen Art"},
        {"a size that is text", "UPDATE items SET sizeBytes = 'big' WHERE id = 1", "falschen Art"},
        {"an unknown status", "UPDATE items SET status = 'fine' WHERE id = 1", "unknown status"},
        {"a helper of no item", "INSERT INTO helpers VALUES (999, 'x')", "unbekannten Objekts 999"},
        {"a text over the limit", "UPDATE items SET path = printf('%.*c', 1100000, 'x')",
         "too big"},
        // Without views switched off, reading "items" would never end.
        {"items as an endless view",
         "DROP TABLE helpers; DROP TABLE items; CREATE TABLE helpers (itemId, path); "
         "CREATE VIEW items AS WITH RECURSIVE n(id) AS (SELECT 1 UNION ALL SELECT id + 1 FROM n) "
         "SELECT id, 'x' AS name, 'application' AS kind, 'native' AS status, '' AS "
         "architectures, NULL AS vendor, NULL AS teamIdentifier, NULL AS version, NULL AS "
         "buildNumber, NULL AS bundleIdentifier, NULL AS category, 'unknown' AS updateSource, "
         "NULL AS sizeBytes, 'p' AS path FROM n",
         "table helpers weicht vom Schema ab"},
        {"more rows than allowed",
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n LIMIT 100001) "
         "INSERT INTO items (id, name, kind, status, urgency, needsAttention, architectures, "
         "isUniversal, hasHiddenRosettaDependency, updateSource, updateResult, path) "
         "SELECT i + 1000, 'x', 'application', 'native', 'ready', 0, 'arm64', 0, 0, 'unknown', "
         "'-', 'p' FROM n",
         "mehr als 100000 Objekte"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const QString path = dir.file(QStringLiteral("inventory.sqlite"));
        // Every case starts from a fresh inventory, so one change cannot hide the effect of
        // another.
        ASSERT_TRUE(writeInventory(path, test::reportItems(), kFacts));
        // The connection is a temporary and closes at the end of this statement, so the change is
        // on disk and no lock is held when the inventory is read.
        Sql(path, SQLITE_OPEN_READWRITE).execute(c.sql);
        const auto inventory = readInventory(path);
        // Ends the whole test at the first file that is accepted, since error() below has a
        // meaning only after a refusal. The trace tells which case it was.
        ASSERT_FALSE(inventory);
        EXPECT_TRUE(inventory.error().message.contains(QString::fromUtf8(c.message)))
            << inventory.error().message.toStdString();
    }

    test::TempDir dir;
    // The length is given because the header ends in a zero byte: without it the array would stop
    // there and hold 15 bytes instead of 16. With a proper header, the fault lies in the pages
    // behind it.
    const QByteArray header("SQLite format 3\0", 16);
    const QString corrupt =
        dir.write(QStringLiteral("corrupt.sqlite"), header + QByteArray(4096, '\xff'));
    EXPECT_FALSE(readInventory(corrupt));
    EXPECT_FALSE(readInventory(dir.file(QStringLiteral("missing.sqlite"))));
}

// What is read is the file that was opened: a path swapped for a FIFO after the header was
// checked would otherwise block the read for ever, and one swapped for another inventory
// would be read in its place.
TEST(Inventory, ReadsTheFileItOpenedWhateverThePathNamesNow)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("inventory.sqlite"));
    const QList<ScanItem> items = test::reportItems();
    ASSERT_TRUE(writeInventory(path, items, kFacts));
    const auto opened = ReadOnlyFile::open(path);
    ASSERT_TRUE(opened);

    const QString fifo = dir.file(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The rename gives the path to the FIFO in one step. The old inventory has no name any more
    // but lives on while it is held open.
    ASSERT_EQ(::rename(QFile::encodeName(fifo).constData(), QFile::encodeName(path).constData()),
              0);
    const auto inventory = readInventory(*opened);
    ASSERT_TRUE(inventory) << inventory.error().message.toStdString();
    EXPECT_EQ(inventory->items.size(), items.size());
    EXPECT_EQ(inventory->facts, kFacts);

    const auto tooLarge = dir.file(QStringLiteral("large.sqlite"));
    {
        // The inner scope closes the file before it is read.
        QFile file(tooLarge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte over the limit. The content is all zeros and no database either, so the text
        // expected below also shows that the size is what was refused.
        ASSERT_TRUE(file.resize(kInventoryMaxBytes + 1)); // sparse: costs no disk
    }
    const auto refused = readInventory(tooLarge);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().message.contains(u"larger than"))
        << refused.error().message.toStdString();
}

TEST(Inventory, JsonReportFaultsAreErrors)
{
    const QByteArray good = *jsonReport(test::reportItems(), annasScan());
    struct Case {
        const char *name;
        QByteArray document;
        const char *message;
    };
    // Works on a copy, as replace changes the array itself, and replaces every occurrence. If the
    // text to replace is not in the report, the copy stays good, is read without error and fails
    // its case, so a stale pattern cannot pass.
    const auto replaced = [&](const char *from, const char *to) {
        QByteArray copy = good;
        return copy.replace(from, to);
    };
    // As many items as an inventory may hold are read; one more is a fault.
    const auto withItems = [](qsizetype count) -> QByteArray {
        const QByteArray item = R"({"name": "a", "kind": "application", "status": "native",
            "updateSource": "unknown", "path": "/a", "architectures": [], "rosettaHelpers": []})";
        QByteArray items = item;
        for (qsizetype i = 1; i < count; ++i)
            items += ',' + item;
        return "{\"items\": [" + items + "], \"tool\": \"Archvane\"}";
    };
    // The limit is checked from both sides: exactly this many items are read here, and the first
    // case below has one more.
    const auto most = readJsonReport(withItems(kInventoryMaxItems));
    ASSERT_TRUE(most) << most.error().message.toStdString();
    EXPECT_EQ(most->items.size(), kInventoryMaxItems);
    // A replacement has to leave valid JSON, or the parser would refuse it before the field is
    // looked at. For the name, the 5 becomes the value and the old text moves to a new key "x".
    // The patterns with "[" and a line break match only lists that hold something, so the 1 can be
    // followed by a comma.
    const Case cases[] = {
        {"more items than an inventory holds", withItems(kInventoryMaxItems + 1),
         "mehr als 100000 Objekte"},
        {"not JSON", "{\"items\": [", "kein gültiges JSON"},
        {"another tool's JSON", "{\"items\": [], \"tool\": \"Other\"}", "kein Archvane-Bericht"},
        {"items not an array", "{\"items\": {}, \"tool\": \"Archvane\"}", "kein Archvane-Bericht"},
        {"an item that is no object", "{\"items\": [1], \"tool\": \"Archvane\"}",
         "kein JSON-Objekt"},
        {"a name that is a number", replaced("\"name\": \"", "\"name\": 5, \"x\": \""),
         "„name“ fehlt oder hat die falsche Art"},
        {"a vendor that is a number", replaced("\"vendor\": null", "\"vendor\": 1"), "„vendor“"},
        {"a fractional size", replaced("\"sizeBytes\": null", "\"sizeBytes\": 1.5"), "„sizeBytes“"},
        {"a kernel mark that is text", replaced("\"kernelCode\": false", "\"kernelCode\": \"no\""),
         "„kernelCode“"},
        {"a left-over version that is no text",
         replaced("\"leftoverVersions\": [\n", "\"leftoverVersions\": [1,\n"),
         "„leftoverVersions“"},
        {"an unknown kind", replaced("\"kind\": \"application\"", "\"kind\": \"toaster\""),
         "unknown kind \"toaster\""},
        {"an architecture that is no text",
         replaced("\"architectures\": [\n", "\"architectures\": [1,\n"), "„architectures“"},
        {"a newer schema version", replaced("\"schemaVersion\": 1", "\"schemaVersion\": 2"),
         "Schemaversion 2, bekannt bis 1"},
        {"a schema version that is text",
         replaced("\"schemaVersion\": 1", "\"schemaVersion\": \"1\""), "kein Archvane-Bericht"},
        {"a machine name that is a number",
         replaced("\"hostName\": \"anna-mbp\"", "\"hostName\": 1"), "kein Archvane-Bericht"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = readJsonReport(c.document);
        ASSERT_FALSE(read);
        EXPECT_TRUE(read.error().message.contains(QString::fromUtf8(c.message)))
            << read.error().message.toStdString();
    }
}

} // namespace
} // namespace archvane
