/*
 * Writes a scan as the bytes of a SQLite database file and reads such a file back into facts and
 * items. Writing fills a database in memory within one transaction: the schema, the facts, then
 * each item followed by its helpers. Reading has a fixed order: load the bytes and restrict the
 * connection, compare the version, compare the schema, and only then read rows. Both directions
 * stop at the first error and return no partial result. The two halves are tied together by
 * kSchema, the version number and the column positions in the statements.
 */
#include "persistence/inventory.h"

#include "model/native_counterparts.h"
#include "model/scan_item_json.h"
#include "persistence/report_record.h"
#include "platform/control_characters.h"
#include "platform/read_only_file.h"
#include "platform/strings.h"

#include <QHash>

#include <algorithm>
#include <memory>
#include <sqlite3.h>

namespace archvane {
namespace {

// The writer executes this text, and the reader executes it in an empty database to learn what a
// file's schema must look like. SQLite stores the text of each CREATE statement, so even a changed
// space inside a table definition makes files written earlier differ and be refused. Change the
// schema version along with it, so that such files are told apart by their number.
constexpr const char *kSchema = R"sql(
CREATE TABLE scan (
  schemaVersion INTEGER NOT NULL,
  machineName TEXT NOT NULL,
  computerName TEXT,
  hostName TEXT,
  localHostName TEXT,
  hardwareUUID TEXT,
  serialNumber TEXT,
  machineId TEXT,
  givenName TEXT,
  complete INTEGER,
  osVersion TEXT NOT NULL,
  processor TEXT NOT NULL,
  rosettaInstalled INTEGER NOT NULL,
  scannedAt TEXT NOT NULL,
  toolVersion TEXT NOT NULL,
  itemCount INTEGER NOT NULL
);
CREATE TABLE items (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  kind TEXT NOT NULL,
  status TEXT NOT NULL,
  urgency TEXT NOT NULL,
  needsAttention INTEGER NOT NULL,
  architectures TEXT NOT NULL,
  isUniversal INTEGER NOT NULL,
  hasHiddenRosettaDependency INTEGER NOT NULL,
  vendor TEXT,
  teamIdentifier TEXT,
  version TEXT,
  buildNumber TEXT,
  bundleIdentifier TEXT,
  category TEXT,
  updateSource TEXT NOT NULL,
  updateResult TEXT NOT NULL,
  sizeBytes INTEGER,
  path TEXT NOT NULL,
  owner TEXT
);
CREATE TABLE helpers (
  itemId INTEGER NOT NULL REFERENCES items (id),
  path TEXT NOT NULL
);
CREATE INDEX helpers_by_item ON helpers (itemId);
CREATE TABLE unreadFolders (
  path TEXT NOT NULL
);
)sql";

// sqlite3_close() refuses to close a connection that still has statements. Each Statement here is
// a local of a function that borrows the connection, so it is finalized before the Database that
// owns the connection goes.
struct DatabaseCloser {
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;

struct StatementFinalizer {
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Copies the connection's latest message, so it has to be called before another call on the same
// connection replaces that message.
Error databaseError(sqlite3 *db) { return Error{QString::fromUtf8(sqlite3_errmsg(db))}; }

Result<Statement> prepare(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    // The -1 makes SQLite read the text up to its terminating zero. On failure the statement stays
    // null, so there is nothing to finalize.
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return databaseError(db);
    return Statement(statement);
}

// Parameters are bound by position, from 1.
void bindText(sqlite3_stmt *statement, int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because utf8 is gone when
    // this function returns, before the statement is stepped.
    sqlite3_bind_text(statement, index, utf8.constData(), static_cast<int>(utf8.size()),
                      SQLITE_TRANSIENT);
}

// An unset text becomes NULL and an empty one stays an empty text; Row::optionalText() keeps the
// same difference when reading.
void bindOptional(sqlite3_stmt *statement, int index, const std::optional<QString> &text)
{
    if (text)
        bindText(statement, index, *text);
    else
        sqlite3_bind_null(statement, index);
}

// Runs an insert once and readies the statement for the next row. Without the reset the next binds
// would be refused, and clearing the bindings keeps a value of this row from reaching the next.
// After a failed step the reset keeps the error, so the caller can still ask databaseError() for
// the reason.
bool stepDone(sqlite3_stmt *statement)
{
    const bool done = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return done;
}

// Writes the single row of scan and one row for each unread folder. Both statements are prepared
// before the first row goes in. The number in each bind call is the place of the column in the
// INSERT list, so 15 is toolVersion and 16 itemCount: a column put in the middle shifts all
// numbers after it.
Result<void> writeFacts(sqlite3 *db, const InventoryFacts &facts, qsizetype itemCount)
{
    auto insert = prepare(db, "INSERT INTO scan (schemaVersion, machineName, computerName, "
                              "hostName, localHostName, hardwareUUID, serialNumber, machineId, "
                              "givenName, complete, osVersion, processor, rosettaInstalled, "
                              "scannedAt, toolVersion, itemCount) VALUES (?1, ?2, ?3, ?4, ?5, "
                              "?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)");
    auto insertFolder = prepare(db, "INSERT INTO unreadFolders (path) VALUES (?1)");
    if (!insert)
        return insert.error();
    if (!insertFolder)
        return insertFolder.error();
    sqlite3_stmt *statement = insert->get();
    const MachineIdentity &machine = facts.scan.machine;
    // schemaVersion, machineName and itemCount are not read back: readFacts() does not select
    // them, and the version that decides about a file is the database's user_version.
    sqlite3_bind_int(statement, 1, kInventorySchemaVersion);
    bindText(statement, 2, machine.name());
    bindOptional(statement, 3, machine.computerName);
    bindOptional(statement, 4, machine.hostName);
    bindOptional(statement, 5, machine.localHostName);
    bindOptional(statement, 6, machine.hardwareUUID);
    bindOptional(statement, 7, machine.serialNumber);
    bindOptional(statement, 8, machine.machineId);
    bindOptional(statement, 9, machine.givenName);
    // Three states are stored: 1, 0, and NULL when the scan does not say. On NULL readFacts()
    // leaves the unread folders unset.
    if (const auto complete = facts.scan.complete())
        sqlite3_bind_int(statement, 10, *complete ? 1 : 0);
    else
        sqlite3_bind_null(statement, 10);
    bindText(statement, 11, facts.osVersion);
    bindText(statement, 12, facts.processor);
    sqlite3_bind_int(statement, 13, facts.rosettaInstalled ? 1 : 0);
    bindText(statement, 14, isoDateText(facts.scan.generatedAt));
    bindText(statement, 15, facts.toolVersion);
    sqlite3_bind_int64(statement, 16, itemCount);
    if (!stepDone(statement))
        return databaseError(db);
    // An unset list and an empty one both write no rows here; on reading, the complete column
    // tells them apart.
    for (const QString &path : facts.scan.unreadFolders.value_or(QStringList())) {
        bindText(insertFolder->get(), 1, path);
        if (!stepDone(insertFolder->get()))
            return databaseError(db);
    }
    return {};
}

// Numbers the items from 1 in list order, which is how readItems() gets the order back. An item's
// helpers carry the same number.
Result<void> writeItems(sqlite3 *db, const QList<ScanItem> &items, const ScanLocations &locations)
{
    auto insertItem = prepare(
        db, "INSERT INTO items (id, name, kind, status, urgency, needsAttention, architectures, "
            "isUniversal, hasHiddenRosettaDependency, vendor, teamIdentifier, version, "
            "buildNumber, bundleIdentifier, category, updateSource, updateResult, sizeBytes, "
            "path, owner) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, "
            "?15, ?16, ?17, ?18, ?19, ?20)");
    auto insertHelper = prepare(db, "INSERT INTO helpers (itemId, path) VALUES (?1, ?2)");
    if (!insertItem)
        return insertItem.error();
    if (!insertHelper)
        return insertHelper.error();
    // Made from the whole list before the first row, because each item's urgency is asked of this
    // object and not taken from its record.
    const auto counterparts = NativeCounterparts::fromItems(items);
    sqlite3_stmt *item = insertItem->get();
    sqlite3_stmt *helper = insertHelper->get();
    qint64 id = 0;
    for (const ScanItem &scanItem : items) {
        ++id;
        const ReportRecord record = reportRecord(scanItem, locations);
        const Urgency urgency = counterparts.urgency(scanItem);
        sqlite3_bind_int64(item, 1, id);
        bindText(item, 2, record.name);
        bindText(item, 3, record.kind);
        bindText(item, 4, record.status);
        bindText(item, 5, serializedName(urgency));
        sqlite3_bind_int(item, 6, needsAttention(urgency) ? 1 : 0);
        // The names go into one column, as in "arm64 x86_64", and readItems() splits at the
        // spaces, so a name must not contain one.
        bindText(item, 7, record.architectures.join(QLatin1Char(' ')));
        sqlite3_bind_int(item, 8, record.isUniversal ? 1 : 0);
        sqlite3_bind_int(item, 9, record.hasHiddenRosettaDependency ? 1 : 0);
        bindOptional(item, 10, record.vendor);
        bindOptional(item, 11, record.teamIdentifier);
        bindOptional(item, 12, record.version);
        bindOptional(item, 13, record.buildNumber);
        bindOptional(item, 14, record.bundleIdentifier);
        bindOptional(item, 15, record.category);
        bindText(item, 16, record.updateSource);
        bindText(item, 17, record.updateResult);
        if (record.sizeBytes)
            sqlite3_bind_int64(item, 18, *record.sizeBytes);
        else
            sqlite3_bind_null(item, 18);
        bindText(item, 19, record.path);
        bindOptional(item, 20, record.owner);
        if (!stepDone(item))
            return databaseError(db);
        // The helper rows follow their item's row and get rising rowids, so reading them by rowid
        // restores the order of this list.
        for (const QString &path : record.rosettaHelpers) {
            sqlite3_bind_int64(helper, 1, id);
            bindText(helper, 2, path);
            if (!stepDone(helper))
                return databaseError(db);
        }
    }
    return {};
}

// sqlite3_exec() runs all statements of the text in turn and stops at the first that fails. The
// setup text needs this, as prepare() compiles only the first statement of what it is given.
Result<void> execute(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        return databaseError(db);
    return {};
}

// Reading --------------------------------------------------------------------------------

// A column of the current row, checked for its type.
class Row {
public:
    explicit Row(sqlite3_stmt *statement) : m_statement(statement) {}

