/*
 * Runs archvane-cli inspect on bundles, single files and paths it must refuse, and compares exit
 * code, report and error text. The local inspect() always speaks German and can drop root rights;
 * where the language or the format matters, the tests go through test::runCli. One rule runs
 * through the cases: a path that gives no item makes the run end with 2 and is named on standard
 * error, while a bundle whose architectures cannot be read is still an item and leaves 0. Inputs
 * are made anew in a TempDir for each test.
 */
#include "platform/file_system.h"
#include "support/bundle_builder.h"
#include "support/cli_run.h"
#include "support/fixture_signing.h"
#include "support/program_run.h"
#include "support/qt_printers.h"
#include "support/temp_dir.h"
#include "support/volume_builder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>
#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace archvane {
namespace {

using test::BundleBuilder;
using test::TempDir;

// Both streams are decoded from UTF-8 so they compare with the German texts; test::CliRun, used
// further down, keeps out as bytes and decodes it through outText().
struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs inspect; unprivileged (as nobody) when asked and this process is root, for whom no
// file is unreadable.
CliRun inspect(const QStringList &paths, bool unprivileged = false)
{
    QProcess cli;
    if (unprivileged && ::geteuid() == 0) {
        // Runs in the child between fork and exec, where only plain system calls are allowed. The
        // order matters: once setuid has given up root, setgroups and setgid would be refused.
        // _exit skips the exit handlers copied from the parent, and 99 matches none of the exit
        // codes expected here.
        cli.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(99);
        });
    }
    cli.start(QStringLiteral(ARCHVANE_BINARY_DIR "/src/cli/archvane-cli"),
              QStringList{u"--language"_qs, u"de"_qs, u"inspect"_qs} + paths);
    // Does not stop on a timeout; the caller still gets a result, and its own checks then fail as
    // well.
    EXPECT_TRUE(cli.waitForFinished(60000));
    return {cli.exitCode(), QString::fromUtf8(cli.readAllStandardOutput()),
            QString::fromUtf8(cli.readAllStandardError())};
}

TEST(InspectCommandTest, BundlesAndFilesGiveOneItemEach)
{
    TempDir dir;
    // An arm64 main program with an Intel login item inside: the app must count as native and
    // still name the Intel part.
    BundleBuilder app(dir, u"Editor.app"_qs);
    app.infoPlist({{u"CFBundleExecutable"_qs, u"Editor"_qs}})
        .copyFixture(u"Contents/Library/LoginItems/Agent.app/Contents/MacOS/Agent"_qs,
                     u"x86_64"_qs);
    // The main executable is put in place by signing the fixture with developer ID arguments; the
    // other inputs are expected as unsigned.
    test::signFixture(dir, u"Editor.app/Contents/MacOS/Editor"_qs, u"arm64"_qs,
                      test::developerIdArguments());
    // The folder ends in a capitalised Component and has no Info.plist, and is still expected as
    // one bundle item.
    const QString plugin = BundleBuilder(dir, u"Old.Component"_qs)
                               .copyFixture(u"Contents/MacOS/Old"_qs, u"i386"_qs)
                               .path();
    const QString tool =
        dir.write(u"bin/tool"_qs, *test::readFile(test::fixturePath(u"x86_64"_qs)));
    // The one path of the four that gives no item, and so the reason for exit code 2 below.
    const QString script = dir.write(u"bin/script"_qs, "#!/bin/sh\n");

    const CliRun run = inspect({app.path(), plugin, tool, script});
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    // Compares the whole report, so order and spacing count: items come in the order of the
    // arguments, each with status, architectures and path set apart by two spaces, then its
    // details indented by four.
    EXPECT_EQ(
        run.out.toStdString(),
        QString(u"Nativ  arm64  "_qs + app.path() +
                u"\n    Hersteller: Example Corp\n    Team-ID: TEAMID1234\n    Update-Quelle: "
                u"Entwickler-Website\n"
                "    Intel-Komponente: Contents/Library/LoginItems/Agent.app/Contents/MacOS/Agent\n"
                "    Dringlichkeit: Teilweise betroffen\n"
                "    Einschätzung: Läuft weiter – Intel-Teile benötigen Rosetta 2\n"_qs +
                u"Nicht lauffähig  i386  "_qs + plugin +
                u"\n    Update-Quelle: Nicht signiert\n    Dringlichkeit: Läuft schon heute nicht\n"
                "    Einschätzung: Läuft schon heute nicht auf diesem Mac\n"_qs +
                u"Benötigt Rosetta  x86_64  "_qs + tool +
                u"\n    Update-Quelle: Nicht signiert\n    Dringlichkeit: Benötigt Rosetta 2\n"
                "    Einschätzung: Benötigt Rosetta 2\n"_qs +
                u"Unbekannt  —  "_qs + script + u"\n    Nicht untersucht: keine Mach-O-Datei\n"_qs)
            .toStdString());
    EXPECT_EQ(run.err, u"archvane-cli inspect: "_qs + script + u": keine Mach-O-Datei\n"_qs);
}

