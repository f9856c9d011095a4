/*
 * Runs the built command-line program's scan command as a child process and checks its exit code,
 * standard output and standard error against a small imitation of a Mac volume. The fixture builds
 * that volume afresh for each test, and rootArguments() points the program at it. runCli() starts
 * the child with German as the language, waits for it and returns what it left, which is why the
 * expected texts are German. The tests pin down these exit codes: 0 for a finished scan, 1 for an
 * output that cannot be written, 2 for a usage error, 3 and 4 for the outcomes of --fail-on. Two
 * tests start the process themselves, because one of its streams has to be a pseudo-terminal.
 */
#include "support/qt_printers.h"
#include "support/temp_dir.h"
#include "support/test_application.h"
#include "support/volume_builder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

namespace archvane {
namespace {

using test::TempDir;
using test::VolumeBuilder;

// ARCHVANE_BINARY_DIR has to be a macro holding a string literal, as the compiler joins it with
// the rest of the path.
const QString kCli = QStringLiteral(ARCHVANE_BINARY_DIR "/src/cli/archvane-cli");

struct CliRun {
    // runCli() also returns -1 for a child that crashed, so a crash can match none of the codes
    // from 0 to 4 that the tests expect.
    int exitCode = -1;
    QString out;
    QString err;
};

// unprivileged: as nobody when this test runs as root, so that folder permissions hold.
CliRun runCli(const QStringList &arguments, bool unprivileged = false)
{
    QProcess process;
    if (unprivileged && ::geteuid() == 0) {
        // The modifier runs in the child between fork and exec, so only the scan loses its rights
        // and the test process stays root.
        process.setChildProcessModifier([] {
            constexpr gid_t nobodyGroup = 65534;
            constexpr uid_t nobody = 65534;
            // The order matters: changing groups needs root's rights, and setuid() gives them up,
            // so it comes last. If a step fails, the child ends with 125, which no test expects,
            // instead of scanning as root. _exit() skips the exit handlers copied from the test
            // process.
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobodyGroup) != 0 || ::setuid(nobody) != 0)
                ::_exit(125);
        });
    }
    process.start(kCli, QStringList{QStringLiteral("--language"), QStringLiteral("de"),
                                    QStringLiteral("scan")} +
                            arguments);
    // EXPECT and not ASSERT, since ASSERT returns without a value and so does not compile in a
    // function that returns a CliRun.
    EXPECT_TRUE(process.waitForFinished(60000)) << process.errorString().toStdString();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// What a process wrote onto a pseudo-terminal, once it has ended and closed its side.
QByteArray readTerminal(int master)
{
    QByteArray shown;
    char buffer[4096];
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    // Ends at 0 and at an error alike. On Linux, reading the master once the other side is closed
    // fails with EIO after the buffered output is used up; if some process still held that side
    // open, O_NONBLOCK would give EAGAIN instead of a wait without end.
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
        shown.append(buffer, n);
    ::close(master);
    return shown;
}

// A small volume: one app of each status class, tools, a launch daemon, a system app.
class ScanCommandTest : public ::testing::Test {
protected:
    ScanCommandTest() : volume(dir)
    {
        test::testApplication();
        volume.application("Applications/Native.app", "arm64");
        volume.application("Applications/Intel.app", "x86_64");
        volume.application("System/Applications/Calculator.app", "universal-x86_64-arm64");
        // A bundle folder with nothing in it, which the scan lists as unknown instead of leaving
        // it out.
        volume.folder("Applications/Empty.app");
        volume.machO("usr/local/bin/oldtool", "x86_64");
        // The target is a path as the scanned Mac sees it, without the temporary folder in front.
        volume.link("opt/homebrew/bin/oldtool-link", "/usr/local/bin/oldtool");
        volume.script("usr/local/bin/hello.sh");
        // Neither i386 nor armv7 code runs on a current Mac, so this is the one incompatible item.
        // The report lists it under the label of the property list below, com.example.daemon, not
        // under its file name.
        volume.machO("usr/local/libexec/daemon", "universal-i386-armv7");
        volume.propertyList("Library/LaunchDaemons/d.plist",
                            "<key>Program</key><string>/usr/local/libexec/daemon</string>"
                            "<key>Label</key><string>com.example.daemon</string>");
        volume.folder("Users/anna");
    }

    // The home folder passed on is the one made inside the volume, not that of whoever runs the
    // tests.
    QStringList rootArguments() const
    {
        return {QStringLiteral("--root"), dir.path(), QStringLiteral("--home"),
                dir.file("Users/anna")};
    }

