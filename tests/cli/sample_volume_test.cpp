/*
 * Runs the built command line program on generated Mac volumes and judges it by what a user gets:
 * table, CSV, JSON, standard error and exit code. runTool() serves the steps that have to succeed,
 * run() those whose exit code or error text is looked at. The tests that need a volume each make
 * their own in a temporary folder, so renamed halves, locked folders and damaged files of one test
 * don't reach another. Where messages or status words are compared, --language fixes the language
 * first.
 */
#include "support/program_run.h"
#include "support/qt_printers.h"
#include "support/temp_dir.h"
#include "support/volume_builder.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace archvane {
namespace {

// The exit code starts at -1, so a value that was never filled in doesn't pass for a successful
// run.
struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Leaves the exit code to the caller and keeps the two output streams apart. Running past the two
// minutes marks the test as failed but doesn't end it, as EXPECT only records the failure.
ToolRun run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(120000)) << program.toStdString();
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Returns standard output alone; standard error is shown only when the exit code isn't 0. Such a
// failure is recorded and the test goes on with whatever was printed, so a broken volume tool is
// followed by failures of the checks that need the volume.
QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(120000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The row of the item with this name and path (relative to the volume), or "".
QString rowOf(const QString &report, const QString &name, const QString &path)
{
    for (const QString &line : report.split(QLatin1Char('\n'))) {
        // The two spaces on each side make the name a whole table cell: "Photo Lab" doesn't match
        // a cell that merely contains it. The path has to end the line, which tells apart items of
        // one name, such as the Photo Lab under Old Versions and the one in the user's home. If
        // several rows match, the first is returned.
        if (line.contains(QStringLiteral("  ") + name + QStringLiteral("  ")) &&
            line.endsWith(QLatin1Char('/') + path))
            return line;
    }
    return {};
}

TEST(SampleVolumeTest, ScanShowsEveryCaseOfTheVolume)
{
    test::TempDir dir;
    const QString volume = dir.file(QStringLiteral("volume"));
    runTool(QStringLiteral(ARCHVANE_SOURCE_DIR "/tools/make-sample-volume"),
            {volume, QStringLiteral("--signer"),
             QStringLiteral(ARCHVANE_BINARY_DIR "/tools/fixture-signer/archvane-fixture-sign")});
    // The status words and the advice expected below are German, hence --language, which stands
    // before the subcommand.
    const QString report =
        runTool(QStringLiteral(ARCHVANE_BINARY_DIR "/src/cli/archvane-cli"),
                {QStringLiteral("--language"), QStringLiteral("de"), QStringLiteral("scan"),
                 QStringLiteral("--root"), volume, QStringLiteral("--home"),
                 volume + QStringLiteral("/Users/anna"), QStringLiteral("--system-apps")});

    // The texts are UTF-8 and go through fromUtf8() before they are compared, because some hold
    // umlauts or the dash that stands in the vendor column when there is none.
    struct Row {
        const char *status;
        const char *name;
        const char *path;
        const char *vendor;
    };
    const Row rows[] = {
        {"Nativ", "Pixel Studio", "Applications/Pixel Studio.app", "Pixelwerk GmbH"},
        {"Benötigt Rosetta", "Tax Helper 2019", "Applications/Tax Helper 2019.app",
         "Altbau Software"},
        {"Nicht lauffähig", "Museum Viewer", "Applications/Museum Viewer.app", "Example"},
        {"Nativ", "Cloud Sync", "Applications/Cloud Sync.app", "Nordlicht Audio UG"},
        // Its certificate only claims Apple (the fixture signer's own chain): no vendor Apple.
        {"Nativ", "Notizblock", "Applications/Notizblock.app", "Apple Mac OS Application Signing"},
        {"Nativ", "Quick Convert", "Applications/Quick Convert.app", "Github"},
        {"Benötigt Rosetta", "Nameless", "Applications/Nameless.app", "\u2014"},
        {"Unbekannt", "Installer Leftover", "Applications/Installer Leftover.app", "Example"},
        {"Benötigt Rosetta", "Photo Lab", "Applications/Old Versions/Photo Lab.app",
         "Pixelwerk GmbH"},
        {"Nativ", "Photo Lab", "Users/anna/Applications/Photo Lab.app", "Pixelwerk GmbH"},
        {"Benötigt Rosetta", "Empire", "Applications/Games/Strategy/Classics/Nineties/Empire.app",
         "Altbau Software"},
        {"Nativ", "Disk Inspector", "Applications/Utilities/Disk Inspector.app",
         "Nordlicht Audio UG"},
        {"Nativ", "Calculator", "System/Applications/Calculator.app", "Software Signing"},
        {"Benötigt Rosetta", "Warm Tape", "Library/Audio/Plug-Ins/Components/Warm Tape.component",
         "Nordlicht Audio UG"},
        {"Benötigt Rosetta", "Mouse Tuner", "Library/PreferencePanes/Mouse Tuner.prefPane",
         "Altbau Software"},
        {"Nativ", "jq", "opt/homebrew/bin/jq", "\u2014"},
        {"Benötigt Rosetta", "oldscript-runner", "Users/anna/.local/bin/oldscript-runner",
         "\u2014"},
        {"Nativ", "de.nordlicht.syncd", "usr/local/libexec/syncd", "Nordlicht Audio UG"},
        {"Nativ", "de.altbau.mirror", "usr/bin/rsync", "Software Signing"},
        {"Benötigt Rosetta", "de.altbau.updater", "Library/Application Support/Altbau/updater",
         "\u2014"},
        {"Benötigt Rosetta", "agentctl", "usr/local/bin/agentctl", "\u2014"},
        // The Intel Homebrew's formulae, each with the advice of its case.
        {"Benötigt Rosetta", "wget", "usr/local/Cellar/wget/1.21.4", "\u2014"},
        {"Benötigt Rosetta", "coreutils", "usr/local/Cellar/coreutils/9.4", "\u2014"},
        {"Benötigt Rosetta", "openssl@3", "usr/local/Cellar/openssl@3/3.2.0", "\u2014"},
        {"Nativ", "ripgrep", "usr/local/Cellar/ripgrep/14.1.0", "\u2014"},
        {"Nativ", "gls", "opt/homebrew/bin/gls", "\u2014"},
        // Runtimes, one item each, and the drivers, tools and games of that group.
        {"Benötigt Rosetta", "Temurin 17", "Library/Java/JavaVirtualMachines/temurin-17.jdk",
         "Temurin"},
        {"Benötigt Rosetta", "Python 3.8.10 (pyenv)", "Users/anna/.pyenv/versions/3.8.10",
         "\u2014"},
        {"Nativ", "conda: base", "Users/anna/miniconda3", "\u2014"},
        {"Benötigt Rosetta", "conda: legacy", "Users/anna/miniconda3/envs/legacy", "\u2014"},
        {"Benötigt Rosetta", "old-cargo-tool", "Users/anna/.cargo/bin/old-cargo-tool", "\u2014"},
        {"Nicht lauffähig", "OldAudio", "Library/Extensions/OldAudio.kext", "Altbau Software"},
        {"Benötigt Rosetta", "AltbauFilter", "Library/Printers/Altbau/Filters/AltbauFilter.plugin",
         "Altbau Software"},
        {"Benötigt Rosetta", "rastertoaltbau", "Library/Printers/Altbau/Filters/rastertoaltbau",
         "Altbau Software"},
        {"Benötigt Rosetta", "Space Trader Deluxe",
         "Users/anna/Library/Application Support/Steam/steamapps/common/Space Trader/"
         "SpaceTrader.app",
         "Example"},
        // From the further library the home library's list names.
        {"Benötigt Rosetta", "Orbit Racer Gold",
         "Users/Shared/SteamLibrary/steamapps/common/Orbit Racer/OrbitRacer.app", "Example"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path);
        const QString line =
            rowOf(report, QString::fromUtf8(row.name), QString::fromUtf8(row.path));
        // Ends the test at the first missing row and prints the whole report, since the checks of
        // status and vendor would have no line to look at.
        ASSERT_FALSE(line.isEmpty()) << report.toStdString();
        // The status is the first column. The space after it keeps "Nativ" from matching a longer
        // word that starts the same way.
        EXPECT_TRUE(line.startsWith(QString::fromUtf8(row.status) + QLatin1Char(' ')))
            << line.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral("  ") + QString::fromUtf8(row.vendor) +
                                  QStringLiteral("  ")))
            << line.toStdString();
    }
    // The one with a native formula beside it says so; the others only need Rosetta.
    for (const auto &[name, path, nativeBeside] :
         {std::tuple{"wget", "usr/local/Cellar/wget/1.21.4", true},
          // The native gls stands in for gls only, not for gcat and the rest of coreutils.
          std::tuple{"coreutils", "usr/local/Cellar/coreutils/9.4", false},
          std::tuple{"openssl@3", "usr/local/Cellar/openssl@3/3.2.0", false}}) {
        SCOPED_TRACE(name);
        // Compared with the flag in both directions, so advice shown for coreutils or openssl@3 is
        // as much a failure as advice missing for wget.
        EXPECT_EQ(rowOf(report, QString::fromUtf8(name), QString::fromUtf8(path))
                      .contains(QStringLiteral(
                          "  Intel-Version – native Version ist bereits installiert  ")),
                  nativeBeside);
    }
    // A formula's tools are its item; a formula without Mach-O files has none.
    for (const char *linked :
         {"/usr/local/bin/wget\n", "/usr/local/bin/gls\n", "/usr/local/bin/openssl\n",
          "/usr/local/bin/rg\n", "ca-certificates"})
        EXPECT_FALSE(report.contains(QLatin1String(linked))) << linked;
    // Too deep, hidden, no Mach-O, or duplicates of another entry.
    for (const char *absent :
         {"Unreachable", ".secret-tool", "hello.sh", "control.fifo", "Sync Agent",
          "uninstalled-daemon", "relative-daemon", "Tape Deck", "Shared Board", "Guest Tool"})
        EXPECT_FALSE(report.contains(QLatin1String(absent))) << absent;
    // Counts whole cells, with the same two spaces on each side that rowOf() looks for.
    const auto count = [&](const QString &name) {
        return report.count(QStringLiteral("  ") + name + QStringLiteral("  "));
    };
    EXPECT_EQ(count(QStringLiteral("Sketchpad")), 1);
    // The three paths share a sum because one row is allowed for all of them together. Two rows
    // would give 2 and no row 0; which of the names the report picks is left open.
    EXPECT_EQ(report.count(QStringLiteral("/usr/local/bin/legacy-backup")) +
                  report.count(QStringLiteral("/usr/local/bin/lbackup")) +
                  report.count(QStringLiteral("/usr/local/bin/backup\n")),
              1);
    // One row exactly: a second would mean that a duplicate got through, none that the item was
    // lost.
    EXPECT_EQ(report.count(QStringLiteral("/usr/local/libexec/backupd\n")), 1);
    EXPECT_EQ(report.count(QStringLiteral("/opt/homebrew/bin/wget\n")), 1);
}

