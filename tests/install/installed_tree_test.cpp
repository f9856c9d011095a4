/*
 * Examines a finished installation tree from the outside, comparing its files with a fixed list
 * and running its programs and data through the tools that will read them. Most checks start child
 * processes, so validators, gzip, groff and the three shells have to be present on the test
 * machine. The option test takes the installed program's help as its reference: names parsed from
 * there are looked up in the man page and in each shell's completion file. Tests for the desktop
 * app are built only when ARCHVANE_HAS_GUI is defined.
 */
#include "support/program_run.h"
#include "support/qt_printers.h"
#include "support/temp_dir.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace archvane {
namespace {

// Fixed at compile time. It is the directory above /usr, so paths below add "/usr" themselves.
const QString kRoot = QStringLiteral(ARCHVANE_INSTALL_ROOT);

using test::runProgram;

// The files the package must hold, below the prefix /usr.
QStringList expectedFiles()
{
    // Seven files for the command line program; with the app there are seven more and eight icon
    // sizes, 22 in all. A newly installed file has to be added here, or the comparison fails.
    QStringList files{u"bin/archvane-cli"_qs,
                      u"share/man/man1/archvane-cli.1.gz"_qs,
                      u"share/doc/archvane-cli/copyright"_qs,
                      u"share/doc/archvane-cli/changelog.gz"_qs,
                      u"share/bash-completion/completions/archvane-cli"_qs,
                      u"share/zsh/vendor-completions/_archvane-cli"_qs,
                      u"share/fish/vendor_completions.d/archvane-cli.fish"_qs};
#ifdef ARCHVANE_HAS_GUI
    files << u"bin/archvane"_qs << u"share/man/man1/archvane.1.gz"_qs
          << u"share/doc/archvane/copyright"_qs << u"share/doc/archvane/changelog.gz"_qs
          << u"share/applications/de.quillmere.archvane.desktop"_qs
          << u"share/metainfo/de.quillmere.archvane.metainfo.xml"_qs
          << u"share/icons/hicolor/scalable/apps/de.quillmere.archvane.svg"_qs;
    // One arg call fills both places of %1, so 16 gives "16x16".
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512})
        files
            << QStringLiteral("share/icons/hicolor/%1x%1/apps/de.quillmere.archvane.png").arg(size);
#endif
    // Sorted here and in installedFiles, because directory iteration promises no order and the two
    // lists are compared element by element.
    files.sort();
    return files;
}

// Lists files at any depth relative to root, hidden ones included so that a stray dotfile is
// noticed. Directories themselves are not listed.
QStringList installedFiles(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(root).relativeFilePath(it.next()));
    files.sort();
    return files;
}

TEST(InstalledTree, HoldsExactlyTheProgramsAndTheirDesktopFiles)
{
    // Finds missing and surplus files alike. The count over the whole root then equals the same
    // number only if no file lies beside /usr.
    EXPECT_EQ(installedFiles(kRoot + u"/usr"), expectedFiles());
    EXPECT_EQ(installedFiles(kRoot).size(), expectedFiles().size()) << "nothing outside /usr";
#ifdef ARCHVANE_HAS_GUI
    for (int size : {16, 48, 512}) {
        const QImage icon(
            kRoot + QStringLiteral("/usr/share/icons/hicolor/%1x%1/apps/de.quillmere.archvane.png")
                        .arg(size));
        // An icon that cannot be loaded has size 0x0 and fails here.
        EXPECT_EQ(icon.size(), QSize(size, size));
        EXPECT_GT(qAlpha(icon.pixel(size / 2, size / 2)), 200) << "the tile, not a blank image";
    }
#endif
}

