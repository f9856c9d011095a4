/*
 * Runs the program's summarize command over the reports of several machines and checks the
 * roll-up: which software needs attention, and on which machines. The fixture scans three built
 * volumes with the real program and keeps the JSON reports in the order mac-a, mac-b, mac-c, an
 * order the tests rely on when they pick one by index. The tests then pass on these reports as
 * they are, or copied, altered, damaged, gathered in folders or stored as SQLite inventories. A
 * run that reads everything ends with 0, one that had to skip a file with 1 although it still
 * prints the roll-up, and a usage error with 2.
 */
#include "support/cli_run.h"
#include "support/program_run.h"
#include "support/qt_printers.h"
#include "support/temp_dir.h"
#include "support/test_application.h"
#include "support/volume_builder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <list>
#include <sys/stat.h>
#include <utility>

namespace archvane {
namespace {

using test::runCli;
using test::TempDir;
using test::VolumeBuilder;

// Three Macs' volumes scanned for real on this one, each naming its Mac in its own network
// preferences: two run the Intel-only app, and one of them has a native copy of it too (no
// attention there); the third runs it native only.
class SummarizeTest : public ::testing::Test {
protected:
    SummarizeTest()
    {
        test::testApplication();
        // A failed ASSERT in mac() leaves only mac(), but GoogleTest does not run the test body
        // after a fatal failure in the constructor. The bodies can therefore count on three
        // reports being there.
        mac("mac-a", {{"Applications/Intel.app", "x86_64"}, {"Applications/Both.app", "x86_64"}});
        mac("mac-b", {{"Applications/Intel.app", "x86_64"},
                      {"Applications/Both.app", "x86_64"},
                      {"Applications/Other/Both.app", "arm64"}});
        mac("mac-c", {{"Applications/Both.app", "arm64"}});
    }

    // Adds one machine: builds its volume from pairs of app path and architecture, writes the
    // computer's name into it, scans it and appends the report to the list. A test may call it
    // again for a further machine, as ListsByNameRegardlessOfCase does. It has to return void,
    // because it uses ASSERT.
    void mac(const QString &name, const QList<std::pair<const char *, const char *>> &apps)
    {
        TempDir &volumeDir = volumes.emplace_back();
        VolumeBuilder volume(volumeDir);
        for (const auto &[path, fixture] : apps)
            volume.application(QString::fromLatin1(path), QString::fromLatin1(fixture));
        // The scan below is given no --machine-name, so the name that the roll-up shows for this
        // machine comes from ComputerName here.
        volumeDir.write(
            QStringLiteral("Library/Preferences/SystemConfiguration/preferences.plist"),
            QStringLiteral("<plist version=\"1.0\"><dict><key>System</key><dict><key>System</key>"
                           "<dict><key>ComputerName</key><string>%1</string></dict></dict>"
                           "</dict></plist>")
                .arg(name)
                .toUtf8());
        const QString report = dir.file(name + QStringLiteral(".json"));
        const test::CliRun run =
            runCli({QStringLiteral("scan"), QStringLiteral("--root"), volumeDir.path(),
                    QStringLiteral("--format"), QStringLiteral("json"), QStringLiteral("--output"),
                    report});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        reports.append(report);
    }