    bool text(int column, QString &into) const
    {
        // SQLite would convert a number or blob to text on request, so the stored type is checked
        // before the value is fetched.
        if (sqlite3_column_type(m_statement, column) != SQLITE_TEXT)
            return false;
        const auto *bytes =
            reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
        // The length is passed along so that a zero byte within the text does not end it. QString
        // makes a copy, which is needed because SQLite's pointer does not outlive the next step.
        into = QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement, column));
        return true;
    }

    // NULL counts as success and leaves the target untouched, so the caller must pass one that is
    // still unset. A value that is neither NULL nor text fails.
    bool optionalText(int column, std::optional<QString> &into) const
    {
        if (sqlite3_column_type(m_statement, column) == SQLITE_NULL)
            return true;
        QString text;
        if (!this->text(column, text))
            return false;
        into = text;
        return true;
    }

    // NULL fails here too. Callers test a column that may be NULL beforehand, as they do for
    // complete and sizeBytes.
    bool integer(int column, qint64 &into) const
    {
        if (sqlite3_column_type(m_statement, column) != SQLITE_INTEGER)
            return false;
        into = sqlite3_column_int64(m_statement, column);
        return true;
    }

private:
    sqlite3_stmt *m_statement;
};

// The row is the position in the query's result, counted from 1, and not the id stored in an
// item's row.
Error wrongType(const char *table, qint64 row)
{
    return Error{localized("ein Wert der falschen Art in Tabelle %1, Zeile %2")
                     .arg(QLatin1String(table))
                     .arg(row)};
}

// The database of an inventory file, read into memory from the one descriptor whose header
// was checked: a path opened again could by then name another file (a FIFO would block
// SQLite's open). Being in memory, it has no journal, WAL or shared-memory file beside it.
struct UntrustedDatabase {
    QByteArray image; // the file's bytes, read by SQLite in place: destroyed after db
    Database db;
};

Result<UntrustedDatabase> openUntrusted(const ReadOnlyFile &file)
{
    auto bytes = file.readToEnd(kInventoryMaxBytes);
    if (!bytes)
        return bytes.error();
    UntrustedDatabase opened{std::move(*bytes), nullptr};
    // A WAL database (read and write versions 2) would look for the WAL's shared memory; its
    // WAL is never read, as with an immutable file, so it is read as the rollback database
    // its file alone is.
    constexpr qsizetype kFileFormatVersions = 18;
    // Both version bytes, at offsets 18 and 19, must be 2, and the image needs at least 20 bytes
    // for them to exist. Only the copy in memory changes; a shorter image goes to SQLite as it is.
    if (opened.image.size() > kFileFormatVersions + 1 && opened.image[kFileFormatVersions] == 2 &&
        opened.image[kFileFormatVersions + 1] == 2) {
        opened.image[kFileFormatVersions] = 1;
        opened.image[kFileFormatVersions + 1] = 1;
    }
    sqlite3 *handle = nullptr;
    const int status = sqlite3_open_v2(":memory:", &handle, SQLITE_OPEN_READWRITE, nullptr);
    // The handle is taken over before the status is looked at, because a failed open can still
    // return a connection that must be closed. It is null only when SQLite had no memory for it,
    // and then there is no connection to ask for a message.
    opened.db.reset(handle);
    if (status != SQLITE_OK)
        return handle ? databaseError(handle) : Error{localized("kein Speicher mehr")};
    sqlite3 *db = opened.db.get();
    const auto size = static_cast<sqlite3_int64>(opened.image.size());
    // SQLite works on the image's own buffer and, without the flag for freeing on close, leaves it
    // to the QByteArray. The image must therefore not be resized or changed from here on.
    if (sqlite3_deserialize(db, "main", reinterpret_cast<unsigned char *>(opened.image.data()),
                            size, size, SQLITE_DESERIALIZE_READONLY) != SQLITE_OK)
        return databaseError(db);
    // A view or trigger in the file would run the file's own SQL on every read: a view
    // named like a table could return rows without end.
    int unused = 0;
    // These settings belong to the connection and must be in place before the caller runs its
    // first query. With the trusted schema off, expressions stored in the schema may call only
    // functions that are marked as innocuous.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, &unused);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &unused);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, &unused);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &unused);
    // The limit holds for a single text or blob as well as for a whole row. Going over it makes
    // the step fail, which the readers report as a database error.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kInventoryMaxTextBytes);
    // Moving the struct hands over the QByteArray's buffer without copying it, so the address
    // SQLite was given stays valid.
    return opened;
}

// The number lies in the database header, and a database that never set it answers 0. This is the
// first query on the image, so bytes that are no database are reported here.
Result<int> schemaVersion(sqlite3 *db)
{
    auto query = prepare(db, "PRAGMA user_version");
    if (!query)
        return query.error();
    if (sqlite3_step(query->get()) != SQLITE_ROW)
        return databaseError(db);
    return sqlite3_column_int(query->get(), 0);
}

// The schema objects of a database: type, name, table and SQL text of each, in one order.
Result<QStringList> schemaObjects(sqlite3 *db)
{
    auto query = prepare(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema "
                             "ORDER BY type, name");
    if (!query)
        return query.error();
    QStringList objects;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(query->get())) == SQLITE_ROW) {
        QStringList columns;
        for (int column = 0; column < 4; ++column) {
            // An index that SQLite makes itself has no SQL text; its NULL becomes an empty string
            // here.
            columns.append(QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(query->get(), column)),
                sqlite3_column_bytes(query->get(), column)));
        }
        // The zero character keeps the four columns apart in one string, as in table, items,
        // items, CREATE TABLE items and so on. Two objects are equal only if all four are.
        objects.append(columns.join(QChar(0)));
        if (objects.size() > kInventoryMaxItems)
            return Error{localized("mehr als %n Objekte", nullptr, int(kInventoryMaxItems))};
    }
    if (step != SQLITE_DONE)
        return databaseError(db);
    return objects;
}