#ifdef ARCHVANE_HAS_GUI
TEST(InstalledTree, DesktopEntryAndMetainfoPassTheirValidators)
{
    // The validators' verdicts are read in their own English words.
    QProcessEnvironment english = QProcessEnvironment::systemEnvironment();
    english.insert(u"LC_ALL"_qs, u"C.UTF-8"_qs);
    const test::ProgramRun desktop = runProgram(
        u"desktop-file-validate"_qs,
        {kRoot + u"/usr/share/applications/de.quillmere.archvane.desktop"}, 120000, english);
    EXPECT_EQ(desktop.exitCode, 0) << desktop.out.toStdString() << desktop.err.toStdString();
    // Silence is required besides exit code 0, so a mere remark from the validator fails the test
    // as well.
    EXPECT_TRUE(desktop.out.isEmpty()) << desktop.out.toStdString();
    const test::ProgramRun metainfo =
        runProgram(u"appstreamcli"_qs,
                   {u"validate"_qs, u"--no-net"_qs, u"--pedantic"_qs,
                    kRoot + u"/usr/share/metainfo/de.quillmere.archvane.metainfo.xml"},
                   120000, english);
    EXPECT_EQ(metainfo.exitCode, 0) << metainfo.out.toStdString() << metainfo.err.toStdString();
    EXPECT_TRUE(metainfo.outText().contains(u"Validation was successful."))
        << metainfo.out.toStdString();
    // --pedantic makes the tool report its least severe findings too, and this line demands that
    // there are none.
    EXPECT_FALSE(metainfo.outText().contains(u"pedantic")) << metainfo.out.toStdString();
}
#endif

TEST(InstalledTree, InstalledCliScansTheSampleVolumeLikeTheBuiltOne)
{
    test::TempDir dir;
    const QString volume = dir.file(u"volume"_qs);
    const test::ProgramRun made =
        runProgram(QStringLiteral(ARCHVANE_SOURCE_DIR "/tools/make-sample-volume"),
                   {volume, u"--signer"_qs, QStringLiteral(ARCHVANE_FIXTURE_SIGNER)});
    // Without the volume the scans below would have nothing to compare, so the test stops here.
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const QStringList scan{
        u"scan"_qs,     u"--root"_qs, volume, u"--home"_qs, volume + u"/Users/anna",
        u"--format"_qs, u"csv"_qs};
    const test::ProgramRun installed = runProgram(kRoot + u"/usr/bin/archvane-cli", scan);
    ASSERT_EQ(installed.exitCode, 0) << installed.err.toStdString();
    // Guards the comparison at the end: two scans that both print nothing would be equal too.
    EXPECT_GT(installed.out.count('\n'), 20) << installed.out.toStdString();
    EXPECT_TRUE(installed.out.contains("Tax Helper 2019;")) << installed.out.toStdString();
    // Compares the bytes of both outputs, so even a different order of rows fails.
    EXPECT_EQ(installed.out, runProgram(QStringLiteral(ARCHVANE_CLI), scan).out);
}

// The long options a --help lists.
QStringList longOptions(const QStringList &arguments)
{
    const test::ProgramRun help = runProgram(kRoot + u"/usr/bin/archvane-cli", arguments);
    EXPECT_EQ(help.exitCode, 0) << arguments.join(u' ').toStdString();
    QStringList options;
    // The lookbehind refuses a "--" that follows a word character or another hyphen, so only the
    // start of an option matches. "--no-services" is captured as "no-services", without the
    // leading hyphens.
    static const QRegularExpression option(QStringLiteral("(?<![\\w-])--([a-z][a-z-]+)"));
    for (const auto &match : option.globalMatch(help.outText()))
        options.append(match.captured(1));
    options.removeDuplicates();
    // Callers loop over this list; if the pattern stopped matching, an empty loop would pass
    // without checking anything.
    EXPECT_GE(options.size(), 4) << arguments.join(u' ').toStdString();
    return options;
}

QString installedText(const QString &relative)
{
    QFile file(kRoot + u"/usr/" + relative);
    // EXPECT rather than ASSERT, since googletest's ASSERT cannot be used in a function that
    // returns a value. After a failure the text is empty, and the caller's searches fail too.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << relative.toStdString();
    return QString::fromUtf8(file.readAll());
}

