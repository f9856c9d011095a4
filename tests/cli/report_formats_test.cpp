/*
 * Compares what the command-line program writes with what the report builders make of the same
 * volume in this process, and checks where the bytes go and which exit code follows. The fixture
 * builds a small volume in a temporary folder; scanArguments points the child process at it, while
 * scanHere and ofTheVolume supply the items and the context of the expected report. Both sides
 * must use the same root and home, or they would describe different scans. The exit codes are 0
 * for a delivered report, 1 for output that can't be written, 2 for a usage error and 3 when the
 * --fail-on condition holds.
 */
#include "persistence/inventory.h"
#include "persistence/report_export.h"
#include "scan/component_item.h"
#include "scan/scan_engine.h"
#include "support/cli_run.h"
#include "support/device_node.h"
#include "support/qt_printers.h"
#include "support/temp_dir.h"
#include "support/test_application.h"
#include "support/volume_builder.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <thread>

namespace archvane {
namespace {

using test::CliRun;
using test::runCli;
using test::TempDir;
using test::VolumeBuilder;

// A volume whose items cover every urgency the scan can produce.
class ReportFormatsTest : public ::testing::Test {
protected:
    ReportFormatsTest() : volume(dir)
    {
        test::testApplication();
        volume.application("Applications/Native.app", "arm64");
        volume.application("Applications/Intel.app", "x86_64");
        const QString old = volume.machO("usr/local/bin/old", "i386");
        ::chmod(QFile::encodeName(old).constData(), 0755); // tools are found by their x bit
        volume.folder("Applications/Empty.app");           // no executable: status unknown
        volume.folder("Users/anna");
    }

    // The extra arguments follow the fixed root and home, so each test adds only the options it is
    // about. An empty list gives the plain text table.
    QStringList scanArguments(const QStringList &extra) const
    {
        return QStringList{QStringLiteral("scan"), QStringLiteral("--root"), dir.path(),
                           QStringLiteral("--home"), dir.file("Users/anna")} +
               extra;
    }

    ScanLocations locations() const
    {
        // Keep these two paths equal to --root and --home in scanArguments; the byte comparisons
        // depend on it.
        ScanLocations locations;
        locations.root = dir.path();
        locations.home = dir.file("Users/anna");
        return locations;
    }

    // What the builders make of the same scan, run in this process.
    QList<ScanItem> scanHere() const
    {
        // Nothing is cached: each call scans the volume as it stands, including what a test has
        // added since the fixture was built. A default stop token can never ask for a stop, so the
        // scan runs to its end.
        return ScanEngine::scan(ScanOptions(), locations(), std::stop_token(), {}).items;
    }

    // A report of the volume names its paths as the Mac sees them; the volume names no
    // machine.
    ScanContext ofTheVolume(std::optional<QStringList> unreadFolders = std::nullopt,
                            const QDateTime &at = QDateTime::currentDateTimeUtc()) const
    {
        // The first field stays empty where the inspect test passes thisMachineIdentity(). For
        // unreadFolders, nullopt and an empty list differ: the list states that no folder was left
        // unread, nullopt makes no statement about it.
        return ScanContext{{}, at, std::move(unreadFolders), locations()};
    }