    // Holds the reports and whatever files a test writes, apart from the scanned volumes.
    TempDir dir;
    // In a std::list the elements stay where they are as more are added, and a TempDir needs to be
    // neither copied nor moved. The first one is the volume of mac-a.
    std::list<TempDir> volumes;
    QStringList reports;
};

// Sends the same three reports through each text form in turn: JSON, the plain table, CSV, NDJSON
// and Markdown. The JSON rows are checked in detail, and the others have to agree with them.
TEST_F(SummarizeTest, CountsTheMachinesThatNeedAttentionPerSoftware)
{
    const test::CliRun json = runCli(QStringList{"summarize", "--format", "json"} + reports);
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    EXPECT_TRUE(json.err.isEmpty());
    const QJsonObject document = QJsonDocument::fromJson(json.out).object();
    EXPECT_EQ(document.value(u"machineCount").toInt(), 3);
    EXPECT_EQ(document.value(u"tool").toString(), u"Archvane");
    const QJsonArray software = document.value(u"software").toArray();
    ASSERT_EQ(software.size(), 2) << json.out.toStdString();
    // Intel on two machines first; Both needs attention only where no native copy is.
    const QJsonObject intel = software[0].toObject();
    EXPECT_EQ(intel.value(u"name").toString(), u"Intel");
    EXPECT_EQ(intel.value(u"machineCount").toInt(), 2);
    EXPECT_EQ(intel.value(u"machines").toArray(), (QJsonArray{u"mac-a"_qs, u"mac-b"_qs}));
    EXPECT_EQ(intel.value(u"status").toString(), u"needsRosetta");
    EXPECT_EQ(intel.value(u"urgency").toString(), u"breaksOnMacOS28");
    EXPECT_FALSE(intel.value(u"nativeVersionExists").toBool());
    const QJsonObject both = software[1].toObject();
    EXPECT_EQ(both.value(u"name").toString(), u"Both");
    // Three machines have Both, but one is listed: mac-b has an arm64 copy in Applications/Other
    // beside the Intel one, and mac-c has only an arm64 one. Those copies are also why
    // nativeVersionExists is true here, while no machine has a native Intel.app.
    EXPECT_EQ(both.value(u"machines").toArray(), QJsonArray{u"mac-a"_qs});
    EXPECT_TRUE(both.value(u"nativeVersionExists").toBool());
    // Only the presence of these keys is checked, not their values.
    for (const char *key : {"bundleIdentifier", "vendor", "versions"})
        EXPECT_TRUE(intel.contains(QLatin1String(key))) << key;

    const test::CliRun text = runCli(QStringList{"summarize"} + reports);
    ASSERT_EQ(text.exitCode, 0);
    const QStringList lines = text.outText().split(u'\n');
    // The header, two rows, a blank line and the counts at lines[4] make at least five lines.
    ASSERT_GE(lines.size(), 5) << text.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith(u"Software")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(u"Intel ")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(u"  2  ")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(u"Both ")) << lines[2].toStdString();
    // The last column says whether a native version exists; the CSV form below writes the same as
    // 1.
    EXPECT_TRUE(lines[2].endsWith(u"ja")) << lines[2].toStdString();
    EXPECT_EQ(lines[4], u"Rechner: 3  \u00b7  Software mit Handlungsbedarf: 2");

    const test::CliRun csv = runCli(QStringList{"summarize", "--format", "csv"} + reports);
    ASSERT_EQ(csv.exitCode, 0);
    // value() gives an empty string past the end of the list, so output that is too short fails
    // the check instead of ending the test program.
    EXPECT_EQ(csv.outText().split(u'\n').value(0),
              u"Name;BundleID;Hersteller;Rechner;Versionen;Status;Dringlichkeit;NativeVorhanden");
    EXPECT_TRUE(csv.outText().split(u'\n').value(2).startsWith(u"Both;")) << csv.out.toStdString();
    EXPECT_TRUE(csv.outText().split(u'\n').value(2).endsWith(u";1"));

    // One line per row of the JSON form, each with the roll-up's count and time.
    const test::CliRun ndjson = runCli(QStringList{"summarize", "--format", "ndjson"} + reports);
    ASSERT_EQ(ndjson.exitCode, 0) << ndjson.err.toStdString();
    const QList<QByteArray> rows = ndjson.out.split('\n');
    // Splitting at line feeds gives one piece more than there are lines: two rows, each ended by a
    // line feed, make three pieces with an empty last one.
    ASSERT_EQ(rows.size(), software.size() + 1) << ndjson.out.toStdString();
    EXPECT_TRUE(rows.last().isEmpty()) << "every line ends with a line feed";
    for (qsizetype i = 0; i < software.size(); ++i) {
        const QJsonObject line = QJsonDocument::fromJson(rows[i]).object();
        // In this form "software" is a single object, not an array, and it has to equal the JSON
        // row at the same position.
        EXPECT_EQ(line.value(u"software").toObject(), software[i].toObject());
        EXPECT_EQ(line.value(u"machineCount").toInt(), 3);
        EXPECT_FALSE(line.value(u"generatedAt").toString().isEmpty());
    }