TEST(InspectCommandTest, BundleWithoutArchitecturesSaysWhyOnALineOfItsOwn)
{
    TempDir dir;
    // The last four bytes are the slice count, big-endian: 0x40 is 64, one above the highest count
    // accepted.
    const QString broken =
        BundleBuilder(dir, u"Broken.app"_qs)
            .write(u"Contents/MacOS/Broken"_qs, QByteArray::fromHex("cafebabf00000040"))
            .path();
    // The folder for executables is there but empty, which gives the other reason: no main program
    // at all.
    const QString empty = BundleBuilder(dir, u"Empty.plugin"_qs).mkdir(u"Contents/MacOS"_qs).path();
    const CliRun run = inspect({broken, empty});
    // Unlike a damaged file given by itself, a damaged bundle stays an item, so the run succeeds.
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.out.split(u'\n');
    // at() aborts on a missing index, so the number of lines is checked first.
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.at(0), u"Unbekannt  —  "_qs + broken);
    EXPECT_EQ(lines.at(1),
              u"    Kein Mach-O: fat_header nfat_arch 64 liegt nicht zwischen 1 und 63"_qs);
    // Looks for the second bundle's line by its text, because the number of detail lines under the
    // first is not fixed here. An index above 1 puts it after the first item's reason.
    const qsizetype second = lines.indexOf(u"Unbekannt  —  "_qs + empty);
    ASSERT_GT(second, 1) << run.out.toStdString();
    // value() gives an empty string past the end, so a report cut short fails the comparison and
    // does not crash the test.
    EXPECT_EQ(lines.value(second + 1), u"    Kein Mach-O: kein Hauptprogramm gefunden"_qs);
}