// The text of an installed man page; pages are installed compressed.
QString installedManPage(const QString &page)
{
    // -c writes the unpacked page to standard output and leaves the installed file as it is.
    const test::ProgramRun run =
        runProgram(u"gzip"_qs, {u"-dc"_qs, kRoot + u"/usr/share/man/man1/" + page + u".gz"});
    EXPECT_EQ(run.exitCode, 0) << page.toStdString() << ": " << run.err.toStdString();
    return run.outText();
}

// groff reads the page without a warning.
void expectGroffAccepts(const QString &man)
{
    test::TempDir dir;
    // -ww turns on all warnings and -z suppresses the formatted output. Warnings need not change
    // groff's exit code, so the error stream is checked as well.
    const test::ProgramRun lint = runProgram(
        u"groff"_qs, {u"-man"_qs, u"-ww"_qs, u"-z"_qs, dir.write(u"page.1"_qs, man.toUtf8())});
    EXPECT_EQ(lint.exitCode, 0);
    EXPECT_TRUE(lint.err.isEmpty()) << lint.err.toStdString();
}

TEST(InstalledTree, ManPageAndCompletionsKnowEveryOption)
{
    const QString man = installedManPage(u"archvane-cli.1"_qs);
    const QString bash = installedText(u"share/bash-completion/completions/archvane-cli"_qs);
    const QString zsh = installedText(u"share/zsh/vendor-completions/_archvane-cli"_qs);
    const QString fish = installedText(u"share/fish/vendor_completions.d/archvane-cli.fish"_qs);
    // The program's own help names the options of inspect and the endpoint options.
    for (const QStringList &help :
         {QStringList{u"--help"_qs}, QStringList{u"scan"_qs, u"--help"_qs},
          QStringList{u"summarize"_qs, u"--help"_qs}}) {
        for (const QString &option : longOptions(help)) {
            SCOPED_TRACE(help.join(u' ').toStdString() + ": --" + option.toStdString());
            // Each format spells an option its own way. For "no-services" the man page needs
            // \-\-no\-services, bash --no-services, zsh '--no-services[ and fish -l no-services.
            // The copy is needed because replace changes the string in place.
            EXPECT_TRUE(man.contains(u"\\-\\-" + QString(option).replace(u"-"_qs, u"\\-"_qs)));
            EXPECT_TRUE(bash.contains(u"--" + option));
            EXPECT_TRUE(zsh.contains(u"'--" + option + u'['));
            EXPECT_TRUE(fish.contains(u"-l " + option));
        }
    }
    for (const char *command : {"scan", "inspect", "summarize"})
        EXPECT_TRUE(man.contains(u".B archvane-cli " + QLatin1String(command))) << command;
    expectGroffAccepts(man);
}

#ifdef ARCHVANE_HAS_GUI
// The app's page names the options the app reads and passes groff's checks.
TEST(InstalledTree, TheAppHasAManPageOfItsOwn)
{
    const QString man = installedManPage(u"archvane.1"_qs);
    // Written out by hand with the page's escaped hyphens, not read from the app, so a new option
    // of the app has to be added here.
    for (const char *option : {"root", "home", "all\\-users", "store\\-endpoint", "maker\\-site",
                               "screenshot", "window\\-size", "version"})
        EXPECT_TRUE(man.contains(u"\\-\\-" + QLatin1String(option))) << option;
    expectGroffAccepts(man);
}
#endif

