/*
 * Holds the osquery configuration in docs/fleet.md and the launch daemon's property list against
 * what the program writes. A table definition is cut out of the document's JSON, its query is run
 * on an SQLite inventory, and the rows are compared with the small volume that was scanned into
 * it. The daemon's test needs no scan: it reads the property list and takes the expected output
 * path from the same documented table, so the document, the daemon and the database cannot drift
 * apart unnoticed.
 */
#include "platform/property_list.h"
#include "support/cli_run.h"
#include "support/qt_printers.h"
#include "support/temp_dir.h"
#include "support/test_application.h"
#include "support/volume_builder.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace archvane {
namespace {

// One table of the JSON block after the marker in docs/fleet.md: the configuration as users
// copy it.
QJsonObject atcTable(const char *name = "archvane_items")
{
    QFile file(QStringLiteral(ARCHVANE_SOURCE_DIR "/docs/fleet.md"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The marker must stand on the line directly above the fence. The second search for the fence
    // starts at the marker, so other JSON blocks earlier in the document are passed over, and the
    // block starts after the newline that ends the fence's line.
    const qsizetype marker = text.indexOf(u"<!-- atc-configuration -->\n```json\n");
    EXPECT_GE(marker, 0);
    const qsizetype start = text.indexOf(u'\n', text.indexOf(u"```json", marker)) + 1;
    const QString block = text.mid(start, text.indexOf(u"```", start) - start);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(block.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    // A missing key yields an empty object, not an error: a misspelt table name shows up in
    // atcRows, where platform and path no longer match.
    return document.object()
        .value(u"auto_table_construction")
        .toObject()
        .value(QLatin1String(name))
        .toObject();
}

// Runs a table's query as osquery would and gives each row by the configured column names.
QList<QMap<QString, QString>> atcRows(const char *name, const QString &inventory)
{
    const QJsonObject table = atcTable(name);
    EXPECT_EQ(table.value(u"platform").toString(), u"darwin");
    // The tables are views of one inventory file, so each has to name the path that archvane_items
    // names.
    EXPECT_EQ(table.value(u"path").toString(), atcTable().value(u"path").toString());
    QStringList columns;
    for (const QJsonValue &column : table.value(u"columns").toArray())
        columns.append(column.toString());
    // Without this, an empty column list would agree with a query that yields no columns.
    EXPECT_FALSE(columns.isEmpty());

    sqlite3 *db = nullptr;
    // Opened read-only, a missing inventory is an error; it is not created as an empty database.
    EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(inventory).constData(), &db, SQLITE_OPEN_READONLY,
                              nullptr),
              SQLITE_OK);
    sqlite3_stmt *query = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, table.value(u"query").toString().toUtf8().constData(), -1,
                                 &query, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    // osquery takes each value under its result column's name: they must be the columns.
    QStringList resultColumns;
    for (int i = 0; i < sqlite3_column_count(query); ++i)
        resultColumns.append(QString::fromUtf8(sqlite3_column_name(query, i)));
    EXPECT_EQ(resultColumns, columns);
    QList<QMap<QString, QString>> rows;
    // The query stays null if it could not be prepared, and the loop is then skipped. An error
    // ends the loop just as the last row does, so callers check the number of rows.
    while (query && sqlite3_step(query) == SQLITE_ROW) {
        QMap<QString, QString> row;
        for (int i = 0; i < sqlite3_column_count(query); ++i) {
            const auto *text = sqlite3_column_text(query, i);
            // SQL NULL comes as a null pointer and is stored as a null QString, which compares
            // equal to an empty one: a check against QString() accepts both.
            row.insert(resultColumns.value(i),
                       text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString());
        }
        rows.append(row);
    }
    // The statement goes first: sqlite3_close refuses to close a connection that still has one.
    sqlite3_finalize(query);
    sqlite3_close(db);
    return rows;
}

// The network preferences of a Mac named "Empfang" whose Bonjour name is "Empfang-2".
constexpr const char *kPreferences = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>System</key><dict>
<key>System</key><dict><key>ComputerName</key><string>Empfang</string></dict>
<key>Network</key><dict><key>HostNames</key><dict>
<key>LocalHostName</key><string>Empfang-2</string></dict></dict>
</dict></dict></plist>
)";

// Follows one scan from a built volume through the SQLite file to the documented queries. The
// volume has one arm64 and one x86_64 application, so two item rows and one scan row are due.
TEST(FleetConfiguration, AtcQueriesRunOnAWrittenInventory)
{
    test::testApplication();
    test::TempDir dir;
    test::VolumeBuilder volume(dir);
    volume.application(QStringLiteral("Applications/Native.app"), QStringLiteral("arm64"));
    volume.application(QStringLiteral("Applications/Intel.app"), QStringLiteral("x86_64"));
    dir.write(QStringLiteral("Library/Preferences/SystemConfiguration/preferences.plist"),
              kPreferences);
    // An empty file at this path is enough for rosetta_installed to be 1 below.
    dir.write(QStringLiteral("Library/Apple/usr/share/rosetta/rosetta"), "");
    const QString inventory = dir.file(QStringLiteral("inventory.sqlite"));
    const test::CliRun scan = test::runCli(
        {QStringLiteral("scan"), QStringLiteral("--root"), dir.path(), QStringLiteral("--format"),
         QStringLiteral("sqlite"), QStringLiteral("--output"), inventory});
    ASSERT_EQ(scan.exitCode, 0) << scan.err.toStdString();

    const auto rows = atcRows("archvane_items", inventory);
    ASSERT_EQ(rows.size(), 2);
    // Found by name, so the test does not depend on the order the query gives.
    const auto intel = std::find_if(rows.begin(), rows.end(),
                                    [](const auto &row) { return row[u"name"_qs] == u"Intel"; });
    ASSERT_NE(intel, rows.end());
    EXPECT_EQ((*intel)[u"status"_qs], u"needsRosetta");
    EXPECT_EQ((*intel)[u"urgency"_qs], u"breaksOnMacOS28");
    EXPECT_EQ((*intel)[u"needs_attention"_qs], u"1");
    EXPECT_EQ((*intel)[u"architectures"_qs], u"x86_64");
    // The volume's own paths and names, never those of the machine that ran the scan.
    EXPECT_EQ((*intel)[u"path"_qs], u"/Applications/Intel.app");
    // The two names differ on purpose: "Empfang" against "Empfang-2" would show a mix-up of the
    // columns.
    EXPECT_EQ((*intel)[u"machine_name"_qs], u"Empfang");
    EXPECT_EQ((*intel)[u"local_host_name"_qs], u"Empfang-2");
    EXPECT_TRUE((*intel)[u"scanned_at"_qs].endsWith(u'Z'));

    const auto scanRows = atcRows("archvane_scan", inventory);
    ASSERT_EQ(scanRows.size(), 1);
    const auto &row = scanRows.first();
    EXPECT_EQ(row[u"machine_name"_qs], u"Empfang");
    EXPECT_EQ(row[u"computer_name"_qs], u"Empfang");
    EXPECT_EQ(row[u"local_host_name"_qs], u"Empfang-2");
    EXPECT_EQ(row[u"hardware_uuid"_qs], QString()) << "a mounted volume does not tell it";
    EXPECT_EQ(row[u"rosetta_installed"_qs], u"1");
    EXPECT_EQ(row[u"complete"_qs], u"1");
    EXPECT_EQ(row[u"unread_folders"_qs], u"0");
    // The item and the scan row carry the same time, though the value itself changes with each
    // run.
    EXPECT_EQ(row[u"scanned_at"_qs], (*intel)[u"scanned_at"_qs]);
    EXPECT_EQ(row[u"schema_version"_qs], u"3");
}

TEST(FleetConfiguration, LaunchDaemonWritesTheInventoryThatOsqueryReads)
{
    const auto daemon = readPropertyListFile(QStringLiteral(
        ARCHVANE_SOURCE_DIR "/resources/macos/de.quillmere.archvane.inventory.plist"));
    ASSERT_TRUE(daemon);
    EXPECT_EQ(daemon->value(u"Label"_qs).toString(), u"de.quillmere.archvane.inventory");
    const QVariantList arguments = daemon->value(u"ProgramArguments"_qs).toList();
    QStringList words;
    for (const QVariant &argument : arguments)
        words.append(argument.toString());
    ASSERT_FALSE(words.isEmpty());
    // The program itself, words[0], is checked separately below. The rest must match in order, and
    // its last word is the path osquery is told to read.
    EXPECT_EQ(words.mid(1),
              (QStringList{u"scan"_qs, u"--all-users"_qs, u"--format"_qs, u"sqlite"_qs,
                           u"--output"_qs, atcTable().value(u"path").toString()}));
    // Run as root, the program must be one only root can replace: in the root-owned folder
    // the package installs, never a binary of an app bundle a user dragged into place.
    EXPECT_EQ(words.first(), u"/Library/Application Support/Archvane/Tool/MacOS/archvane-cli");
    EXPECT_FALSE(words.first().contains(u".app/")) << words.first().toStdString();
    // Its messages go to a log file; what it writes is not writable by group or others.
    for (const char *stream : {"StandardOutPath", "StandardErrorPath"})
        EXPECT_EQ(daemon->value(QLatin1String(stream)).toString(),
                  u"/Library/Logs/Archvane-inventory.log")
            << stream;
    // Octal 022 is 18, and the property list has to hold that decimal value.
    EXPECT_EQ(daemon->value(u"Umask"_qs).toInt(), 022);
    const QVariantMap daily = daemon->value(u"StartCalendarInterval"_qs).toMap();
    // launchd takes an absent calendar key as a wildcard: without Hour the job would start every
    // hour, without Minute every minute.
    EXPECT_TRUE(daily.contains(u"Hour"_qs) && daily.contains(u"Minute"_qs));
    EXPECT_FALSE(daily.contains(u"Day"_qs) || daily.contains(u"Weekday"_qs)) << "every day";
}

} // namespace
} // namespace archvane