    // Must stay declared before volume, which is constructed from it: members are built in the
    // order of declaration and destroyed in reverse.
    TempDir dir;
    VolumeBuilder volume;
};

TEST_F(ReportFormatsTest, ScanFormatsAreTheExportBuildersBytes)
{
    const QList<ScanItem> items = scanHere();
    // Native.app, Intel.app, the old tool and Empty.app; the home folder is still empty and adds
    // nothing.
    ASSERT_EQ(items.size(), 4);

    const CliRun csv = runCli(scanArguments({QStringLiteral("--format"), QStringLiteral("csv")}));
    ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    // The time in this context is later than the one the program used, so the equality holds only
    // as long as the CSV carries no time of its own.
    EXPECT_EQ(csv.out.toStdString(), csvReport(items, ofTheVolume()).toUtf8().toStdString());
    // The path starts at the volume's root, without the temporary folder in front of it.
    EXPECT_TRUE(csv.out.contains(";/Applications/Intel.app;")) << csv.out.toStdString();

    const CliRun json = runCli(scanArguments({QStringLiteral("--format"), QStringLiteral("json")}));
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    // The JSON does carry its time of generation. It is read back from the output and given to the
    // builder, so that the rest can be compared byte by byte.
    const QDateTime generatedAt = QDateTime::fromString(
        QJsonDocument::fromJson(json.out).object().value(QStringLiteral("generatedAt")).toString(),
        Qt::ISODate);
    // Without a valid time the comparison below would fail for a reason that is hard to see.
    ASSERT_TRUE(generatedAt.isValid()) << json.out.toStdString();
    // Every folder of the volume was read.
    const auto volumeScan = [this](const QDateTime &at) { return ofTheVolume(QStringList(), at); };
    EXPECT_EQ(json.out.toStdString(),
              jsonReport(items, volumeScan(generatedAt)).value().toStdString());

    // The two times bracket the run. If it starts at 10:41:59 and ends at 10:42:01, the report
    // says either 10:41 or 10:42, and one of the two expected texts matches.
    const QDateTime before = QDateTime::currentDateTime();
    const CliRun md = runCli(scanArguments({QStringLiteral("--format"), QStringLiteral("md")}));
    const QDateTime after = QDateTime::currentDateTime();
    ASSERT_EQ(md.exitCode, 0) << md.err.toStdString();
    // The date line has minutes only: the run may cross a minute. It is in the locale of
    // the CLI's language (German here).
    const QLocale german(QLocale::German, QLocale::Germany);
    const QString expectedBefore = markdownReport(items, volumeScan(before), german);
    const QString expectedAfter = markdownReport(items, volumeScan(after), german);
    const QString actual = QString::fromUtf8(md.out);
    EXPECT_TRUE(actual == expectedBefore || actual == expectedAfter) << actual.toStdString();
}

TEST_F(ReportFormatsTest, OutputFileHoldsTheSameBytes)
{
    const QString file = dir.file("reports/rosetta-bericht.csv");
    dir.mkdir("reports");
    const CliRun run = runCli(scanArguments(
        {QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--output"), file}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // This scan runs after the report was written below the scanned root, so it also relies on the
    // report file not turning up as an item.
    EXPECT_EQ(written.readAll().toStdString(),
              csvReport(scanHere(), ofTheVolume()).toUtf8().toStdString());
}

// --output writes into what stands there when it is no plain file (a FIFO, a device, the
// standard output) and keeps a link, replacing the file it leads to; every form, the
// inventory too, takes that road.
TEST_F(ReportFormatsTest, OutputGoesIntoFifosDevicesStandardOutputAndThroughLinks)
{
    // Built before the cases run, because they put further files on the volume.
    const QByteArray csv = csvReport(scanHere(), ofTheVolume()).toUtf8();
    struct Case {
        const char *name;
        const char *format;
        // Called just before the program starts; the path it returns goes to --output and then to
        // check.
        std::function<QString()> make; // the --output path; empty: not possible here
        int exitCode;
        std::function<void(const CliRun &, const QString &)> check;
    };
    // Both live outside the table because the lambdas of the FIFO case share them by reference:
    // make starts the thread, check joins it.
    QByteArray fromFifo;
    std::thread reader;
    const Case cases[] = {
        {"a FIFO", "csv",
         [&] {
             const QString fifo = dir.file("report.fifo");
             EXPECT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
             // Opening a FIFO blocks until the other end is opened too, so the reader needs a
             // thread of its own while this one starts the program and waits for it.
             reader = std::thread([&fromFifo, fifo] {
                 QFile file(fifo);
                 if (file.open(QIODevice::ReadOnly))
                     fromFifo = file.readAll();
             });
             return fifo;
         },
         0,
         [&](const CliRun &, const QString &path) {
             // Joining comes first: the thread writes fromFifo, and only after the join is it
             // complete and free to be read here.
             reader.join();
             EXPECT_EQ(fromFifo.toStdString(), csv.toStdString());
             // The FIFO must still be there as such, not replaced by a regular file of the same
             // name.
             EXPECT_TRUE(QFileInfo(path).exists() && !QFileInfo(path).isFile());
         }},
        {"the standard output", "csv", [] { return QStringLiteral("/dev/stdout"); }, 0,
         [&](const CliRun &run, const QString &) {
             EXPECT_EQ(run.out.toStdString(), csv.toStdString());
         }},
        {"the inventory on the standard output", "sqlite",
         [] { return QStringLiteral("/dev/stdout"); }, 0,
         [&](const CliRun &run, const QString &) {
             // readInventory takes a path, so the bytes caught from the standard output are stored
             // in a file first.
             const QString file = dir.write("piped.sqlite", run.out);
             const auto inventory = readInventory(file);
             ASSERT_TRUE(inventory) << inventory.error().message.toStdString();
             EXPECT_EQ(inventory->items.size(), 4);
         }},
        {"a link", "csv",
         [&] {
             dir.write("kept/real.csv", "old");
             // The target is relative and counts from the folder that holds the link, not from the
             // program's working directory.
             EXPECT_TRUE(QFile::link(QStringLiteral("kept/real.csv"), dir.file("report.csv")));
             return dir.file("report.csv");
         },
         0,
         [&](const CliRun &run, const QString &path) {
             EXPECT_TRUE(run.out.isEmpty());
             // Both halves matter: the link is still a link, and the file behind it has changed
             // from "old" to the report.
             EXPECT_TRUE(QFileInfo(path).isSymLink());
             EXPECT_EQ(test::readFile(dir.file("kept/real.csv")), csv);
         }},
        {"a device", "json", [&] { return test::deviceNode(dir, "null"); }, 0,
         [](const CliRun &run, const QString &path) {
             EXPECT_TRUE(run.out.isEmpty());
             // A regular file here would mean that the node had been replaced instead of written
             // to.
             EXPECT_FALSE(QFileInfo(path).isFile());
         }},
        {"a full device", "md", [&] { return test::deviceNode(dir, "full"); }, 1,
         [](const CliRun &run, const QString &path) {
             // Every write to this device fails with ENOSPC, so the message must name the path and
             // carry the system's text for that error.
             EXPECT_TRUE(run.err.contains(u": " + path + u" kann nicht geschrieben werden: " +
                                          test::systemErrorText(ENOSPC)))
                 << run.err.toStdString();
         }},
    };
    QStringList leftOut;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.make();
        // An empty path means that the device node could not be made; the case is noted and the
        // loop goes on.
        if (path.isEmpty()) {
            leftOut << QLatin1String(c.name);
            continue;
        }
        const CliRun run =
            runCli(scanArguments({QStringLiteral("--format"), QLatin1String(c.format),
                                  QStringLiteral("--output"), path}));
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        c.check(run, path);
    }
    // Skipping waits until the end so that the remaining cases are checked in any event.
    if (!leftOut.isEmpty())
        GTEST_SKIP() << "root without the right to make device nodes: "
                     << leftOut.join(QStringLiteral(", ")).toStdString();
}

// Without --output a report that the standard output does not take is a failure too.
TEST_F(ReportFormatsTest, AStandardOutputThatTakesNothingFails)
{
    QProcess process;
    // The redirection has to be set before start. It is also why runCli is not used: the child
    // must write straight to the device and not into a pipe that is read here.
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(QStringLiteral(ARCHVANE_BINARY_DIR "/src/cli/archvane-cli"),
                  QStringList{QStringLiteral("--language"), QStringLiteral("en")} +
                      scanArguments({}));
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(
        QString::fromUtf8(process.readAllStandardError())
            .contains(u"cannot write the standard output: " + test::systemErrorText(ENOSPC)));
}

// Each fact once: the status, and the assessment only where it says more than the status
// (here, an Intel app of which a native copy is installed).
TEST_F(ReportFormatsTest, TextTableShowsEachFactOnce)
{
    const CliRun run = runCli(scanArguments({}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QStringList lines = QString::fromUtf8(run.out).split(QLatin1Char('\n'));
    // A header and four items make five lines; the check also guards the access to lines[0].
    ASSERT_GE(lines.size(), 5);
    // Only spaces may stand between the two titles, so an assessment column in between would break
    // the match.
    EXPECT_TRUE(lines[0].contains(QRegularExpression(QStringLiteral("Hersteller +Pfad$"))))
        << lines[0].toStdString();
    // Assessments that would only repeat the status. The "2" matters: the status itself reads
    // "Benötigt Rosetta", which is allowed and does not contain the longer text.
    for (const char *repeated :
         {"Benötigt Rosetta 2", "Bereit", "Läuft schon heute nicht", "Konnte nicht eindeutig"})
        EXPECT_FALSE(run.out.contains(repeated)) << repeated;

    // The same name with an arm64 executable in the home's Applications folder makes this the
    // native copy of Intel.app.
    volume.application("Users/anna/Applications/Intel.app", "arm64");
    const CliRun paired = runCli(scanArguments({}));
    lines = QString::fromUtf8(paired.out).split(QLatin1Char('\n'));
    EXPECT_TRUE(
        lines[0].contains(QRegularExpression(QStringLiteral("Hersteller +Einschätzung +Pfad$"))))
        << lines[0].toStdString();
    // The blank before /Applications ties the match to the Intel copy: the path of the native one
    // has /Users/anna in that place.
    const QRegularExpression intel(
        QStringLiteral("^Benötigt Rosetta .*  Intel-Version – native Version ist bereits "
                       "installiert +/Applications/Intel.app$"));
    EXPECT_EQ(lines.filter(intel).size(), 1) << paired.out.toStdString();
}

// Names on a volume may hold control characters; the text forms show them as escapes, so
// a name can neither retitle or clear the terminal nor forge a line of the table.
TEST_F(ReportFormatsTest, TextFormsShowControlCharactersAsEscapes)
{
    struct Row {
        QString name;
        QString shown;
    };
    // Each control character becomes \x and two hex digits of its code point. U+009B therefore
    // shows as \x9b, although UTF-8 stores it in the two bytes C2 9B.
    const Row rows[] = {
        {QStringLiteral("title\x1b]0;pwned\x07"), QStringLiteral("title\\x1b]0;pwned\\x07")},
        {QStringLiteral("clear\x1b[2J\x1b[H"), QStringLiteral("clear\\x1b[2J\\x1b[H")},
        {QStringLiteral("cr\rforged"), QStringLiteral("cr\\x0dforged")},
        {QStringLiteral("lf\nforged"), QStringLiteral("lf\\x0aforged")},
        {QStringLiteral("tab\tdel\x7f"), QStringLiteral("tab\\x09del\\x7f")},
        {QStringLiteral("csi\u009b2J"), QStringLiteral("csi\\x9b2J")},
    };
    QStringList tools;
    for (const Row &row : rows) {
        tools << volume.machO(QStringLiteral("usr/local/bin/") + row.name,
                              QStringLiteral("x86_64"));
        ::chmod(QFile::encodeName(tools.last()).constData(), 0755);
    }
    const CliRun scan = runCli(scanArguments({}));
    const CliRun inspect = runCli(QStringList{QStringLiteral("inspect")} + tools);
    for (const CliRun *run : {&scan, &inspect}) {
        ASSERT_EQ(run->exitCode, 0) << run->err.toStdString();
        // The search needs decoded characters: in the raw bytes, values from 0x80 to 0x9f are also
        // ordinary parts of umlauts and dashes.
        const QString text = run->outText();
        // Covers the codes below the space, DEL and the range up to U+009F. The newline is exempt
        // because it ends the rows; one that comes from a name is caught by the count below.
        const auto control = std::find_if(text.begin(), text.end(), [](QChar c) {
            return c != QLatin1Char('\n') &&
                   (c < QLatin1Char(' ') || (c >= QChar(0x7f) && c <= QChar(0x9f)));
        });
        EXPECT_EQ(control, text.end()) << "a raw control character in " << text.toStdString();
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (const Row &row : rows) {
            // Must be exactly one. A raw newline in "lf\nforged" would split the name over two
            // lines, no line would hold the escaped form, and the count would be 0.
            const qsizetype onLines =
                std::count_if(lines.begin(), lines.end(), [&](const QString &line) {
                    return line.contains(QStringLiteral("/usr/local/bin/") + row.shown);
                });
            EXPECT_EQ(onLines, 1) << row.shown.toStdString();
        }
    }
}

TEST_F(ReportFormatsTest, FailOnNeedsAttentionExitsWithThreeAfterTheReport)
{
    const QStringList failOn{QStringLiteral("--fail-on"), QStringLiteral("needs-attention")};
    const CliRun intel = runCli(scanArguments(failOn));
    // The old tool and Empty.app don't count towards the condition; Intel.app alone leads to 3.
    EXPECT_EQ(intel.exitCode, 3) << intel.err.toStdString();
    EXPECT_TRUE(intel.out.startsWith("Status")) << "the report is written all the same";

    // A native copy of the same software turns the Intel item into switchToNative, and
    // an item that cannot run or is unclear never needs attention.
    volume.application("Users/anna/Applications/Intel.app", "arm64");
    const CliRun paired = runCli(scanArguments(failOn));
    EXPECT_EQ(paired.exitCode, 0) << paired.out.toStdString();
    EXPECT_TRUE(paired.out.contains("Intel-Version – native Version ist bereits installiert"))
        << paired.out.toStdString();
    EXPECT_EQ(runCli(scanArguments({})).exitCode, 0) << "without --fail-on";
}

TEST_F(ReportFormatsTest, InspectSharesTheFormatsAndTheFailCondition)
{
    const QString intel = volume.machO("tools/intel", "x86_64");
    const QString native = volume.machO("tools/native", "arm64");
    // Same order as the paths on the command line, since the reports are compared as a whole.
    const QList<ScanItem> items{
        *makeComponentItem(intel, ItemKind::commandLineTool, std::nullopt),
        *makeComponentItem(native, ItemKind::commandLineTool, std::nullopt)};

    const CliRun csv = runCli({QStringLiteral("inspect"), QStringLiteral("--format"),
                               QStringLiteral("csv"), intel, native});
    ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    // Unlike a scan below a root, inspect reports on this machine, so the context carries its
    // identity and no locations.
    EXPECT_EQ(csv.out.toStdString(),
              csvReport(items, {thisMachineIdentity(), {}, {}}).toUtf8().toStdString());

    const QString file = dir.file("inspect.json");
    const CliRun json =
        runCli({QStringLiteral("inspect"), QStringLiteral("--format"), QStringLiteral("json"),
                QStringLiteral("--output"), file, QStringLiteral("--fail-on"),
                QStringLiteral("needs-attention"), intel, native});
    // The intel tool meets the condition, yet the file must be complete, as the comparison below
    // shows.
    EXPECT_EQ(json.exitCode, 3) << json.err.toStdString();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    const QDateTime generatedAt = QDateTime::fromString(
        QJsonDocument::fromJson(bytes).object().value(QStringLiteral("generatedAt")).toString(),
        Qt::ISODate);
    // Files named one by one: this machine, completeness not claimed.
    EXPECT_EQ(bytes.toStdString(),
              jsonReport(items, {thisMachineIdentity(), generatedAt, std::nullopt})
                  .value()
                  .toStdString());

    // With only the native tool left the condition is not met, and the same option ends in 0.
    EXPECT_EQ(runCli({QStringLiteral("inspect"), QStringLiteral("--fail-on"),
                      QStringLiteral("needs-attention"), native})
                  .exitCode,
              0);
}

// The inventory of a volume below a root describes the volume's system, not this machine's.
TEST_F(ReportFormatsTest, InventoryOfAVolumeDescribesItsSystem)
{
    // Version and build are read from the volume and joined: 14.5 and 23F79 give "Version 14.5
    // (Build 23F79)".
    dir.write("System/Library/CoreServices/SystemVersion.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
              "<key>ProductVersion</key><string>14.5</string>"
              "<key>ProductBuildVersion</key><string>23F79</string></dict></plist>\n");
    // The folder is empty; its presence is enough for rosettaInstalled to be true.
    dir.mkdir("Library/Apple/usr/share/rosetta");
    const QString file = dir.file("inventory.sqlite");
    const CliRun run = runCli(scanArguments(
        {QStringLiteral("--format"), QStringLiteral("sqlite"), QStringLiteral("--output"), file}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const auto inventory = readInventory(file);
    ASSERT_TRUE(inventory) << inventory.error().message.toStdString();
    EXPECT_EQ(inventory->facts.osVersion, u"Version 14.5 (Build 23F79)");
    // The files of a volume don't tell which processor it runs on, and this machine's must not be
    // put in its place.
    EXPECT_EQ(inventory->facts.processor, u"unknown");
    EXPECT_TRUE(inventory->facts.rosettaInstalled);
}

TEST_F(ReportFormatsTest, UnknownFormatOrConditionIsAUsageError)
{
    struct Case {
        QStringList arguments;
        const char *message;
    };
    // Each case has a single mistake: a bad condition on a complete scan, a bad format with a path
    // given, and a good format without a path.
    const Case cases[] = {
        {scanArguments({QStringLiteral("--fail-on"), QStringLiteral("warnings")}),
         "unknown condition \"warnings\" for --fail-on"},
        {{QStringLiteral("inspect"), QStringLiteral("--format"), QStringLiteral("xml"), dir.path()},
         "unknown format \"xml\" (known: text, csv, json, md, ndjson)"},
        {{QStringLiteral("inspect"), QStringLiteral("--format"), QStringLiteral("csv")},
         "name at least one file or bundle"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // English is requested because the expected messages are the English ones; the other tests
        // of this fixture that use runCli read German output.
        const CliRun run = runCli(c.arguments, QStringLiteral("en"));
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(QLatin1String(c.message))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

} // namespace
} // namespace archvane