    const test::CliRun markdown = runCli(QStringList{"summarize", "--format", "md"} + reports);
    ASSERT_EQ(markdown.exitCode, 0);
    EXPECT_TRUE(markdown.outText().startsWith(u"# Archvane-Flottenbericht\n\n- Rechner: **3**\n"
                                              "- Software mit Handlungsbedarf: **2**\n"))
        << markdown.out.toStdString();
    // The line feed in front makes sure that the table row starts a line of its own.
    EXPECT_TRUE(markdown.outText().contains(u"\n| Intel | "));
}

// Software on as many machines is listed by name as people read a list, whatever its case:
// "agentctl" among the A, not after "Zebra".
TEST_F(SummarizeTest, ListsByNameRegardlessOfCase)
{
    mac("mac-d", {{"Applications/Zebra.app", "x86_64"},
                  {"Applications/agentctl.app", "x86_64"},
                  {"Applications/Alpha.app", "x86_64"}});
    const test::CliRun json = runCli(QStringList{"summarize", "--format", "json"} + reports);
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    QStringList names;
    // toArray() returns its array by value, so the loop keeps it alive although the document it
    // came from is a temporary.
    for (const auto &row : QJsonDocument::fromJson(json.out).object().value(u"software").toArray())
        names.append(row.toObject().value(u"name").toString());
    // Intel leads with its two machines. The other four are on one machine each, so the name
    // decides: "ag" comes before "al" once case is ignored. Comparing plain character codes would
    // give Alpha, Both, Zebra, agentctl.
    EXPECT_EQ(names,
              (QStringList{u"Intel"_qs, u"agentctl"_qs, u"Alpha"_qs, u"Both"_qs, u"Zebra"_qs}));
}

// Scans the volume of mac-a again, this time into an SQLite inventory, and passes it on in place
// of reports[0] together with the JSON report of mac-b. Both kinds have to mix in one run and
// count as two machines.
TEST_F(SummarizeTest, ReadsInventoriesLikeReports)
{
    const QString inventory = dir.file(QStringLiteral("inventory.sqlite"));
    const test::CliRun scan =
        runCli({QStringLiteral("scan"), QStringLiteral("--root"), volumes.front().path(),
                QStringLiteral("--format"), QStringLiteral("sqlite"), QStringLiteral("--output"),
                inventory});
    ASSERT_EQ(scan.exitCode, 0) << scan.err.toStdString();
    EXPECT_TRUE(scan.out.isEmpty());
    const test::CliRun run = runCli({"summarize", "--format", "json", inventory, reports[1]});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject document = QJsonDocument::fromJson(run.out).object();
    EXPECT_EQ(document.value(u"machineCount").toInt(), 2);
    const QJsonObject intel = document.value(u"software").toArray()[0].toObject();
    EXPECT_EQ(intel.value(u"machineCount").toInt(), 2);
    EXPECT_TRUE(intel.value(u"machines").toArray().contains(u"mac-b"_qs));
}

// A report read twice, under another name, is one machine, and said; reports from before
// machines were named are told apart by their files, whatever their names.
TEST_F(SummarizeTest, TellsMachinesApartByTheirIdentity)
{
    QFile first(reports[0]);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const QByteArray bytes = first.readAll();
    // Byte for byte the report of mac-a, so only its path differs.
    const QString copy = dir.write(QStringLiteral("copies/renamed.json"), bytes);
    QJsonObject old = QJsonDocument::fromJson(bytes).object();
    // Without these keys the report looks like one from before machines were named.
    for (const char *key : {"machine", "schemaVersion", "complete", "unreadFolders"})
        old.remove(QLatin1String(key));
    const QByteArray oldReport = QJsonDocument(old).toJson();
    // Same content and same file name, only the folder differs; still they have to count as two
    // machines.
    const QString oldA = dir.write(QStringLiteral("old/a/mac.json"), oldReport);
    const QString oldB = dir.write(QStringLiteral("old/b/mac.json"), oldReport);

    const test::CliRun run = runCli(QStringList{"summarize", "--format", "json"} + reports +
                                    QStringList{copy, oldA, oldB});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject document = QJsonDocument::fromJson(run.out).object();
    // Three reports of the fixture, nothing for the copy, and two for the old reports.
    EXPECT_EQ(document.value(u"machineCount").toInt(), 5);
    const QJsonObject intel = document.value(u"software").toArray()[0].toObject();
    // The old reports were made from that of mac-a, so they contain Intel as well. Having no
    // machine name, they are listed under their file name without its ending, "mac", which sorts
    // before "mac-a".
    EXPECT_EQ(intel.value(u"machines").toArray(),
              (QJsonArray{u"mac"_qs, u"mac"_qs, u"mac-a"_qs, u"mac-b"_qs}));
    // The message names the later file as the repeated one and the first one read as the one that
    // counts. The exit code stays 0, as nothing was skipped for being unreadable.
    EXPECT_EQ(run.err, u"archvane-cli summarize: " + copy + u": derselbe Rechner wie " +
                           reports[0] + u" (mac-a), einmal gezählt\n");
}

TEST_F(SummarizeTest, NamesEachUnreadableFileAndSummarisesTheRest)
{
    // Valid JSON with a list of items, but naming another tool.
    QByteArray notOurs = QByteArray("{\"items\": [], \"tool\": \"Other\"}");
    QFile good(reports[0]);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray report = good.readAll();
    // Both replacements rely on the report having one space after the colon; otherwise they would
    // change nothing and the file would be read as a good one. The second turns "path": "/x" into
    // "path": 1, "p": "/x", which is still valid JSON, so the type of the member is the only thing
    // wrong.
    QByteArray wrongType = QByteArray(report).replace("\"name\": \"Intel\"", "\"name\": 7");
    // A member the roll-up does not keep is checked all the same.
    QByteArray wrongPath = QByteArray(report).replace("\"path\": \"", "\"path\": 1, \"p\": \"");
    struct Bad {
        QString path;
        // A part of the reason given in brackets after the path, enough to tell one cause from
        // another.
        const char *reason;
    };
    const QString large = dir.file(QStringLiteral("large.json"));
    {
        // The inner block closes the file before the program reads it.
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 65 MiB are 68157440 bytes, just above the limit of 67108864, which is 64 MiB.
        ASSERT_TRUE(file.resize(65 * 1024 * 1024)); // sparse: costs no disk
    }
    // Nothing ever writes to this FIFO, so opening it for reading in the usual way would wait for
    // ever. The program has to see that it is no regular file first.
    const QString fifo = dir.file(QStringLiteral("fifo.json"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo), 0600), 0);
    // The order counts, since the messages are compared with this list by position. The corrupt
    // database has a valid opening text followed by garbage, so it is recognised as SQLite and
    // fails only when read. Its size of 16 is given because the text ends in a zero byte, at which
    // QByteArray would otherwise stop.
    const QList<Bad> bad{
        {dir.write(QStringLiteral("broken.json"), "{\"items\": ["), "kein gültiges JSON"},
        {dir.write(QStringLiteral("other.json"), notOurs), "kein Archvane-Bericht"},
        {dir.write(QStringLiteral("typed.json"), wrongType), "„name“"},
        {dir.write(QStringLiteral("path.json"), wrongPath), "„path“"},
        {dir.write(QStringLiteral("corrupt.sqlite"),
                   QByteArray("SQLite format 3\0", 16) + QByteArray(2048, '\x7f')),
         "database"},
        {large, "larger than 67108864 bytes"},
        {fifo, "gewöhnliche Datei"},
        {dir.file(QStringLiteral("missing.json")), "gewöhnliche Datei"},
    };
    QStringList arguments{QStringLiteral("summarize"), QStringLiteral("--format"),
                          QStringLiteral("json")};
    for (const Bad &file : bad)
        arguments << file.path;
    // The good reports come last, so they are reached only if none of the eight bad files ends the
    // run.
    arguments << reports;
    const test::CliRun run = runCli(arguments);
    // The exit code tells that something was skipped, while the roll-up of the three good reports
    // is printed all the same.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(QJsonDocument::fromJson(run.out).object().value(u"machineCount").toInt(), 3)
        << run.out.toStdString();
    const QStringList lines = run.err.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), bad.size()) << run.err.toStdString();
    for (qsizetype i = 0; i < bad.size(); ++i) {
        EXPECT_TRUE(
            lines[i].startsWith(u"archvane-cli summarize: " + bad[i].path + u": übersprungen ("))
            << lines[i].toStdString();
        EXPECT_TRUE(lines[i].contains(QString::fromUtf8(bad[i].reason))) << lines[i].toStdString();
    }
}