// What inventoryDatabase() creates, made once.
const Result<QStringList> &ourSchemaObjects()
{
    // A local static is set up once, even when several threads arrive together. A failure is kept
    // just like a success, so it is returned for the rest of the process.
    static const Result<QStringList> objects = []() -> Result<QStringList> {
        sqlite3 *handle = nullptr;
        const int opened = sqlite3_open_v2(":memory:", &handle, SQLITE_OPEN_READWRITE, nullptr);
        Database db(handle);
        if (opened != SQLITE_OK)
            return db ? databaseError(db.get()) : Error{localized("kein Speicher mehr")};
        if (const auto done = execute(db.get(), kSchema); !done)
            return done.error();
        return schemaObjects(db.get());
    }();
    return objects;
}

// An object that is not ours (a view, a trigger, a further table or index, a generated or
// further column) would make the file say more or other than its rows: such a file is
// refused, naming the first object that differs.
Result<void> checkSchemaIsOurs(sqlite3 *db)
{
    const auto &ours = ourSchemaObjects();
    if (!ours)
        return ours.error();
    const auto theirs = schemaObjects(db);
    if (!theirs)
        return theirs.error();
    // "table items": type and name.
    const auto described = [](const QString &object) {
        return object.section(QChar(0), 0, 1).replace(QChar(0), QLatin1Char(' '));
    };
    // The first pass looks for objects that are in the file but not among ours, or that differ in
    // any of the four columns.
    for (const QString &object : *theirs) {
        if (ours->contains(object))
            continue;
        // Chooses the message. An items table with a further column shares type and name with
        // ours, so "table items" deviates from the schema; a view named scan matches only in its
        // name, so "view scan" does not belong to it.
        const bool ourObject = std::any_of(ours->cbegin(), ours->cend(), [&](const QString &our) {
            return described(our) == described(object);
        });
        // The name comes from the file and may hold control characters, so it is escaped for the
        // message. The names in the second pass are our own.
        return Error{(ourObject ? localized("%1 weicht vom Schema ab")
                                : localized("%1 gehört nicht zum Schema"))
                         .arg(controlsEscaped(described(object)))};
    }
    // The second pass finds what is missing. Without it an empty database would pass, as it has no
    // object that could differ.
    for (const QString &object : *ours) {
        if (!theirs->contains(object))
            return Error{localized("%1 fehlt").arg(described(object))};
    }
    return {};
}

