/*
 * Runs the packaging script against the current build once and inspects the archives it leaves in
 * a temporary directory. SetUpTestSuite creates that directory and fills it, the tests read from
 * it, and TearDownTestSuite gives it up, so no test depends on another having run first. A test
 * usually turns a package name into an archive path with deb() and passes that path to dpkg-deb
 * through output(), which returns the printed text. The checks cover which files go into which
 * package, the declared dependencies and the verdict of lintian.
 */
#include "support/program_run.h"
#include "support/qt_printers.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

namespace archvane {
namespace {

// A non-zero exit is recorded with EXPECT_EQ and the text is returned all the same, because the
// fatal ASSERT macros cannot be used in a function that returns a value. Callers therefore go on
// with whatever the program printed.
QString output(const QString &program, const QStringList &arguments)
{
    const test::ProgramRun run = test::runProgram(program, arguments, 240000);
    EXPECT_EQ(run.exitCode, 0) << program.toStdString() << ": " << run.err.toStdString();
    return run.outText();
}

// scripts/package makes the packages from this build's programs once for all the tests:
// CPack over the same install rules as the installed tree, one package per component.
class DebianPackages : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The directory must exist before the script starts, since its path is the script's second
        // argument.
        s_dir = std::make_unique<test::TempDir>();
        output(QStringLiteral(ARCHVANE_SOURCE_DIR "/scripts/package"),
               {QStringLiteral(ARCHVANE_BINARY_DIR), s_dir->path()});
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    static QString deb(const QString &package)
    {
        // The underscore after the name keeps the two packages apart: the pattern for archvane
        // begins with "archvane_" and so does not match a file that begins with "archvane-cli_".
        const QString prefix = package + u"_" ARCHVANE_VERSION "_";
        const QStringList debs = QDir(s_dir->path()).entryList({prefix + u"*.deb"});
        EXPECT_EQ(debs.size(), 1) << QDir(s_dir->path()).entryList().join(u' ').toStdString();
        // Calling first() on an empty list is not allowed, so a missing package yields an empty
        // path after the failure above has listed what the directory does hold.
        return debs.isEmpty() ? QString() : s_dir->file(debs.first());
    }
    static QStringList allDebs() { return QDir(s_dir->path()).entryList({u"*.deb"_qs}); }
    static QString field(const QString &package, const QString &name)
    {
        return output(u"dpkg-deb"_qs, {u"-f"_qs, deb(package), name}).trimmed();
    }