TEST_F(SummarizeTest, TakesFoldersRecursivelyAndAListOfPathsOnStandardInput)
{
    // Returns void so that ASSERT can be used; a failure leaves only the lambda, not the test.
    const auto copy = [](const QString &from, const QString &to) {
        ASSERT_TRUE(QFile::copy(from, to)) << to.toStdString();
    };
    // A folder of its own, because dir already holds all three reports and passing it would count
    // them too.
    TempDir collected;
    collected.mkdir(QStringLiteral("site/floor"));
    copy(reports[0], collected.file(QStringLiteral("site/floor/mac-a.json")));
    // The ending in capitals has to be accepted as well.
    copy(reports[1], collected.file(QStringLiteral("mac-b.JSON")));
    // Passed over: a hidden folder, another kind of file, a link (it could lead anywhere,
    // or to a report already counted).
    collected.mkdir(QStringLiteral(".old"));
    copy(reports[2], collected.file(QStringLiteral(".old/mac-c.json")));
    collected.write(QStringLiteral("notes.txt"), "not a report");
    ASSERT_TRUE(QFile::link(reports[2], collected.file(QStringLiteral("mac-c.json"))));

    // Checks what both ways of calling have in common and returns the number of machines and those
    // that have Intel. It uses EXPECT, since ASSERT cannot be used where a value is returned.
    const auto machines = [](const test::CliRun &run) {
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QJsonObject document = QJsonDocument::fromJson(run.out).object();
        const QJsonObject intel = document.value(u"software").toArray()[0].toObject();
        EXPECT_EQ(intel.value(u"name").toString(), u"Intel");
        return std::pair(document.value(u"machineCount").toInt(),
                         intel.value(u"machines").toArray());
    };
    EXPECT_EQ(machines(runCli({"summarize", "--format", "json", collected.path()})),
              std::pair(2, QJsonArray{u"mac-a"_qs, u"mac-b"_qs}));

    // "-": the paths on standard input, folders among them, as find or a script lists them.
    const QString list = dir.write(QStringLiteral("list"),
                                   (collected.path() + u'\n' + reports[2] + u"\n\n").toUtf8());
    // The shell is there for the redirection. After -c and the script, the next argument becomes
    // $0, the program, and the one after it $1, the list, so neither path has to be quoted into
    // the script. With exec the exit code is the program's own.
    const test::CliRun piped = test::runProgram(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"),
         QStringLiteral("exec \"$0\" --language de summarize --format json - < \"$1\""),
         QStringLiteral(ARCHVANE_CLI), list});
    EXPECT_EQ(machines(piped).first, 3);
}