// The unread folders, as many as the items may be at most.
Result<QStringList> readUnreadFolders(sqlite3 *db)
{
    auto query = prepare(db, "SELECT path FROM unreadFolders ORDER BY rowid");
    if (!query)
        return query.error();
    sqlite3_stmt *statement = query->get();
    QStringList folders;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        // Tested before the append, so a list of exactly the maximum is accepted and the next row
        // is refused.
        if (folders.size() >= kInventoryMaxItems)
            return Error{
                localized("mehr als %n nicht lesbare Ordner", nullptr, int(kInventoryMaxItems))};
        QString path;
        if (!Row(statement).text(0, path))
            return wrongType("unreadFolders", folders.size() + 1);
        folders.append(path);
    }
    if (step != SQLITE_DONE)
        return databaseError(db);
    return folders;
}

Result<InventoryFacts> readFacts(sqlite3 *db)
{
    // LIMIT 2 is enough to notice a second row without reading on. The columns of a result count
    // from 0, while bound parameters count from 1.
    auto query = prepare(db, "SELECT computerName, hostName, localHostName, hardwareUUID, "
                             "serialNumber, machineId, givenName, complete, osVersion, "
                             "processor, rosettaInstalled, scannedAt, toolVersion FROM scan "
                             "LIMIT 2");
    if (!query)
        return query.error();
    sqlite3_stmt *statement = query->get();
    if (sqlite3_step(statement) != SQLITE_ROW)
        return Error{localized("die Tabelle scan hat keine Zeile")};
    const Row row(statement);
    InventoryFacts facts;
    MachineIdentity &machine = facts.scan.machine;
    QString scannedAt;
    qint64 rosetta = 0;
    qint64 complete = 0;
    // Tells NULL from a value of the wrong type: NULL is allowed and skips the integer check
    // below, anything else must be an integer.
    const bool completeTold = sqlite3_column_type(statement, 7) != SQLITE_NULL;
    if (!row.optionalText(0, machine.computerName) || !row.optionalText(1, machine.hostName) ||
        !row.optionalText(2, machine.localHostName) || !row.optionalText(3, machine.hardwareUUID) ||
        !row.optionalText(4, machine.serialNumber) || !row.optionalText(5, machine.machineId) ||
        !row.optionalText(6, machine.givenName) || (completeTold && !row.integer(7, complete)) ||
        !row.text(8, facts.osVersion) || !row.text(9, facts.processor) ||
        !row.integer(10, rosetta) || !row.text(11, scannedAt) || !row.text(12, facts.toolVersion))
        return wrongType("scan", 1);
    facts.rosettaInstalled = rosetta != 0;
    facts.scan.generatedAt = QDateTime::fromString(scannedAt, Qt::ISODate);
    // One row was asked for, so this second step has to find the end; another row, like an error,
    // is refused.
    if (sqlite3_step(statement) != SQLITE_DONE)
        return Error{localized("die Tabelle scan hat mehr als eine Zeile")};
    // With NULL the folder table is not read and unreadFolders stays unset. Otherwise the two must
    // agree: complete 1 with no folders and 0 with two folders pass, while 1 with two folders or 0
    // with none is refused.
    if (completeTold) {
        auto folders = readUnreadFolders(db);
        if (!folders)
            return folders.error();
        // An inventory that says it is complete yet lists folders is not believed.
        if ((complete != 0) != folders->isEmpty())
            return Error{localized("die Tabelle scan widerspricht den nicht lesbaren Ordnern")};
        facts.scan.unreadFolders = std::move(*folders);
    }
    return facts;
}