// inspect speaks as the scan does: a trailing slash changes nothing, a folder that is no
// bundle is left to a folder scan, a damaged Mach-O file is named with the reader's reason.
TEST(InspectCommandTest, FoldersAndDamagedFilesAsTheScanSeesThem)
{
    TempDir dir;
    const QString app = BundleBuilder(dir, u"Tab.app"_qs)
                            .infoPlist({{u"CFBundleExecutable"_qs, u"Tab"_qs}})
                            .copyFixture(u"Contents/MacOS/Tab"_qs, u"x86_64"_qs)
                            .path();
    // Holds an Intel tool on purpose: if inspect searched the folder, that tool would turn up as a
    // second item.
    const QString folder = dir.file(u"tools"_qs);
    dir.write(u"tools/intel"_qs, *test::readFile(test::fixturePath(u"x86_64"_qs)));
    const QString damaged = dir.write(u"broken"_qs, QByteArray::fromHex("cafebabf00000040"));
    // A valid Mach-O file that holds debug symbols only; it must be refused for what it is, not as
    // damaged.
    const QString symbols = dir.write(u"Tab.dSYM/Contents/Resources/DWARF/Tab"_qs,
                                      *test::readFile(test::fixturePath(u"x86_64.dsym"_qs)));

    const CliRun run = inspect({app + u"/"_qs, folder, damaged, symbols});
    EXPECT_EQ(run.exitCode, 2);
    // The newline right after the path shows that the slash given on the command line is gone from
    // the report.
    EXPECT_TRUE(run.out.startsWith(u"Benötigt Rosetta  x86_64  "_qs + app + u"\n"_qs))
        << run.out.toStdString();
    // The two spaces after Rosetta occur only in an item's first line; the detail lines read
    // "Benötigt Rosetta 2" with one space and are not counted.
    EXPECT_EQ(run.out.count(u"Benötigt Rosetta  "_qs), 1) << run.out.toStdString();
    // One line for each refused path, in the order of the arguments; the app adds none.
    const QString expected =
        u"archvane-cli inspect: "_qs + folder +
        u": kein Bundle-Ordner; einen Ordner durchsucht „archvane-cli scan --path“\n"
        u"archvane-cli inspect: "_qs +
        damaged +
        u": Mach-O-Datei nicht lesbar: fat_header nfat_arch 64 liegt nicht zwischen 1 und 63\n"_qs +
        u"archvane-cli inspect: "_qs + symbols +
        u": Mach-O-Datei, deren Code nie ausgeführt wird (Objektdatei oder Debug-Symbole)\n"_qs;
    EXPECT_EQ(run.err.toStdString(), expected.toStdString());
}

// The reader's reason for a damaged Mach-O file, or for a bundle whose main executable gave
// no architectures, is in the language the CLI runs in; the format's field names stay.
TEST(InspectCommandTest, ReasonsSpeakTheChosenLanguage)
{
    TempDir dir;
    // Three kinds of damage: a slice count of 64 that is out of range, a table that promises two
    // slices but ends after the 8-byte fat header, and a thin header cut off after 8 bytes.
    const QString slices = dir.write(u"slices"_qs, QByteArray::fromHex("cafebabf00000040"));
    const QString table = dir.write(u"table"_qs, QByteArray::fromHex("cafebabe00000002"));
    const QString header = dir.write(u"header"_qs, QByteArray::fromHex("cffaedfe07000001"));
    const QString bundle =
        BundleBuilder(dir, u"Broken.app"_qs)
            .write(u"Contents/MacOS/Broken"_qs, QByteArray::fromHex("cafebabe00000002"))
            .path();
    const QString empty = BundleBuilder(dir, u"Empty.plugin"_qs).mkdir(u"Contents/MacOS"_qs).path();
    struct Case {
        const char *language;
        QString path;
        bool onStandardError; // a file is refused there, a bundle's reason is in the report
        QString line;
    };
    // Each input appears once in German and once in English. Names such as fat_header and
    // fat_arch[0] must be the same in both, while the words around them change.
    const Case cases[] = {
        {"de", slices, true,
         u"Mach-O-Datei nicht lesbar: fat_header nfat_arch 64 liegt nicht zwischen 1 und 63"_qs},
        {"en", slices, true,
         u"Mach-O file cannot be read: fat_header nfat_arch 64 is not between 1 and 63"_qs},
        {"de", table, true,
         u"Mach-O-Datei nicht lesbar: fat_arch[0] reicht über das Dateiende hinaus"_qs},
        {"en", table, true, u"Mach-O file cannot be read: fat_arch[0] extends past end of file"_qs},
        {"de", header, true,
         u"Mach-O-Datei nicht lesbar: mach_header reicht über das Dateiende hinaus"_qs},
        {"en", header, true,
         u"Mach-O file cannot be read: mach_header extends past end of file"_qs},
        {"de", bundle, false, u"    Kein Mach-O: fat_arch[0] reicht über das Dateiende hinaus"_qs},
        {"en", bundle, false, u"    Not Mach-O: fat_arch[0] extends past end of file"_qs},
        {"de", empty, false, u"    Kein Mach-O: kein Hauptprogramm gefunden"_qs},
        {"en", empty, false, u"    Not Mach-O: no main executable found"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.path.toStdString());
        const auto run = test::runCli({u"inspect"_qs, c.path}, QString::fromLatin1(c.language));
        if (c.onStandardError) {
            EXPECT_EQ(run.exitCode, 2);
            // Equality, not a search: the message must be the only thing on standard error.
            EXPECT_EQ(run.err,
                      u"archvane-cli inspect: "_qs + c.path + u": "_qs + c.line + u"\n"_qs);
        } else {
            EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
            // Index 1 is the line below the item's first line, where a bundle's reason stands.
            EXPECT_EQ(run.outText().split(u'\n').value(1), c.line) << run.out.toStdString();
        }
    }
}