// Several workers inspect bundles, formulae, runtimes and components at once; the report,
// and what standard error names, are those of one thread, byte for byte. The volume holds
// every group, links and duplicates, and bulk content so that the workers overlap; damaged
// Mach-O files and unreadable folders are added in each kind of object.
TEST(SampleVolumeTest, WorkersGiveTheReportOfOneThread)
{
    test::TempDir dir;
    const QString volume = dir.file(QStringLiteral("volume"));
    runTool(QStringLiteral(ARCHVANE_SOURCE_DIR "/tools/make-sample-volume"),
            {volume, QStringLiteral("--scale"), QStringLiteral("1"), QStringLiteral("--signer"),
             QStringLiteral(ARCHVANE_BINARY_DIR "/tools/fixture-signer/archvane-fixture-sign")});
    // The builder works from the temporary folder, not from the volume, which is why the paths
    // below begin with "volume/".
    const test::VolumeBuilder builder(dir);
    // Enough of a header to be taken for a Mach-O file, but too little to read. Each such file
    // must cause one message, which is counted further down.
    const QByteArray cutHeader = QByteArray::fromHex("cffaedfe07000001"); // 8 of 32 bytes
    const QStringList damaged{
        QStringLiteral("volume/Applications/Suite 1/Bulk 1-3.app/Contents/Helpers/cut"),
        QStringLiteral("volume/usr/local/Cellar/wget/1.21.4/bin/cut"),
        QStringLiteral("volume/Users/anna/.pyenv/versions/3.8.10/bin/cut"),
        QStringLiteral("volume/usr/local/bin/bulk1-cut")};
    for (const QString &file : damaged)
        builder.file(file, cutHeader);
    // One folder each inside a bundle, a formula and a runtime, and one among the applications, so
    // that a folder that can't be read turns up in different parts of the scan.
    const QStringList locked{
        QStringLiteral("volume/Applications/Suite 1/Bulk 1-5.app/Contents/locked"),
        QStringLiteral("volume/usr/local/Cellar/ripgrep/14.1.0/locked"),
        QStringLiteral("volume/Users/anna/miniconda3/locked"),
        QStringLiteral("volume/Applications/Suite 1/locked")};
    for (const QString &folder : locked) {
        // The file goes in before the folder is locked, since without root's rights nothing could
        // be put into it afterwards. The lock is mode 0, which takes reading and entering from
        // everyone, the owner included.
        builder.machO(folder + QStringLiteral("/inside"), QStringLiteral("x86_64"));
        ASSERT_EQ(::chmod(QFile::encodeName(dir.file(folder)).constData(), 0), 0);
    }
    // When the test runs as root, the scan runs as user 65534, who doesn't own the volume and
    // still has to be able to read the rest of it.
    test::openForEveryone(volume);

    // Unprivileged, so that the locked folders are unreadable to it.
    const auto scanWith = [&](const char *jobs) {
        // The program is the first entry here, so that the list is a whole command line which
        // another program can start.
        QStringList arguments{QStringLiteral(ARCHVANE_BINARY_DIR "/src/cli/archvane-cli"),
                              QStringLiteral("--language"),
                              QStringLiteral("de"),
                              QStringLiteral("scan"),
                              QStringLiteral("--root"),
                              volume,
                              QStringLiteral("--home"),
                              volume + QStringLiteral("/Users/anna"),
                              QStringLiteral("--system-apps"),
                              QStringLiteral("--format"),
                              QStringLiteral("json"),
                              QStringLiteral("--jobs"),
                              QString::fromLatin1(jobs)};
        // Permission bits don't hold root back, so as root the locked folders would be read and
        // their messages would be missing. setpriv takes its own options first and then the
        // command to run as the other user.
        if (::geteuid() == 0)
            arguments =
                QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                            QStringLiteral("--clear-groups")} +
                arguments;
        // As root the scan program stays in the list as setpriv's command. Otherwise takeFirst()
        // moves it out of the list, leaving only its arguments.
        const QString program =
            ::geteuid() == 0 ? QStringLiteral("setpriv") : arguments.takeFirst();
        const test::ProgramRun run = test::runProgram(program, arguments);
        // The same report apart from the time it was made.
        return ToolRun{run.exitCode,
                       run.outText().replace(
                           QRegularExpression(QStringLiteral(R"re("generatedAt": "[^"]*")re")),
                           QStringLiteral(R"("generatedAt": "$NOW")")),
                       run.err};
    };
    // The run with one job is the measure for the others, so it is checked by itself first.
    const ToolRun one = scanWith("1");
    ASSERT_EQ(one.exitCode, 0) << one.err.toStdString();
    // One message for each locked folder, four in all. Comparing the runs with each other wouldn't
    // notice a message that one worker and four workers both leave out.
    EXPECT_EQ(one.err.count(QStringLiteral("nicht lesbar, was der Ordner")), locked.size())
        << one.err.toStdString();
    // The same count for the files with a cut header, again four, one for each place they were put
    // in.
    EXPECT_EQ(one.err.count(QStringLiteral("Mach-O-Datei nicht lesbar")), damaged.size())
        << one.err.toStdString();
    // The order in which workers finish can change from run to run, so a result that depends on it
    // may come out right once by luck. Three rounds make that less likely.
    for (int round = 0; round < 3; ++round) {
        const ToolRun four = scanWith("4");
        ASSERT_EQ(four.exitCode, 0) << four.err.toStdString();
        EXPECT_EQ(four.out.toStdString(), one.out.toStdString());
        EXPECT_EQ(four.err.toStdString(), one.err.toStdString());
    }
    // Gives the folders their usual mode back so that they can be entered and deleted again; with
    // mode 0 an ordinary user couldn't empty them.
    for (const QString &folder : locked)
        ::chmod(QFile::encodeName(dir.file(folder)).constData(), 0755);
}

TEST(SampleVolumeTest, EveryUsersHomeIsScannedAndEachItemNamesItsOwner)
{
    test::TempDir dir;
    const QString volume = dir.file(QStringLiteral("volume"));
    runTool(QStringLiteral(ARCHVANE_SOURCE_DIR "/tools/make-sample-volume"),
            {volume, QStringLiteral("--signer"),
             QStringLiteral(ARCHVANE_BINARY_DIR "/tools/fixture-signer/archvane-fixture-sign")});
    const QString cli = QStringLiteral(ARCHVANE_BINARY_DIR "/src/cli/archvane-cli");
    // CSV is used because its cells can be split and looked up one by one. No --home is given:
    // --all-users takes its place.
    const ToolRun csv = run(cli, {QStringLiteral("scan"), QStringLiteral("--root"), volume,
                                  QStringLiteral("--all-users"), QStringLiteral("--format"),
                                  QStringLiteral("csv")});
    ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    // The owner is the cell before the path (the Mac's); the system's folders are nobody's.
    const auto ownerOf = [&](const QString &path) {
        for (const QString &line : csv.out.split(QLatin1Char('\n'))) {
            const QStringList cells = line.split(QLatin1Char(';'));
            if (const qsizetype at = cells.indexOf(path); at > 0)
                return cells[at - 1];
        }
        // A text of its own for a missing row, because an empty result already means that the item
        // is listed and has no owner.
        return QStringLiteral("(absent)");
    };
    EXPECT_EQ(ownerOf(QStringLiteral("/Users/anna/Applications/Photo Lab.app")),
              QStringLiteral("anna"));
    EXPECT_EQ(ownerOf(QStringLiteral("/Users/anna/.local/bin/oldscript-runner")),
              QStringLiteral("anna"));
    // With --home naming one user, the first test expects this very app to be absent; here the
    // second user's home is searched too.
    EXPECT_EQ(ownerOf(QStringLiteral("/Users/ben/Applications/Tape Deck.app")),
              QStringLiteral("ben"));
    // The empty string passes only if the row exists, since a missing one would give "(absent)".
    EXPECT_EQ(ownerOf(QStringLiteral("/Applications/Pixel Studio.app")), QString());
    // Searching every user's home must still leave out these two, just as the scan of a single
    // home does.
    EXPECT_FALSE(csv.out.contains(QStringLiteral("Shared Board")));
    EXPECT_FALSE(csv.out.contains(QStringLiteral("Guest Tool")));
    const ToolRun json = run(cli, {QStringLiteral("scan"), QStringLiteral("--root"), volume,
                                   QStringLiteral("--all-users"), QStringLiteral("--format"),
                                   QStringLiteral("json")});
    // The field is matched as text, spacing included, and exactly one item of the whole report may
    // belong to this user.
    EXPECT_EQ(json.out.count(QStringLiteral("\"owner\": \"ben\"")), 1);
    // One home or all of them.
    const ToolRun both =
        run(cli, {QStringLiteral("--language"), QStringLiteral("en"), QStringLiteral("scan"),
                  QStringLiteral("--root"), volume, QStringLiteral("--all-users"),
                  QStringLiteral("--home"), volume + QStringLiteral("/Users/anna")});
    // Options that contradict each other end in exit code 2 and a message naming both, instead of
    // one silently winning.
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_TRUE(both.err.contains(QStringLiteral("--all-users and --home exclude each other")));
}

// A launch daemon runs as root, whose own home holds nothing of the Mac's users.
TEST(SampleVolumeTest, AsRootWithoutAHomeEveryUserIsScannedAndSaidSo)
{
    // The choice under test depends on the effective user, so the test can't run as anyone else
    // and skips.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root";
    // No --root is given, so this scan is about the machine the test runs on. The groups of items
    // are switched off to keep it short, as only the message on standard error matters.
    const ToolRun quiet = run(QStringLiteral(ARCHVANE_BINARY_DIR "/src/cli/archvane-cli"),
                              {QStringLiteral("--language"), QStringLiteral("en"),
                               QStringLiteral("scan"), QStringLiteral("--no-applications"),
                               QStringLiteral("--no-tools"), QStringLiteral("--no-services"),
                               QStringLiteral("--no-plugins"), QStringLiteral("--no-extensions"),
                               QStringLiteral("--format"), QStringLiteral("summary")});
    EXPECT_EQ(quiet.exitCode, 0);
    // The whole of standard error is compared, so any second message fails the test too. It names
    // --home as the way to search one home instead.
    EXPECT_EQ(quiet.err, QStringLiteral("archvane-cli scan: as root: searching every user's home "
                                        "folder (--home DIR for one)\n"));
}

// A Mac disk attached to another computer: the System volume and "NAME - Data" beside it.
TEST(SampleVolumeTest, SplitDiskIsReadAsOneMacFromEitherHalf)
{
    test::TempDir dir;
    const QString system = dir.file(QStringLiteral("Mac"));
    // The name carries the pairing: the Data half lies beside the System half and is called the
    // same with " - Data" added, here "Mac" and "Mac - Data". The tool is given only the first
    // path.
    const QString data = system + QStringLiteral(" - Data");
    runTool(QStringLiteral(ARCHVANE_SOURCE_DIR "/tools/make-sample-volume"),
            {system, QStringLiteral("--split"), QStringLiteral("--signer"),
             QStringLiteral(ARCHVANE_BINARY_DIR "/tools/fixture-signer/archvane-fixture-sign")});
    const QString cli = QStringLiteral(ARCHVANE_BINARY_DIR "/src/cli/archvane-cli");
    // The options in "more" go after the fixed ones. Leaving them out gives a scan without --home,
    // as the checks of a single half use it.
    const auto scan = [&](const QString &root, QStringList more = {}) {
        return run(cli, QStringList{QStringLiteral("--language"), QStringLiteral("en"),
                                    QStringLiteral("scan"), QStringLiteral("--root"), root,
                                    QStringLiteral("--system-apps")} +
                            more);
    };
    // Expected as the complete standard error for either root, so the System volume is named first
    // even when the scan is started from the Data volume.
    const QString both = QStringLiteral(
        "archvane-cli scan: Reading the System volume Mac and the Data volume Mac - Data "
        "together.\n");
    for (const QString &root : {system, data}) {
        SCOPED_TRACE(root.toStdString());
        // The home always lies in the Data half, also when the root is the System half.
        const ToolRun table = scan(root, {QStringLiteral("--home"), data + "/Users/anna"});
        ASSERT_EQ(table.exitCode, 0) << table.err.toStdString();
        EXPECT_EQ(table.err, both);
        // The system's own apps from the one half, the installed ones and the user's from the
        // other, each path as the Mac sees it.
        EXPECT_FALSE(
            rowOf(table.out, "Calculator", "System/Applications/Calculator.app").isEmpty());
        EXPECT_FALSE(rowOf(table.out, "Pixel Studio", "Applications/Pixel Studio.app").isEmpty());
        EXPECT_FALSE(
            rowOf(table.out, "Photo Lab", "Users/anna/Applications/Photo Lab.app").isEmpty());
        // A daemon of the Data volume that starts a program of the System volume.
        EXPECT_FALSE(rowOf(table.out, "de.altbau.mirror", "usr/bin/rsync").isEmpty());
        // The temporary folder must not show up in any path, because the table gives paths as the
        // Mac has them and not where the disk is mounted here.
        EXPECT_FALSE(table.out.contains(dir.path()));
    }

    // One half alone: scanned, with a warning that names what is missing.
    ASSERT_TRUE(QDir().rename(data, dir.file(QStringLiteral("Elsewhere"))));
    const ToolRun systemAlone = scan(system);
    // A missing half is no failure: the exit code stays 0 and the warning is the only sign.
    EXPECT_EQ(systemAlone.exitCode, 0);
    EXPECT_TRUE(systemAlone.err.contains(QStringLiteral("Only the System volume Mac")))
        << systemAlone.err.toStdString();
    EXPECT_FALSE(
        rowOf(systemAlone.out, "Calculator", "System/Applications/Calculator.app").isEmpty());
    // The System half leaves before the Data half gets its name back, so the two never stand side
    // by side as a pair again.
    ASSERT_TRUE(QDir().rename(system, dir.file(QStringLiteral("Away"))));
    ASSERT_TRUE(QDir().rename(dir.file(QStringLiteral("Elsewhere")), data));
    const ToolRun dataAlone = scan(data);
    EXPECT_EQ(dataAlone.exitCode, 0);
    EXPECT_TRUE(dataAlone.err.contains(QStringLiteral("Only the Data volume Mac - Data")))
        << dataAlone.err.toStdString();
    // The installed app lies in the Data half and has to be found without the System half.
    EXPECT_FALSE(rowOf(dataAlone.out, "Pixel Studio", "Applications/Pixel Studio.app").isEmpty());
}

} // namespace
} // namespace archvane