Result<QList<ScanItem>> readItems(sqlite3 *db)
{
    // Urgency, needsAttention, isUniversal, hasHiddenRosettaDependency and updateResult are
    // written but not selected here, so changing them in a file has no effect on the items read.
    auto query = prepare(db, "SELECT id, name, kind, status, architectures, vendor, "
                             "teamIdentifier, version, buildNumber, bundleIdentifier, category, "
                             "updateSource, sizeBytes, path, owner FROM items ORDER BY id");
    if (!query)
        return query.error();
    sqlite3_stmt *statement = query->get();
    QList<ScanItem> items;
    // Maps the id in the file to the place in the list. Ids need not start at 1 or follow each
    // other without gaps.
    QHash<qint64, qsizetype> positions;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        if (items.size() >= kInventoryMaxItems)
            return Error{localized("mehr als %n Objekte", nullptr, int(kInventoryMaxItems))};
        const Row row(statement);
        ReportRecord record;
        qint64 id = 0;
        QString architectures;
        qint64 size = 0;
        const bool hasSize = sqlite3_column_type(statement, 12) != SQLITE_NULL;
        if (!row.integer(0, id) || !row.text(1, record.name) || !row.text(2, record.kind) ||
            !row.text(3, record.status) || !row.text(4, architectures) ||
            !row.optionalText(5, record.vendor) || !row.optionalText(6, record.teamIdentifier) ||
            !row.optionalText(7, record.version) || !row.optionalText(8, record.buildNumber) ||
            !row.optionalText(9, record.bundleIdentifier) ||
            !row.optionalText(10, record.category) || !row.text(11, record.updateSource) ||
            (hasSize && !row.integer(12, size)) || !row.text(13, record.path) ||
            !row.optionalText(14, record.owner))
            return wrongType("items", items.size() + 1);
        if (hasSize)
            record.sizeBytes = size;
        // Skipping empty parts turns an empty text into an empty list and not into a list with one
        // empty name.
        record.architectures = architectures.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        auto item = itemFromRecord(record);
        if (!item)
            return Error{localized("Objekt %1: %2").arg(id).arg(item.error().message)};
        // The size before the append is the index the new item will get: 0 for the first.
        positions.insert(id, items.size());
        items.append(std::move(*item));
    }
    if (step != SQLITE_DONE)
        return databaseError(db);

    // Helpers are read after all items, so each itemId can be looked up whatever the order of the
    // rows.
    auto helpers = prepare(db, "SELECT itemId, path FROM helpers ORDER BY rowid");
    if (!helpers)
        return helpers.error();
    statement = helpers->get();
    qint64 helperCount = 0;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        // The count runs over the helpers of all items together, not per item.
        if (++helperCount > kInventoryMaxItems)
            return Error{
                localized("mehr als %n Intel-Komponenten", nullptr, int(kInventoryMaxItems))};
        const Row row(statement);
        qint64 itemId = 0;
        QString path;
        if (!row.integer(0, itemId) || !row.text(1, path))
            return wrongType("helpers", helperCount);
        // The reader checks the reference itself, and a helper whose item was not read makes the
        // whole file fail.
        const auto position = positions.constFind(itemId);
        if (position == positions.cend())
            return Error{localized("eine Intel-Komponente des unbekannten Objekts %1").arg(itemId)};
        items[*position].rosettaHelpers.append(path);
    }
    if (step != SQLITE_DONE)
        return databaseError(db);
    return items;
}

} // namespace

