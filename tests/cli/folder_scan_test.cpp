/*
 * Runs the built archvane-cli as a separate process on folders given with --path and judges it by
 * exit code, report and standard error. Several tests share the fixed sample tree, others build
 * their own in a temporary folder. Reports that are compared as text come from runFolderScan,
 * which fixes language and locale, and pass through normalized before they meet a golden file or
 * another run's report. Progress appears on a terminal only, so its test gives the program a
 * pseudo-terminal as standard error and sends the report to a file.
 */
#include "persistence/inventory.h"
#include "persistence/machine_report.h"
#include "platform/machine_identity.h"
#include "support/cli_run.h"
#include "support/qt_printers.h"
#include "support/temp_dir.h"
#include "support/volume_builder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

// POSIX leaves it to the program to declare this variable; the child's environment is built from
// it below.
extern char **environ;

namespace archvane {
namespace {

using test::CliRun;

const QString kTree = QStringLiteral(ARCHVANE_SAMPLE_TREE);

// The tree's folder "locked" is unreadable only to a user without root's rights: a test run
// as root runs the program as nobody.
// The reports are compared with files: German words, and the order of names of the C locale,
// whatever the environment's locale is.
CliRun runFolderScan(const QString &tree, const QStringList &extra)
{
    const QString cli = QStringLiteral(ARCHVANE_BINARY_DIR "/src/cli/archvane-cli");
    QStringList arguments = QStringList{QStringLiteral("--language"), QStringLiteral("de"),
                                        QStringLiteral("scan"), QStringLiteral("--path"), tree} +
                            extra;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides the other locale variables, so one entry is enough. C.UTF-8 sorts by code
    // point and still lets umlauts through.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    if (::geteuid() != 0)
        return test::runProgram(cli, arguments, 120000, environment);
    // The tree is opened up before the rights are given away, as nobody may otherwise not reach
    // it. Clearing the groups matters too: root's supplementary groups would stay with the process
    // and could still grant access.
    test::openForEveryone(tree);
    return test::runProgram(QStringLiteral("setpriv"),
                            QStringList{QStringLiteral("--reuid=65534"),
                                        QStringLiteral("--regid=65534"),
                                        QStringLiteral("--clear-groups"), cli} +
                                arguments,
                            120000, environment);
}

CliRun runScanOfTree(const QStringList &extra) { return runFolderScan(kTree, extra); }

// Runs archvane-cli with its standard error on a terminal (a pseudo-terminal) and its
// output into a file: the exit code, the output, and what the terminal showed.
struct TerminalRun {
    // Stays -1 if the program did not start or was ended by a signal, which no real exit code can
    // be mistaken for.
    int exitCode = -1;
    QByteArray out;
    // The raw bytes, carriage returns and escape sequences included, since the tests compare those
    // as well.
    QByteArray terminal;
};

// On a terminal of the given width (0: one that does not tell), with TERM as given.
TerminalRun runCliOnATerminal(const QStringList &arguments, const test::TempDir &dir,
                              unsigned short columns = 0, const QByteArray &term = "xterm")
{
    TerminalRun run;
    int terminal = -1;
    int program = -1;
    struct winsize size {};
    // A size of 0 by 0 is how a terminal says that it does not know its size; the row count is
    // only set along with a width.
    size.ws_col = columns;
    size.ws_row = columns ? 24 : 0;
    // The first descriptor is the side this test reads, the second the side the program writes to
    // as its terminal.
    if (::openpty(&terminal, &program, nullptr, nullptr, &size) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return run;
    }
    // Truncated at each start, so one folder serves several runs in turn. Callers scan a subfolder
    // of it, which keeps this file out of the report.
    const QByteArray outFile = QFile::encodeName(dir.file(QStringLiteral("stdout")));
    std::vector<QByteArray> words{QByteArrayLiteral(ARCHVANE_BINARY_DIR "/src/cli/archvane-cli")};
    for (const QString &argument : arguments)
        words.push_back(argument.toUtf8());
    std::vector<char *> argv;
    // By reference, because argv points into the bytes that words owns: pointers into a loop copy
    // would dangle. For the same reason words must not change until the program has been spawned.
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // The child carries these out in the order they are added, before the program starts.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, program, STDERR_FILENO);
    // The reading side belongs to the parent alone.
    posix_spawn_file_actions_addclose(&actions, terminal);
    pid_t child = 0;
    // The TERM given here replaces the inherited one. The comparison below covers five characters,
    // the equals sign included, so that a variable such as TERMINFO is still passed on.
    std::vector<QByteArray> variables{"TERM=" + term};
    for (char **variable = environ; *variable; ++variable) {
        if (std::strncmp(*variable, "TERM=", 5) != 0)
            variables.emplace_back(*variable);
    }
    std::vector<char *> environment;
    for (QByteArray &variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    // posix_spawn returns the error number itself, 0 for success, and does not report through
    // errno.
    const int spawned =
        posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environment.data());
    // The parent's copy of the program's side has to be closed before reading: while it is open,
    // the terminal still has a writer and the read below would never end.
    posix_spawn_file_actions_destroy(&actions);
    ::close(program);
    if (spawned == 0) {
        // Read as it comes, so a full terminal buffer never holds the program up; the read
        // ends (EIO) once the program has closed its side.
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(terminal, buffer, sizeof buffer)) > 0)
            run.terminal.append(buffer, n);
        // Waited for only after the reading has ended. The other way round, a program blocked on a
        // full terminal and a parent waiting for its exit would hold each other up.
        int status = 0;
        ::waitpid(child, &status, 0);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Read after the exit, when the file is complete; a file that cannot be read counts as
        // empty output.
        run.out = test::readFile(dir.file(QStringLiteral("stdout"))).value_or(QByteArray());
    } else {
        ADD_FAILURE() << "archvane-cli did not start";
    }
    ::close(terminal);
    return run;
}