// Nothing beside an inventory is opened or written: a FIFO named like its journal or WAL
// would block the read for ever, and the shared-memory file of a WAL inventory, linked
// elsewhere, would be overwritten.
TEST_F(SummarizeTest, ReadsAnInventoryWithoutTouchingWhatLiesBesideIt)
{
    // Each round makes its own folder and inventory, as the files planted beside it differ in no
    // other way than by the journal mode of the database.
    for (const bool wal : {false, true}) {
        SCOPED_TRACE(wal ? "WAL" : "rollback journal");
        TempDir beside;
        const QString inventory = beside.file(QStringLiteral("inventory.sqlite"));
        ASSERT_EQ(runCli({"scan", "--root", volumes.front().path(), "--format", "sqlite",
                          "--output", inventory})
                      .exitCode,
                  0);
        if (wal) { // the header's read and write versions: 2 is WAL
            // The mark is set by hand, without SQLite making a -wal or -shm file of its own, so
            // those names are still free for the files planted below.
            QFile file(inventory);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.seek(18));
            ASSERT_EQ(file.write("\x02\x02", 2), 2);
        }
        for (const char *suffix : {"-journal", "-wal"})
            ASSERT_EQ(::mkfifo(QFile::encodeName(inventory + QLatin1String(suffix)), 0600), 0);
        const QString victim = beside.write(QStringLiteral("victim"), "precious");
        ASSERT_TRUE(QFile::link(victim, inventory + QStringLiteral("-shm")));
        // QDir::System is needed for the FIFOs to be listed. The same list is taken after the run,
        // so a file that was added, removed or renamed there shows up.
        const QStringList before = QDir(beside.path()).entryList(QDir::AllEntries | QDir::System);

        // That the run ends at all already shows that neither FIFO was waited for.
        const test::CliRun run = runCli({"summarize", "--format", "json", inventory});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(QJsonDocument::fromJson(run.out).object().value(u"machineCount").toInt(), 1);
        EXPECT_EQ(test::readFile(victim), QByteArray("precious"));
        EXPECT_EQ(QDir(beside.path()).entryList(QDir::AllEntries | QDir::System), before);
    }
}