    // Must be declared before volume: members are constructed in this order, and volume is given
    // dir.
    TempDir dir;
    VolumeBuilder volume;
};

// The table is read by position: lines[0] is the header, lines[1] to lines[5] are the items,
// lines[6] is blank and lines[7] holds the counts. A new item in the fixture shifts the last two
// and changes the counts here and in the summary test.
TEST_F(ScanCommandTest, PrintsOneRowPerItemAndTheCountsPerStatus)
{
    const CliRun run = runCli(rootArguments());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << "no progress bar when stderr is not a terminal";
    const QStringList lines = run.out.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 7) << run.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Status"))) << lines[0].toStdString();
    for (const char *column : {"Name", "Art", "Architekturen", "Hersteller", "Pfad"})
        EXPECT_TRUE(lines[0].contains(QLatin1String(column))) << column;
    // Sorted by status: incompatible, needs Rosetta (by name), unknown, native.
    const QStringList expectedOrder{"com.example.daemon", "Intel", "oldtool", "Empty", "Native"};
    // Row 0 of the expected order is lines[1], because the header comes first. The two spaces on
    // either side tie the name to a column of its own: "  Intel  " is not found in a path such as
    // /Applications/Intel.app.
    for (qsizetype row = 0; row < expectedOrder.size(); ++row) {
        const QString &line = lines[row + 1];
        EXPECT_TRUE(line.contains(QStringLiteral("  ") + expectedOrder[row] + QStringLiteral("  ")))
            << row << ": " << line.toStdString();
    }
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Nicht lauffähig")));
    // Paths as the scanned Mac sees them.
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("  /usr/local/libexec/daemon")));
    EXPECT_TRUE(lines[3].contains(QStringLiteral("x86_64")));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("  /usr/local/bin/oldtool")));
    // The temporary folder may appear nowhere in the output, not only not in the path column.
    EXPECT_FALSE(run.out.contains(dir.path()));
    EXPECT_TRUE(lines[6].isEmpty());
    // The counts add up to the five rows: the daemon, then Intel and oldtool, then Empty, then
    // Native.
    EXPECT_EQ(lines[7], QStringLiteral("Nicht lauffähig: 1  \u00b7  Benötigt Rosetta: 2  \u00b7  "
                                       "Unbekannt: 1  \u00b7  Nativ: 1"));
    EXPECT_FALSE(run.out.contains(QStringLiteral("Calculator"))) << "system apps only on request";
    EXPECT_FALSE(run.out.contains(QStringLiteral("oldtool-link"))) << "the link is a duplicate";
}