TEST(InstalledTree, ShellsCompleteTheFormatsOfEachCommand)
{
    const QString bashFile = kRoot + u"/usr/share/bash-completion/completions/archvane-cli";
    // Plays the part of bash's completion: it sets the words and the index of the one being
    // completed, calls the function and prints its candidates on one line. The index counts from
    // zero, so in "archvane-cli scan --format ''" the empty word is 3.
    const auto bash = [&](const QString &words, int current) {
        return runProgram(u"bash"_qs,
                          {u"-c"_qs, QStringLiteral("source '%1'; COMP_WORDS=(%2); COMP_CWORD=%3; "
                                                    "_archvane_cli; echo \"${COMPREPLY[*]}\"")
                                         .arg(bashFile, words)
                                         .arg(current)})
            .outText()
            .trimmed();
    };
    EXPECT_EQ(bash(u"archvane-cli scan --format ''"_qs, 3),
              u"text csv json md ndjson summary sqlite");
    // summarize offers neither summary nor sqlite, unlike scan.
    EXPECT_EQ(bash(u"archvane-cli summarize --format ''"_qs, 3), u"text csv json md ndjson");
    EXPECT_EQ(bash(u"archvane-cli su"_qs, 1), u"summarize");
    EXPECT_EQ(bash(u"archvane-cli scan --no-s"_qs, 2), u"--no-services");

    // In a folder of reports: a name with spaces is one word, a folder is offered, and the
    // value after "--format=" (bash splits the word at "=") is completed like any other.
    test::TempDir reports;
    reports.write(QStringLiteral("mac report.json"), "{}");
    reports.mkdir(QStringLiteral("macs 2026"));
    // Like the helper above, but run inside the reports folder and with "|" after each candidate,
    // so that a name with spaces can be told from two names. Sorting under LC_ALL=C makes the
    // order independent of the file system and locale.
    const auto completed = [&](const QString &words, int current) {
        return runProgram(u"bash"_qs,
                          {u"-c"_qs,
                           QStringLiteral(
                               "cd '%1' && source '%2'; COMP_WORDS=(%3); "
                               "COMP_CWORD=%4; _archvane_cli 2>/dev/null; "
                               "printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort | tr '\\n' '|'")
                               .arg(reports.path(), bashFile, words)
                               .arg(current)})
            .outText();
    };
    EXPECT_EQ(completed(u"archvane-cli summarize mac"_qs, 2), u"mac report.json|macs 2026|");
    // The file has the same prefix but is left out, as --root takes folders only.
    EXPECT_EQ(completed(u"archvane-cli scan --root mac"_qs, 3), u"macs 2026|");
    EXPECT_EQ(completed(u"archvane-cli scan -o 'mac r'"_qs, 3), u"mac report.json|");
    // The split word counts as three: --format is 2, "=" is 3 and "j" is 4. In the next case the
    // cursor is on the "=" itself, where all formats are offered.
    EXPECT_EQ(completed(u"archvane-cli scan --format = j"_qs, 4), u"json|");
    EXPECT_EQ(completed(u"archvane-cli summarize --format ="_qs, 3), u"csv|json|md|ndjson|text|");
    EXPECT_EQ(completed(u"archvane-cli help s"_qs, 2), u"scan|summarize|");

    const QString fishFile = kRoot + u"/usr/share/fish/vendor_completions.d/archvane-cli.fish";
    // --no-config keeps the user's own settings out. The space after --format asks for its value
    // instead of completing the option name.
    const test::ProgramRun fish =
        runProgram(u"fish"_qs, {u"--no-config"_qs, u"-c"_qs,
                                QStringLiteral("source '%1'; complete -C 'archvane-cli scan "
                                               "--format '")
                                    .arg(fishFile)});
    ASSERT_EQ(fish.exitCode, 0) << fish.err.toStdString();
    QStringList fishFormats;
    for (const QString &line : fish.outText().split(u'\n', Qt::SkipEmptyParts))
        fishFormats.append(line.section(u'\t', 0, 0));
    fishFormats.sort();
    EXPECT_EQ(fishFormats, (QStringList{u"csv"_qs, u"json"_qs, u"md"_qs, u"ndjson"_qs, u"sqlite"_qs,
                                        u"summary"_qs, u"text"_qs}));

    // With -n zsh only parses the file, so this covers its syntax and not the candidates it
    // offers.
    const test::ProgramRun zsh = runProgram(
        u"zsh"_qs, {u"-n"_qs, kRoot + u"/usr/share/zsh/vendor-completions/_archvane-cli"});
    EXPECT_EQ(zsh.exitCode, 0) << zsh.err.toStdString();
}

} // namespace
} // namespace archvane