// Every path that gives no item (a text file, an empty file, a FIFO, a folder that is no
// bundle, a missing path, a damaged Mach-O file) fails the run, also beside a fine one and
// with --fail-on, and is a row of unknown status in every form of the report, with the
// reason; the fine file is reported as ever.
TEST(InspectCommandTest, PathsThatCannotBeInspectedFailTheRunAndAreRowsOfTheReport)
{
    TempDir dir;
    const QString tool = dir.write(u"tool"_qs, *test::readFile(test::fixturePath(u"arm64"_qs)));
    // Nothing ever writes to this FIFO, so a plain open for reading would wait without end;
    // inspect has to tell from the file type that there is nothing to read.
    const QString fifo = dir.file(u"fifo"_qs);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    struct Case {
        QString path;
        QString reason;
    };
    const Case cases[] = {
        {dir.write(u"passwd"_qs, "root:x:0:0:root:/root:/bin/sh\n"), u"not a Mach-O file"_qs},
        {dir.write(u"empty"_qs, QByteArray()), u"not a Mach-O file"_qs},
        {fifo, u"not a Mach-O file"_qs},
        {dir.mkdir(u"folder"_qs),
         u"no bundle folder; a folder is searched by “archvane-cli scan --path”"_qs},
        {dir.file(u"missing"_qs), u"no such file or folder"_qs},
        {dir.write(u"damaged"_qs, QByteArray::fromHex("cafebabf00000040")),
         u"Mach-O file cannot be read: fat_header nfat_arch 64 is not between 1 and 63"_qs},
    };
    // Six paths in four formats make 24 runs. The good tool comes first each time, so its row is
    // expected before the refused path's in each format.
    for (const Case &c : cases) {
        for (const char *format : {"json", "ndjson", "csv", "text"}) {
            SCOPED_TRACE(c.path.toStdString() + " " + format);
            const auto run =
                test::runCli({u"inspect"_qs, u"--fail-on"_qs, u"needs-attention"_qs, u"--format"_qs,
                              QString::fromLatin1(format), tool, c.path},
                             u"en"_qs);
            EXPECT_EQ(run.exitCode, 2);
            EXPECT_EQ(run.err,
                      u"archvane-cli inspect: "_qs + c.path + u": "_qs + c.reason + u"\n"_qs);
            if (qstrcmp(format, "text") == 0) {
                // Only the two ends are compared: the tool's detail lines lie between them and are
                // left open.
                EXPECT_TRUE(run.outText().startsWith(u"Native  arm64  "_qs + tool));
                EXPECT_TRUE(run.outText().endsWith(u"Unknown  —  "_qs + c.path +
                                                   u"\n    Not inspected: "_qs + c.reason +
                                                   u"\n"_qs))
                    << run.out.toStdString();
                continue;
            }
            if (qstrcmp(format, "csv") == 0) {
                const QStringList rows = run.outText().split(u'\n', Qt::SkipEmptyParts);
                // A heading and one row for each path.
                ASSERT_EQ(rows.size(), 3) << run.out.toStdString();
                EXPECT_TRUE(rows.at(1).contains(tool)) << run.out.toStdString();
                // The semicolons on both sides tie Unknown to a cell of its own, so the word
                // inside some other text would not do.
                EXPECT_TRUE(rows.at(2).contains(u";Unknown;"_qs) && rows.at(2).contains(c.path))
                    << run.out.toStdString();
                continue;
            }
            // Brings both JSON forms to one array: json holds a single object with a list of
            // items, ndjson one object with an item on each line. Each line that is not empty is
            // appended, even one without an item, so an extra line would break the count of 2.
            QJsonArray items;
            if (qstrcmp(format, "json") == 0) {
                items = QJsonDocument::fromJson(run.out).object().value(u"items"_qs).toArray();
            } else {
                for (const QByteArray &line : run.out.split('\n'))
                    if (!line.isEmpty())
                        items.append(QJsonDocument::fromJson(line).object().value(u"item"_qs));
            }
            ASSERT_EQ(items.size(), 2) << run.out.toStdString();
            EXPECT_EQ(items.at(0).toObject().value(u"path"_qs).toString(), tool);
            const QJsonObject row = items.at(1).toObject();
            EXPECT_EQ(row.value(u"path"_qs).toString(), c.path);
            // The JSON status is the lower-case word, not the display text of the other two
            // formats; damage holds the same reason as standard error.
            EXPECT_EQ(row.value(u"status"_qs).toString(), u"unknown"_qs);
            EXPECT_EQ(row.value(u"damage"_qs).toString(), c.reason);
        }
    }
}