// The golden file; ARCHVANE_UPDATE_GOLDEN=1 rewrites it with the actual text first.
QString golden(const QString &name, const QString &actual)
{
    QFile file(QStringLiteral(ARCHVANE_SOURCE_DIR "/tests/cli/golden/") + name);
    // Only whether the variable is set counts, not its value: 0 rewrites the files too. The text
    // is then read back, so the comparison passes in this mode and the changes have to be judged
    // from the files' diff.
    if (qEnvironmentVariableIsSet("ARCHVANE_UPDATE_GOLDEN")) {
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(actual.toUtf8());
        // Closed first, because QFile does not open a file that is already open, and so that the
        // text is on disk before it is read back.
        file.close();
    }
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

// What varies from run to run and machine to machine: where the tree is, and the time.
QString normalized(QString report)
{
    report.replace(kTree, QStringLiteral("$TREE"));
    // JSON reports escape slashes, so the path /a/b stands there as \/a\/b and the replacement
    // above does not find it. The copy is needed because replace changes the string it is called
    // on.
    report.replace(QString(kTree).replace(QLatin1Char('/'), QStringLiteral("\\/")),
                   QStringLiteral("$TREE"));
    // The group keeps the key and the optional space after the colon, so compact and indented JSON
    // each keep their own form.
    report.replace(QRegularExpression(QStringLiteral(R"re(("generatedAt": ?)"[^"]+")re")),
                   QStringLiteral(R"re(\1"$NOW")re"));
    // With the multiline option ^ and $ match at each line; without it only the whole report's
    // start and end would.
    report.replace(QRegularExpression(QStringLiteral(R"(^Erstellt am .*$)"),
                                      QRegularExpression::MultilineOption),
                   QStringLiteral("Erstellt am $NOW"));
    // The machine that runs the test names itself; its names are checked elsewhere.
    report.replace(QRegularExpression(QStringLiteral(R"re(("machine": ?)\{[^}]*\})re")),
                   QStringLiteral(R"(\1$MACHINE)"));
    // The optional beginning of the line is put back by \1, which is empty if there was none.
    report.replace(QRegularExpression(QStringLiteral(R"(^(- |Gescannter )?Rechner: .*$)"),
                                      QRegularExpression::MultilineOption),
                   QStringLiteral("\\1Rechner: $MACHINE"));
    // For rows that end with the machine's name after a semicolon. The name is escaped because a
    // dot in it, as in "mac.local", would otherwise match any character.
    report.replace(QRegularExpression(QStringLiteral(";") +
                                          QRegularExpression::escape(thisMachineIdentity().name()) +
                                          QStringLiteral("$"),
                                      QRegularExpression::MultilineOption),
                   QStringLiteral(";$MACHINE"));
    // Matches up to the last quotation mark on the line, so a name that contains one is replaced
    // whole.
    report.replace(QRegularExpression(QStringLiteral(R"( machine=".*"$)"),
                                      QRegularExpression::MultilineOption),
                   QStringLiteral(" machine=$MACHINE"));
    return report;
}

// The exit code is 0 although the tree has an unreadable folder: that is said on standard error
// and turns into a failing code only with --fail-on, as a test below shows.
TEST(FolderScanTest, ReportOfTheSampleTreeInEveryFormat)
{
    const struct {
        const char *format;
        const char *golden;
    } forms[] = {{"text", "folder-scan.txt"},      {"csv", "folder-scan.csv"},
                 {"json", "folder-scan.json"},     {"md", "folder-scan.md"},
                 {"ndjson", "folder-scan.ndjson"}, {"summary", "folder-scan.summary"}};
    for (const auto &form : forms) {
        SCOPED_TRACE(form.format);
        const CliRun run =
            runScanOfTree({QStringLiteral("--format"), QString::fromLatin1(form.format)});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // The normalized text is passed to golden as well, so that what update mode writes holds
        // placeholders and no paths or times of this machine.
        const QString actual = normalized(run.outText());
        EXPECT_EQ(actual.toStdString(),
                  golden(QString::fromLatin1(form.golden), actual).toStdString());
        // Named on standard error, whatever the format; nothing else is.
        EXPECT_EQ(
            run.err.toStdString(),
            QStringLiteral("archvane-cli scan: %1/locked: nicht lesbar, was der Ordner enthält, "
                           "fehlt im Bericht\n")
                .arg(kTree)
                .toStdString());
    }
}

// Several workers walk and read several folders at once; the report, and what standard error
// names, are those of one thread, byte for byte.
TEST(FolderScanTest, WorkersGiveTheReportOfOneThread)
{
    // The tree mixes packages, damaged files, links and locked folders, so that a worker finishing
    // out of turn would show in the order of the items or of the messages.
    test::TempDir dir;
    test::VolumeBuilder volume(dir);
    const QByteArray cutHeader = QByteArray::fromHex("cffaedfe07000001"); // 8 of 32 bytes
    for (int n = 0; n < 24; ++n) {
        const QString package = QStringLiteral("app/node_modules/pkg-%1/").arg(n);
        volume.file(package + QStringLiteral("package.json"),
                    QStringLiteral(R"({"name": "pkg-%1", "version": "1.0.%1"})").arg(n).toUtf8());
        volume.file(package + QStringLiteral("lib/index.js"));
        // Every third package, from 0 on, has an arm64 addon: 8 of the 24, the other 16 have
        // x86_64.
        volume.machO(package + QStringLiteral("build/Release/addon.node"),
                     n % 3 ? QStringLiteral("x86_64") : QStringLiteral("arm64"));
        volume.machO(package + QStringLiteral("vendor/deep/er/tool"),
                     QStringLiteral("universal-x86_64-arm64"));
        // True for n = 0, 5, 10, 15 and 20: the five damaged files counted below.
        if (n % 5 == 0)
            volume.file(package + QStringLiteral("build/Release/broken.node"), cutHeader);
        // Relative to the package's folder this leads back to app, a loop: a walk that followed it
        // would meet the same packages again.
        volume.link(package + QStringLiteral("up"), QStringLiteral("../.."));
    }
    for (const char *name : {"numfast", "textkit", "lonely"}) {
        const QString site = QStringLiteral("ml/.venv/lib/python3.11/site-packages/");
        const QString module = QString::fromLatin1(name);
        volume.machO(site + module + QStringLiteral("/_core.so"), QStringLiteral("x86_64"));
        volume.file(site + module + QStringLiteral("-2.0.dist-info/METADATA"),
                    "Name: " + QByteArray(name) + "\nVersion: 2.0\n");
        // RECORD lists the files of a distribution as path, hash and size; the last two are left
        // empty here.
        volume.file(site + module + QStringLiteral("-2.0.dist-info/RECORD"),
                    module.toUtf8() + "/_core.so,,\n");
    }
    volume.file(QStringLiteral("ml/broken.so"), cutHeader);
    // Followed, this link would take the walk out of the tree to the whole file system.
    volume.link(QStringLiteral("ml/outside"), QStringLiteral("/"));
    // The files go in while the folders can still be written; the rights are taken away
    // afterwards. What lies inside must not turn up as an item, so it is not part of the count of
    // 28 below.
    volume.machO(QStringLiteral("app/node_modules/pkg-3/locked/inside"), QStringLiteral("x86_64"));
    volume.machO(QStringLiteral("ml/locked/inside"), QStringLiteral("x86_64"));
    // The same folder as dir, spelled with "..", so the scan is also given a path that is not in
    // its shortest form.
    const QString tree = dir.file(QStringLiteral("app/.."));
    for (const char *locked : {"app/node_modules/pkg-3/locked", "ml/locked"})
        ASSERT_EQ(::chmod(QFile::encodeName(dir.file(QString::fromLatin1(locked))), 0), 0);

    const auto scanWith = [&](const char *jobs) {
        return runFolderScan(tree, {QStringLiteral("--jobs"), QString::fromLatin1(jobs),
                                    QStringLiteral("--format"), QStringLiteral("json")});
    };
    // The run with one worker is the reference; its counts are checked first, so that the later
    // comparison is not between two equally wrong reports.
    const CliRun one = scanWith("1");
    ASSERT_EQ(one.exitCode, 0) << one.err.toStdString();
    const QString report = normalized(one.outText());
    // The damaged file outside every package is one of its own.
    EXPECT_EQ(report.count(QStringLiteral("\"name\":")), 24 + 3 + 1) << report.toStdString();
    // The damage text names the file relative to its package, with the slashes escaped as JSON has
    // them.
    EXPECT_EQ(report.count(QStringLiteral("\"damage\": \"build\\/Release\\/broken.node: ")), 5)
        << report.toStdString();
    EXPECT_EQ(one.err.count("nicht lesbar, was der Ordner"), 2) << one.err.toStdString();
    // Five in packages and ml/broken.so outside them; each is named once.
    EXPECT_EQ(one.err.count("Mach-O-Datei nicht lesbar"), 5 + 1) << one.err.toStdString();
    // How the workers take turns differs from run to run, so one equal result would say little.
    for (int round = 0; round < 3; ++round) {
        const CliRun four = scanWith("4");
        ASSERT_EQ(four.exitCode, 0) << four.err.toStdString();
        EXPECT_EQ(normalized(four.outText()).toStdString(), report.toStdString());
        EXPECT_EQ(four.err.toStdString(), one.err.toStdString());
    }
    // The rights are given back because an ordinary user cannot list, and so cannot empty, a
    // folder without them.
    for (const char *locked : {"app/node_modules/pkg-3/locked", "ml/locked"})
        ::chmod(QFile::encodeName(dir.file(QString::fromLatin1(locked))), 0755);
}

// Writes the sample tree once as SQLite and once as JSON, reads both through the same loader and
// compares item by item. Both files then go to summarize, which has to recognise them as one
// machine.
TEST(FolderScanTest, InventoryHoldsTheSamePackagesAsTheJsonReport)
{
    test::TempDir dir;
    // In a test run as root the program runs as nobody, who has to create both files here: the
    // folder therefore also gets write permission for everyone.
    test::openForEveryone(dir.path());
    ::chmod(QFile::encodeName(dir.path()).constData(), 0777);
    const QString inventory = dir.file(QStringLiteral("tree.sqlite"));
    const QString json = dir.file(QStringLiteral("tree.json"));
    ASSERT_EQ(runScanOfTree({QStringLiteral("--format"), QStringLiteral("sqlite"),
                             QStringLiteral("--output"), inventory})
                  .exitCode,
              0);
    ASSERT_EQ(runScanOfTree({QStringLiteral("--format"), QStringLiteral("json"),
                             QStringLiteral("--output"), json})
                  .exitCode,
              0);
    // What could not be read is kept as the scanned system's path.
    const auto facts = readInventory(inventory);
    ASSERT_TRUE(facts) << facts.error().message.toStdString();
    // Equality with a one-element list also says that no other folder was unreadable.
    EXPECT_EQ(facts->facts.scan.unreadFolders, QStringList{kTree + QStringLiteral("/locked")});
    QList<ScanItem> inventoryItems;
    QList<ScanItem> jsonItems;
    // The loader hands over one item at a time and returns only success or an error. Both calls
    // ask for the same fields, as items loaded with different ones could not be compared.
    const auto fromInventory = loadMachineReport(
        inventory, [&](ScanItem &&item) { inventoryItems.append(std::move(item)); },
        ItemFields::judged);
    const auto fromJson = loadMachineReport(
        json, [&](ScanItem &&item) { jsonItems.append(std::move(item)); }, ItemFields::judged);
    ASSERT_TRUE(fromInventory) << fromInventory.error().message.toStdString();
    ASSERT_TRUE(fromJson) << fromJson.error().message.toStdString();
    // Checked before the loop, which uses one index for both lists; the two files therefore have
    // to give the items in the same order as well.
    ASSERT_EQ(inventoryItems.size(), 8);
    ASSERT_EQ(jsonItems.size(), 8);
    for (qsizetype i = 0; i < jsonItems.size(); ++i) {
        SCOPED_TRACE(jsonItems[i].name.toStdString());
        EXPECT_EQ(inventoryItems[i].name, jsonItems[i].name);
        EXPECT_EQ(inventoryItems[i].kind, ItemKind::package);
        EXPECT_EQ(inventoryItems[i].rosettaHelpers, jsonItems[i].rosettaHelpers);
        EXPECT_EQ(inventoryItems[i].status, jsonItems[i].status);
    }
    // The roll-up of both lists the packages that need attention, by name and with the
    // versions their metadata gave. Both files are of this machine: counted once, and said.
    const CliRun rollup = test::runCli({QStringLiteral("summarize"), QStringLiteral("--format"),
                                        QStringLiteral("csv"), inventory, json});
    ASSERT_EQ(rollup.exitCode, 0) << rollup.err.toStdString();
    // Five of the eight packages need attention, the other three are left out. The 1 in the
    // Rechner column shows that the two files count as one machine. Widget stands after tools, so
    // case does not decide the order: by code point the capital W would come first.
    EXPECT_EQ(rollup.outText().toStdString(),
              "Name;BundleID;Hersteller;Rechner;Versionen;Status;Dringlichkeit;NativeVorhanden\n"
              "broken-meta;;;1;;Benötigt Rosetta;Benötigt Rosetta 2;0\n"
              "fsevents-lite;;;1;2.3.2;Benötigt Rosetta;Benötigt Rosetta 2;0\n"
              "numfast;;;1;1.26.0;Benötigt Rosetta;Benötigt Rosetta 2;0\n"
              "tools;;;1;;Benötigt Rosetta;Benötigt Rosetta 2;0\n"
              "Widget;com.example.widget;;1;2.1;Benötigt Rosetta;Benötigt Rosetta 2;0\n");
    // The file given second is the one reported as a repeat of the first, so the order of the
    // arguments above decides which path comes where.
    EXPECT_EQ(rollup.err.toStdString(),
              QStringLiteral("archvane-cli summarize: %1: derselbe Rechner wie %2 (%3), einmal "
                             "gezählt\n")
                  .arg(json, inventory, thisMachineIdentity().name())
                  .toStdString());
}

// Covers three outcomes of the gate: 4 for an incomplete scan, 3 for items that need attention, 0
// for neither.
TEST(FolderScanTest, FailOnNeedsAttentionGatesAProjectTree)
{
    const QStringList failOn{QStringLiteral("--fail-on"), QStringLiteral("needs-attention")};
    // The whole tree holds a folder that cannot be read: incomplete (4) comes first.
    const CliRun tree = runScanOfTree(failOn);
    EXPECT_EQ(tree.exitCode, 4) << tree.err.toStdString();
    EXPECT_TRUE(tree.out.startsWith("Status")) << "the report is written all the same";
    const CliRun web = test::runCli({QStringLiteral("scan"), QStringLiteral("--path"),
                                     kTree + QStringLiteral("/web"), failOn[0], failOn[1]});
    // The web folder lies beside the locked one, so this scan is complete and the code tells of
    // the packages alone.
    EXPECT_EQ(web.exitCode, 3) << web.err.toStdString();
    // Only native code: nothing to do.
    const CliRun gem = test::runCli({QStringLiteral("scan"), QStringLiteral("--path"),
                                     kTree + QStringLiteral("/ruby"), QStringLiteral("--format"),
                                     QStringLiteral("summary"), QStringLiteral("--machine-name"),
                                     QStringLiteral("Labor 7"), failOn[0], failOn[1]});
    EXPECT_EQ(gem.exitCode, 0) << gem.outText().toStdString();
    // With --machine-name in place of the host's name the line is the same on each machine and can
    // be compared without normalized. The name has a space, so it also shows the quoting.
    EXPECT_EQ(gem.outText().toStdString(),
              "needsAttention=0 native=1 needsRosetta=0 incompatible=0 unknown=0 items=1 "
              "incomplete=0 machine=\"Labor 7\"\n");
}

// On a terminal the walk shows its phase and the files counted so far (it knows no total
// before the end), and clears the line before the report; elsewhere it is silent (above).
TEST(FolderScanTest, ProgressOnATerminal)
{
    test::TempDir dir;
    // These 250 files and the helper make the 251 of the last progress line.
    for (int n = 0; n < 250; ++n)
        dir.write(QStringLiteral("project/src/file%1.js").arg(n), "module.exports = 1;\n");
    const auto helper = test::readFile(test::fixturePath(QStringLiteral("x86_64")));
    ASSERT_TRUE(helper);
    dir.write(QStringLiteral("project/bin/helper"), *helper);
    const TerminalRun run = runCliOnATerminal({QStringLiteral("--language"), QStringLiteral("de"),
                                               QStringLiteral("scan"), QStringLiteral("--path"),
                                               dir.file(QStringLiteral("project")),
                                               QStringLiteral("--format"), QStringLiteral("csv")},
                                              dir);
    ASSERT_EQ(run.exitCode, 0) << run.terminal.toStdString();
    // Each state starts with a carriage return, overwrites the line and erases the rest of a
    // longer one with \x1b[K. The count is shown at 100 and 200, the total only at the end, and
    // the last pair leaves the line empty.
    const QByteArray expected = QStringLiteral("\rDurchsuche Ordner …\x1b[K"
                                               "\r100  Analysiere Dateien …\x1b[K"
                                               "\r200  Analysiere Dateien …\x1b[K"
                                               "\r[##############################] 251/251  "
                                               "Fertig\x1b[K"
                                               "\r\x1b[K")
                                    .toUtf8();
    EXPECT_EQ(run.terminal.toStdString(), expected.toStdString());
    EXPECT_TRUE(run.out.contains(";Pakete;Benötigt Rosetta;x86_64;1;")) << run.out.toStdString();
    // No part of the progress may reach the report.
    EXPECT_FALSE(run.out.contains('\r'));

    // A narrow terminal gets lines that fit it; a dumb one, which cannot clear a line, and
    // --quiet get none.
    const QStringList scan{QStringLiteral("--language"), QStringLiteral("de"),
                           QStringLiteral("scan"), QStringLiteral("--path"),
                           dir.file(QStringLiteral("project"))};
    const TerminalRun narrow = runCliOnATerminal(scan, dir, 24);
    ASSERT_EQ(narrow.exitCode, 0);
    // Each redraw starts with a carriage return, so splitting there gives one entry per state; the
    // empty piece before the first is dropped.
    const QStringList lines = QString::fromUtf8(narrow.terminal).split(u'\r', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 4) << narrow.terminal.toStdString();
    // One column less than the terminal's 24 is allowed, since a full last column can make a
    // terminal wrap. The erase sequence takes up no room and is removed before measuring, on a
    // copy of the line.
    for (QString line : lines)
        EXPECT_LE(line.remove(QStringLiteral("\x1b[K")).size(), 23) << line.toStdString();
    // Exactly 23 characters: 12 for the bar with its brackets, a space, 7 for the count, two
    // spaces and the F that is left of "Fertig".
    EXPECT_TRUE(lines.contains(u"[##########] 251/251  F\x1b[K"_qs))
        << narrow.terminal.toStdString();
    // Each pair has one reason for silence only: a dumb terminal without -q, then a capable one
    // with it. The width of 80 is given so that size cannot be the cause.
    for (const auto &[quiet, term] : {std::pair(false, "dumb"), std::pair(true, "xterm")}) {
        const TerminalRun silent = runCliOnATerminal(
            quiet ? scan + QStringList{QStringLiteral("-q")} : scan, dir, 80, term);
        EXPECT_EQ(silent.exitCode, 0);
        EXPECT_EQ(silent.terminal, QByteArray()) << term;
        // Silence concerns the progress alone; the report is still written.
        EXPECT_TRUE(silent.out.contains("project/bin")) << silent.out.toStdString();
    }
}

TEST(FolderScanTest, PathsBelowARootAndWrongPaths)
{
    // With --root the folder is a path on the volume: the sample tree's parent as the root.
    const QString root = QFileInfo(kTree).absolutePath();
    // The path is written out, so the sample tree's folder must be called sample-tree.
    const CliRun below = test::runCli({QStringLiteral("scan"), QStringLiteral("--root"), root,
                                       QStringLiteral("--path"), QStringLiteral("/sample-tree/web"),
                                       QStringLiteral("--format"), QStringLiteral("csv")});
    ASSERT_EQ(below.exitCode, 0) << below.err.toStdString();
    // The report names the package as the volume's Mac sees it.
    EXPECT_TRUE(below.outText().contains(u";/sample-tree/web/node_modules/fsevents-lite;\n"_qs))
        << below.outText().toStdString();
    EXPECT_FALSE(below.outText().contains(root)) << below.outText().toStdString();
    // numfast belongs to the sample tree but not to web: its absence shows that --path limits the
    // walk even though the root holds more.
    EXPECT_FALSE(below.outText().contains(QStringLiteral("numfast")));

    // A file given as folder gets the same message as a missing one. The relative "sample-tree" is
    // refused although it exists below the root, because together with --root a path has to start
    // with a slash.
    const struct {
        QStringList arguments;
        const char *message;
    } wrong[] = {
        {{QStringLiteral("--path"), kTree + QStringLiteral("/missing")}, "kein solcher Ordner"},
        {{QStringLiteral("--path"), kTree + QStringLiteral("/tools/run.sh")},
         "kein solcher Ordner"},
        {{QStringLiteral("--root"), root, QStringLiteral("--path"), QStringLiteral("sample-tree")},
         "absoluter Pfad auf dem Volume"},
        // A folder is looked for on the volume: ".." stays on it, links lead nowhere else.
        {{QStringLiteral("--root"), kTree + QStringLiteral("/web"), QStringLiteral("--path"),
          QStringLiteral("/../ml")},
         "kein solcher Ordner"},
        {{QStringLiteral("--root"), kTree + QStringLiteral("/web"), QStringLiteral("--path"),
          QStringLiteral("/outside") + kTree},
         "kein solcher Ordner"},
    };
    for (const auto &row : wrong) {
        SCOPED_TRACE(row.message);
        const CliRun run = test::runCli(QStringList{QStringLiteral("scan")} + row.arguments);
        // Code 2 stands for wrong arguments, apart from the gate's 3 and 4, and no report is
        // begun.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(QLatin1String(row.message))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

// On a Mac disk mounted as its two halves a folder is walked on the half that holds it,
// whichever half --root names: /Library on the Data volume, /usr/libexec on the System volume.
TEST(FolderScanTest, EachFolderOfASplitDiskIsWalkedOnItsHalf)
{
    test::TempDir dir;
    const test::VolumeBuilder volume(dir);
    volume.file(QStringLiteral("Mac/System/Library/CoreServices/SystemVersion.plist"),
                "<plist version=\"1.0\"><dict><key>ProductVersion</key><string>14.5</string>"
                "</dict></plist>");
    // A line of this file pairs a path on the System volume with one on the Data volume, separated
    // by a tab: /Library is found at Library on "Mac - Data".
    volume.file(QStringLiteral("Mac/usr/share/firmlinks"), "/Library\tLibrary\n");
    volume.machO(QStringLiteral("Mac/usr/libexec/old-helper"), QStringLiteral("x86_64"));
    volume.machO(QStringLiteral("Mac - Data/Library/Frameworks/Old.framework/Versions/A/Old"),
                 QStringLiteral("x86_64"));
    // Each folder exists on one half only: "Mac" has no Library at its top and "Mac - Data" has no
    // usr. A walk on the wrong half would therefore miss an item, whichever root is given.
    for (const char *root : {"Mac", "Mac - Data"}) {
        SCOPED_TRACE(root);
        const CliRun run = test::runCli({QStringLiteral("scan"), QStringLiteral("--root"),
                                         dir.file(QLatin1String(root)), QStringLiteral("--path"),
                                         QStringLiteral("/Library/Frameworks"),
                                         QStringLiteral("--path"), QStringLiteral("/usr/libexec"),
                                         QStringLiteral("--format"), QStringLiteral("csv")});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // The framework is reported as one item under its own path, not under that of the binary
        // in Versions/A, and without the name of the half it lies on.
        EXPECT_TRUE(run.outText().contains(u";/Library/Frameworks/Old.framework;"_qs))
            << run.outText().toStdString();
        EXPECT_TRUE(run.outText().contains(u";/usr/libexec/old-helper;"_qs))
            << run.outText().toStdString();
    }
}

} // namespace
} // namespace archvane