// The database is made in memory and handed over as the bytes of its file, so it reaches
// its place by the same road as every report.
Result<QByteArray> inventoryDatabase(const QList<ScanItem> &items, const InventoryFacts &facts)
{
    sqlite3 *handle = nullptr;
    const int opened = sqlite3_open_v2(":memory:", &handle, SQLITE_OPEN_READWRITE, nullptr);
    Database db(handle);
    if (opened != SQLITE_OK)
        return db ? databaseError(db.get()) : Error{localized("kein Speicher mehr")};
    const QByteArray setup = QByteArray("PRAGMA user_version = ") +
                             QByteArray::number(kInventorySchemaVersion) + "; BEGIN;" + kSchema;
    if (const auto done = execute(db.get(), setup.constData()); !done)
        return done.error();
    if (const auto done = writeFacts(db.get(), facts, items.size()); !done)
        return done.error();
    if (const auto done = writeItems(db.get(), items, facts.scan.locations); !done)
        return done.error();
    if (const auto done = execute(db.get(), "COMMIT"); !done)
        return done.error();
    sqlite3_int64 size = 0;
    // The buffer returned is SQLite's and has to be released with sqlite3_free(), so the bytes are
    // copied into the QByteArray first.
    unsigned char *bytes = sqlite3_serialize(db.get(), "main", &size, 0);
    if (!bytes)
        return Error{localized("kein Speicher mehr")};
    QByteArray file(reinterpret_cast<const char *>(bytes), static_cast<qsizetype>(size));
    sqlite3_free(bytes);
    return file;
}

Result<Inventory> readInventory(const ReadOnlyFile &file)
{
    auto opened = openUntrusted(file);
    if (!opened)
        return opened.error();
    // The connection is only borrowed: opened must live until the last row is read. The result
    // holds its own copies and outlives it.
    sqlite3 *db = opened->db.get();
    const auto version = schemaVersion(db);
    if (!version)
        return version.error();
    // Older and newer versions are refused alike. Testing this before the schema names the two
    // versions instead of the first object that happens to differ.
    if (*version != kInventorySchemaVersion)
        return Error{
            localized("Schemaversion %1 statt %2").arg(*version).arg(kInventorySchemaVersion)};
    if (const auto ours = checkSchemaIsOurs(db); !ours)
        return ours.error();
    auto facts = readFacts(db);
    if (!facts)
        return facts.error();
    auto items = readItems(db);
    if (!items)
        return items.error();
    return Inventory{std::move(*facts), std::move(*items)};
}

Result<Inventory> readInventory(const QString &path)
{
    // The path is opened once, and from then on the bytes come from that open file.
    const auto file = ReadOnlyFile::open(path);
    if (!file)
        return Error{localized("lässt sich nicht als gewöhnliche Datei öffnen")};
    return readInventory(*file);
}

} // namespace archvane