// A path that is missing, or a file that cannot be read, is named on standard error with
// the reason and fails the run with 2, also where --fail-on would have said 3; the other
// paths are still reported.
TEST(InspectCommandTest, MissingOrUnreadablePathsAreUsageErrors)
{
    TempDir dir;
    // When the test runs as root the child becomes nobody, who must still be able to pass through
    // this folder; otherwise the good tool would be unreadable too.
    test::openForEveryone(dir.path());
    const QString tool = dir.write(u"tool"_qs, *test::readFile(test::fixturePath(u"arm64"_qs)));
    const QString intel = dir.write(u"intel"_qs, *test::readFile(test::fixturePath(u"x86_64"_qs)));
    const QString locked =
        dir.write(u"locked"_qs, *test::readFile(test::fixturePath(u"x86_64"_qs)));
    ::chmod(QFile::encodeName(tool).constData(), 0755);
    ::chmod(QFile::encodeName(intel).constData(), 0755);
    ::chmod(QFile::encodeName(locked).constData(), 0);
    // The bundle folder itself loses all rights, not the executable in it, so nothing below it can
    // be reached.
    const QString lockedBundle = BundleBuilder(dir, u"Locked.app"_qs)
                                     .copyFixture(u"Contents/MacOS/Locked"_qs, u"x86_64"_qs)
                                     .path();
    ::chmod(QFile::encodeName(lockedBundle).constData(), 0);
    struct Case {
        QStringList arguments;
        QString message;
    };
    const QString unreadable = u"locked: nicht lesbar: "_qs + test::systemErrorText(EACCES);
    // In the last case the Intel file alone would trigger --fail-on with 3; the locked file beside
    // it must win with 2. The tool is the last path in each case, so its row proves that the run
    // went on after the failure.
    const Case cases[] = {
        {{dir.file(u"missing"_qs), tool}, u"missing: Datei oder Ordner nicht vorhanden"_qs},
        {{locked, tool}, unreadable},
        {{lockedBundle, tool}, u"Locked.app: nicht lesbar: "_qs + test::systemErrorText(EACCES)},
        {{u"--fail-on"_qs, u"needs-attention"_qs, locked, intel, tool}, unreadable},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // Root reads files of mode 0, so without the switch to nobody the locked cases would not
        // fail under root.
        const CliRun run = inspect(c.arguments, true);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(u"Nativ  arm64  "_qs + tool +
                                     u"\n    Update-Quelle: Entwickler-Website\n"_qs))
            << run.out.toStdString();
    }
    ::chmod(QFile::encodeName(lockedBundle).constData(), 0755); // for the clean-up
    // No path at all is a usage error as well.
    EXPECT_EQ(inspect({}).exitCode, 2);
}

} // namespace
} // namespace archvane
