#include "platform/file_system.h"
#include "support/bundle_builder.h"
#include "support/fixture_signing.h"
#include "support/temp_dir.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace archvane {
namespace {

using test::BundleBuilder;
using test::TempDir;

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

CliRun inspect(const QStringList &paths)
{
    QProcess cli;
    cli.start(QStringLiteral(ARCHVANE_BINARY_DIR "/src/cli/archvane-cli"),
              QStringList{u"--language"_qs, u"de"_qs, u"inspect"_qs} + paths);
    EXPECT_TRUE(cli.waitForFinished(60000));
    return {cli.exitCode(), QString::fromUtf8(cli.readAllStandardOutput()),
            QString::fromUtf8(cli.readAllStandardError())};
}

TEST(InspectCommandTest, BundlesAndFilesGiveOneItemEach)
{
    TempDir dir;
    BundleBuilder app(dir, u"Editor.app"_qs);
    app.infoPlist({{u"CFBundleExecutable"_qs, u"Editor"_qs}})
        .copyFixture(u"Contents/Library/LoginItems/Agent.app/Contents/MacOS/Agent"_qs,
                     u"x86_64"_qs);
    test::signFixture(dir, u"Editor.app/Contents/MacOS/Editor"_qs, u"arm64"_qs,
                      test::developerIdArguments());
    const QString plugin = BundleBuilder(dir, u"Old.Component"_qs)
                               .copyFixture(u"Contents/MacOS/Old"_qs, u"i386.o"_qs)
                               .path();
    const QString tool =
        dir.write(u"bin/tool"_qs, *test::readFile(test::fixturePath(u"x86_64"_qs)));
    const QString script = dir.write(u"bin/script"_qs, "#!/bin/sh\n");

    const CliRun run = inspect({app.path(), plugin, tool, script});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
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
                "    Einschätzung: Benötigt Rosetta 2\n"_qs)
            .toStdString());
    EXPECT_EQ(run.err, u"archvane-cli inspect: "_qs + script + u": keine Mach-O-Datei\n"_qs);
}

TEST(InspectCommandTest, BundleWithoutArchitecturesSaysWhyOnALineOfItsOwn)
{
    TempDir dir;
    const QString broken =
        BundleBuilder(dir, u"Broken.app"_qs)
            .write(u"Contents/MacOS/Broken"_qs, QByteArray::fromHex("cafebabf00000040"))
            .path();
    const QString empty = BundleBuilder(dir, u"Empty.plugin"_qs).mkdir(u"Contents/MacOS"_qs).path();
    const CliRun run = inspect({broken, empty});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.out.split(u'\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.at(0), u"Unbekannt  —  "_qs + broken);
    EXPECT_EQ(lines.at(1), u"    Kein Mach-O: fat_header nfat_arch 64 is not between 1 and 63"_qs);
    const qsizetype second = lines.indexOf(u"Unbekannt  —  "_qs + empty);
    ASSERT_GT(second, 1) << run.out.toStdString();
    EXPECT_EQ(lines.value(second + 1), u"    Kein Mach-O: no main executable found"_qs);
}

TEST(InspectCommandTest, MissingPathIsAUsageError)
{
    TempDir dir;
    const QString tool = dir.write(u"tool"_qs, *test::readFile(test::fixturePath(u"arm64"_qs)));
    const CliRun run = inspect({dir.file(u"missing"_qs), tool});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.startsWith(u"Nativ  arm64  "_qs + tool +
                                   u"\n    Update-Quelle: Entwickler-Website\n"_qs))
        << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(u"missing: Datei oder Ordner nicht vorhanden"_qs))
        << run.err.toStdString();
    EXPECT_EQ(inspect({}).exitCode, 2);
}

} // namespace
} // namespace archvane