TEST_F(ScanCommandTest, OptionsChooseTheLocationGroups)
{
    struct Case {
        QStringList options;
        QStringList present;
        QStringList absent;
    };
    // Each text is looked for in the whole output, so it may be an item's name or part of the
    // counts line. In the last case "Nativ: 0" has to be there and "Native" must not be; the two
    // do not clash, as the count has a colon where the name has its "e". The second case shows
    // that --system-apps works without the other applications, the third that a service's program
    // stays listed without the tools.
    const Case cases[] = {
        {{"--system-apps"}, {"Calculator", "Native", "oldtool"}, {}},
        {{"--no-applications", "--system-apps"}, {"Calculator", "oldtool"}, {"Native", "Intel"}},
        {{"--no-tools"}, {"Native", "com.example.daemon"}, {"oldtool"}},
        {{"--no-services"}, {"oldtool"}, {"com.example.daemon"}},
        {{"--no-applications", "--no-tools", "--no-services", "--no-plugins", "--no-extensions"},
         {"Nativ: 0"},
         {"Native", "oldtool", "com.example.daemon"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        const CliRun run = runCli(rootArguments() + c.options);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        for (const QString &name : c.present)
            EXPECT_TRUE(run.out.contains(name)) << name.toStdString();
        for (const QString &name : c.absent)
            EXPECT_FALSE(run.out.contains(name)) << name.toStdString();
    }
}

// The four statuses make up the items: 1 native, 2 needing Rosetta, 1 incompatible and 1 unknown
// are items=5. needsAttention is a count of its own beside them and is not part of that sum.
TEST_F(ScanCommandTest, SummaryIsOneLineOfCountsAndFailOnStillApplies)
{
    const CliRun run = runCli(rootArguments() + QStringList{"--format", "summary"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The volume names no machine.
    EXPECT_EQ(run.out, QStringLiteral("needsAttention=2 native=1 needsRosetta=2 incompatible=1 "
                                      "unknown=1 items=5 incomplete=0 machine=\"\"\n"));
    // A given name stays one value of the line, whatever it holds.
    const CliRun named = runCli(
        rootArguments() + QStringList{"--format", "summary", "--machine-name", "Tür \"3\"\tB"});
    // The quotes and the tab come back as backslash sequences, so the quoted value has no bare
    // quote inside and no raw tab, while the umlaut stays as it is.
    EXPECT_TRUE(named.out.endsWith(QStringLiteral(" machine=\"Tür \\\"3\\\"\\tB\"\n")))
        << named.out.toStdString();
    // --fail-on changes the exit code alone: the line printed is the same as without it.
    const CliRun failing = runCli(
        rootArguments() + QStringList{"--format", "summary", "--fail-on", "needs-attention"});
    EXPECT_EQ(failing.exitCode, 3);
    EXPECT_EQ(failing.out, run.out);
    // The report must not depend on the number of jobs: one and three are each compared with a run
    // that leaves --jobs out.
    for (const char *jobs : {"1", "3"}) {
        const CliRun threads =
            runCli(rootArguments() + QStringList{"--format", "json", "--jobs", jobs});
        const CliRun one = runCli(rootArguments() + QStringList{"--format", "json"});
        ASSERT_EQ(threads.exitCode, 0) << jobs;
        // The same report apart from the time it was made.
        const auto undated = [](QString text) {
            // Two runs may fall into different seconds. The pattern stops at the next quote, so it
            // takes out this key with its value and leaves any other difference to be found.
            return text.remove(QRegularExpression(u"\"generatedAt\": \"[^\"]*\""_qs));
        };
        EXPECT_EQ(undated(threads.out), undated(one.out)) << jobs;
    }
}

// What could not be read is missing from the report: each such folder is named (its control
// characters escaped), and with --fail-on needs-attention the scan is incomplete (4), even
// though an item also needs attention (3).
TEST_F(ScanCommandTest, UnreadableFoldersAreNamedAndMakeTheScanIncomplete)
{
    // The name holds an escape and a bell character, which a terminal would act on if they were
    // printed raw.
    const QString locked = volume.folder("Applications/Locked\x1b]0;pwned\x07");
    volume.application("Applications/Locked\x1b]0;pwned\x07/Hidden.app", "x86_64");
    // The child may run as nobody, who has to get through the temporary folder to reach the
    // volume; only the locked folder is meant to be closed to it. The lock is set after Hidden.app
    // has been put inside, as nothing could be added later without root's rights.
    test::openForEveryone(dir.path());
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    const QString named = u"archvane-cli scan: /Applications/Locked"_qs +
                          u"\\x1b]0;pwned\\x07: nicht lesbar, was der Ordner enthält, fehlt im "
                          u"Bericht\n"_qs;
    const CliRun plain = runCli(rootArguments() + QStringList{"--format", "summary"}, true);
    const CliRun failing = runCli(
        rootArguments() + QStringList{"--format", "summary", "--fail-on", "needs-attention"}, true);
    ::chmod(QFile::encodeName(locked).constData(), 0755);
    // The checks wait until the folder's mode has been restored, so a failed one cannot leave it
    // locked. Without --fail-on, an unreadable folder alone still ends with 0.
    EXPECT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    // Compared as a whole: the folder is named once, and nothing else is written to standard
    // error.
    EXPECT_EQ(plain.err, named);
    EXPECT_FALSE(plain.out.isEmpty());
    EXPECT_EQ(failing.exitCode, 4);
    EXPECT_EQ(failing.err, named);
    EXPECT_EQ(failing.out, plain.out); // the report is still written
}

TEST_F(ScanCommandTest, WritesTheReportToTheOutputFile)
{
    const QString report = dir.file("report.txt");
    const CliRun run =
        runCli(rootArguments() + QStringList{"--output", report, "--format", "text"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("Status")));
    // The two spaces before the slash show that the path column starts at the volume's root.
    EXPECT_TRUE(text.contains(QStringLiteral("  /Applications/Native.app")));
}

// Tries two targets that cannot be written, a folder and a file whose parent folder is missing.
// Both have to end with 1, and neither may leave a partly written file.
TEST_F(ScanCommandTest, UnwritableOutputFailsAndLeavesNothingBehind)
{
    const QString folder = dir.mkdir("reports");
    const QString intoMissingFolder = dir.file("missing/report.txt");
    // A folder stands where the file should go: the write fails for root too.
    const CliRun run = runCli(rootArguments() + QStringList{"--output", folder});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("kann nicht geschrieben werden")))
        << run.err.toStdString();
    EXPECT_TRUE(QDir(folder).isEmpty());
    EXPECT_TRUE(run.out.isEmpty());

    const CliRun missing = runCli(rootArguments() + QStringList{"--output", intoMissingFolder});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_FALSE(QFile::exists(intoMissingFolder));
    // The fixture puts only folders at the top of the volume, so a file found there, hidden or
    // not, would be a leftover of the failed write.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(ScanCommandTest, UsageErrorsExitWithTwo)
{
    struct Case {
        QStringList arguments;
        // UTF-8, as some messages hold German quotation marks. It is looked for as a part of
        // standard error, so the text around it may change.
        const char *message;
    };
    const Case cases[] = {
        {{"--bogus"}, "Unbekannte Option 'bogus'"},
        {{"stray"}, "unerwartetes Argument „stray“"},
        {{"--format", "yaml"}, "unbekannte Form „yaml“"},
        {{"--root", "/nonexistent/volume"}, "--root /nonexistent/volume: kein solcher Ordner"},
        {{"--home", "/nonexistent/home"}, "--home /nonexistent/home: kein solcher Ordner"},
        {{"--root"}, "Nach '--root' fehlt der Wert"},
        {{"--jobs", "0"}, "--jobs 0: eine Zahl von 1 bis 64"},
        {{"--jobs", "many"}, "--jobs many: eine Zahl von 1 bis 64"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // Run without rootArguments(), since a usage error has to show without a volume to scan.
        const CliRun run = runCli(c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
    // A folder that holds nothing of a Mac gives no empty all-clear, not even with --fail-on;
    // a folder scan below it needs no Mac.
    const QString notAMac = dir.file("usr/local");
    const CliRun wrongVolume =
        runCli({"--root", notAMac, "--fail-on", "needs-attention", "--format", "summary"});
    EXPECT_EQ(wrongVolume.exitCode, 2);
    EXPECT_TRUE(wrongVolume.err.startsWith(
        QStringLiteral("archvane-cli scan: --root %1: kein Mac-Volume").arg(notAMac)))
        << wrongVolume.err.toStdString();
    EXPECT_TRUE(wrongVolume.out.isEmpty());
    // --path is taken below --root: /bin means usr/local/bin of the volume, where oldtool is the
    // one item that needs Rosetta.
    const CliRun below = runCli({"--root", notAMac, "--path", "/bin"});
    EXPECT_EQ(below.exitCode, 0) << below.err.toStdString();
    EXPECT_TRUE(below.out.contains(QStringLiteral("Benötigt Rosetta: 1")))
        << below.out.toStdString();
}

TEST_F(ScanCommandTest, ShowsAProgressBarOnATerminal)
{
    int master = -1;
    int slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    QProcess process;
    // Runs after QProcess has set up the child's streams and replaces the pipe for standard error
    // with the terminal. Standard output stays a pipe, so the report can still be read from the
    // process.
    process.setChildProcessModifier([slave] { ::dup2(slave, STDERR_FILENO); });
    process.start(kCli, QStringList{QStringLiteral("--language"), QStringLiteral("de"),
                                    QStringLiteral("scan")} +
                            rootArguments());
    ASSERT_TRUE(process.waitForFinished(60000));
    ::close(slave);
    EXPECT_EQ(process.exitCode(), 0);
    const QString text = QString::fromUtf8(readTerminal(master));
    EXPECT_TRUE(text.contains(QStringLiteral("Analysiere Programme \u2026"))) << text.toStdString();
    // The bar counts seven although the table has five rows, so its total is not the number of
    // items reported.
    EXPECT_TRUE(text.contains(QStringLiteral("] 7/7  Fertig"))) << text.toStdString();
    EXPECT_FALSE(
        QString::fromUtf8(process.readAllStandardOutput()).contains(QStringLiteral("Fertig")));
}

// A database is written into a pipe with -o -, but never onto a terminal.
TEST_F(ScanCommandTest, ADatabaseGoesIntoAPipeButNotOntoATerminal)
{
    const QStringList arguments =
        QStringList{QStringLiteral("--language"), QStringLiteral("de"),     QStringLiteral("scan"),
                    QStringLiteral("-f"),         QStringLiteral("sqlite"), QStringLiteral("-o"),
                    QStringLiteral("-")} +
        rootArguments();
    QProcess piped;
    piped.start(kCli, arguments);
    ASSERT_TRUE(piped.waitForFinished(60000));
    EXPECT_EQ(piped.exitCode(), 0) << piped.readAllStandardError().toStdString();
    // Every SQLite 3 database file begins with this text.
    EXPECT_TRUE(piped.readAllStandardOutput().startsWith("SQLite format 3"));

    int master = -1;
    int slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    QProcess onTerminal;
    // This time standard output is the terminal, and standard error stays a pipe from which the
    // refusal can be read.
    onTerminal.setChildProcessModifier([slave] { ::dup2(slave, STDOUT_FILENO); });
    onTerminal.start(kCli, arguments);
    ASSERT_TRUE(onTerminal.waitForFinished(60000));
    ::close(slave);
    EXPECT_EQ(onTerminal.exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(onTerminal.readAllStandardError())
                    .contains(QStringLiteral("nicht in ein Terminal")));
    // Refusing with a message is not enough: no part of the database may have reached the terminal
    // before. readTerminal() also closes the master.
    EXPECT_FALSE(readTerminal(master).contains("SQLite format 3"));
}

} // namespace
} // namespace archvane