    // Static because GoogleTest creates a new fixture object for each test, while the packages
    // have to outlast them.
    static std::unique_ptr<test::TempDir> s_dir;
};
std::unique_ptr<test::TempDir> DebianPackages::s_dir;

// The files of a package below ./usr, folders left out.
QStringList packageFiles(const QString &deb)
{
    QStringList files;
    for (const QString &line : output(u"dpkg-deb"_qs, {u"-c"_qs, deb}).split(u'\n')) {
        // A line of the listing starts with the mode and ends with the path, as in "-rwxr-xr-x
        // root/root ... ./usr/bin/archvane-cli". A leading d marks a folder, and skipping the six
        // characters of "./usr/" leaves "bin/archvane-cli".
        const qsizetype at = line.indexOf(u"./usr/");
        if (at >= 0 && !line.startsWith(u'd'))
            files.append(line.mid(at + 6));
    }
    files.sort();
    return files;
}

TEST_F(DebianPackages, SplitTheToolFromTheApp)
{
    EXPECT_EQ(allDebs().size(), 2) << allDebs().join(u' ').toStdString();
    QStringList cli{u"bin/archvane-cli"_qs,
                    u"share/bash-completion/completions/archvane-cli"_qs,
                    u"share/doc/archvane-cli/changelog.gz"_qs,
                    u"share/doc/archvane-cli/copyright"_qs,
                    u"share/fish/vendor_completions.d/archvane-cli.fish"_qs,
                    u"share/man/man1/archvane-cli.1.gz"_qs,
                    u"share/zsh/vendor-completions/_archvane-cli"_qs};
    cli.sort();
    // The tool's list is compared as a whole, so an extra file fails as well as a missing one.
    // Both sides are sorted the same way, which makes the order in the archive irrelevant.
    EXPECT_EQ(packageFiles(deb(u"archvane-cli"_qs)), cli);

    const QStringList app = packageFiles(deb(u"archvane"_qs));
    for (const char *file : {"bin/archvane", "share/applications/de.quillmere.archvane.desktop",
                             "share/metainfo/de.quillmere.archvane.metainfo.xml",
                             "share/icons/hicolor/scalable/apps/de.quillmere.archvane.svg",
                             "share/icons/hicolor/256x256/apps/de.quillmere.archvane.png",
                             "share/man/man1/archvane.1.gz", "share/doc/archvane/copyright",
                             "share/doc/archvane/changelog.gz"})
        EXPECT_TRUE(app.contains(QLatin1String(file))) << file << "\n"
                                                       << app.join(u'\n').toStdString();
    for (const QString &file : app)
        EXPECT_FALSE(file.contains(u"archvane-cli"))
            << file.toStdString() << " belongs to archvane-cli";

    // Reads the raw listing again because packageFiles drops the mode and owner columns that are
    // checked here.
    const QString listing = output(u"dpkg-deb"_qs, {u"-c"_qs, deb(u"archvane-cli"_qs)});
    EXPECT_TRUE(listing.contains(u"-rwxr-xr-x root/root")) << listing.toStdString();
}

// The tool's dependencies are those of a program without a window: a server or a report
// host installs it without a desktop. The app needs the tool of its own version.
TEST_F(DebianPackages, TheToolNeedsNoGraphicalLibrary)
{
    const QString cli = field(u"archvane-cli"_qs, u"Depends"_qs);
    // A plain substring is enough here, so a version constraint or a longer name such as
    // libqt6core6t64 also passes.
    for (const char *package : {"libc6", "libqt6core6", "libsqlite3-0", "libssl3", "libplist"})
        EXPECT_TRUE(cli.contains(QLatin1String(package))) << package << ": " << cli.toStdString();
    // The name has to stand between separators: "archvane" would be found in "libc6, archvane (=
    // 1.0)" but not in "archvane-cli".
    for (const char *package : {"libqt6gui6", "libqt6widgets6", "libqt6svg6", "libqt6dbus6",
                                "qt6-qpa-plugins", "archvane"})
        EXPECT_FALSE(cli.contains(
            QRegularExpression(QStringLiteral("(^|[ ,])%1( |,|$)").arg(QLatin1String(package)))))
            << package << ": " << cli.toStdString();

    const QString app = field(u"archvane"_qs, u"Depends"_qs);
    // The version is expected exactly as in the file names that deb() looks for, so a suffix such
    // as "-1" would have to be added in both places.
    EXPECT_TRUE(app.contains(u"archvane-cli (= " ARCHVANE_VERSION ")")) << app.toStdString();
    for (const char *package : {"libqt6widgets6", "libqt6svg6", "qt6-qpa-plugins"})
        EXPECT_TRUE(app.contains(QLatin1String(package))) << package << ": " << app.toStdString();
}

// lintian, the checker of the Debian archive, finds no error in either package (its warnings
// are written to the test's log). bootstrap installs it; a system without it skips the test.
TEST_F(DebianPackages, PassLintian)
{
    const QString lintian = QStandardPaths::findExecutable(u"lintian"_qs);
    if (lintian.isEmpty())
        GTEST_SKIP() << "lintian is not installed (scripts/bootstrap installs it)";
    QStringList arguments{u"--tag-display-limit"_qs, u"0"_qs};
    for (const QString &name : allDebs())
        arguments.append(s_dir->file(name));
    // Calls runProgram directly instead of output(), so that the report is printed before the exit
    // code is judged.
    const test::ProgramRun run = test::runProgram(lintian, arguments, 240000);
    const QString report = run.outText();
    std::cout << "lintian:\n" << report.toStdString() << std::flush;
    // The report is split first, so ^ matches at the start of each line. Lines that start with "W:
    // " are not counted.
    const QStringList errors = report.split(u'\n').filter(QRegularExpression(u"^E: "_qs));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // Also catches a run that failed without printing a line that starts with "E: ".
    EXPECT_EQ(run.exitCode, 0) << report.toStdString() << run.err.toStdString();
}

} // namespace
} // namespace archvane