TEST_F(SummarizeTest, EscapesControlCharactersOfFileNamesAndReasons)
{
    // Not valid JSON, so the program has to name the file in a message, and with it the escape,
    // bell and right-to-left override characters of its name.
    const QString named = dir.write(QStringLiteral("a\x1b]0;owned\x07\u202e.json"), "{");
    QFile report(reports[0]);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    // Here the file name is harmless and the content is not: the kind is written as a JSON escape,
    // valid in the file, and becomes a real escape character once parsed. The reason for skipping
    // the file quotes that value.
    const QString reason = dir.write(
        QStringLiteral("reason.json"),
        report.readAll().replace("\"kind\": \"application\"", "\"kind\": \"\\u001b[2J\""));
    const test::CliRun run = runCli({"summarize", named, reason});
    EXPECT_EQ(run.exitCode, 1);
    // The raw characters must be gone, but their place has to stay visible as text, so that the
    // file can still be identified.
    EXPECT_FALSE(run.err.contains(QChar(0x1b))) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QChar(0x07)));
    EXPECT_TRUE(run.err.contains(u"a\\x1b]0;owned\\x07")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(u"unknown kind \"\\x1b[2J\"")) << run.err.toStdString();
}

// A plain TEST without the fixture: the arguments are refused before a file is read, so no volumes
// have to be scanned, and x.json need not exist.
TEST(SummarizeUsage, ErrorsExitWithTwo)
{
    struct Case {
        QStringList arguments;
        const char *message;
    };
    const Case cases[] = {
        {{"summarize"}, "No file given"},
        {{"summarize", "--format", "sqlite", "x.json"}, "unknown format \"sqlite\""},
        {{"scan", "--format", "sqlite"}, "--format sqlite writes a database"},
        {{"inspect", "--format", "summary", "/"}, "unknown format \"summary\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // Asks for English messages, where the tests above read German texts.
        const test::CliRun run = runCli(c.arguments, QStringLiteral("en"));
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
    }
}

} // namespace
} // namespace archvane
