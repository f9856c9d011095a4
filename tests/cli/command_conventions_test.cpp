#include "platform/terminal.h"
#include "support/cli_run.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/test_application.h"
#include "support/volume_builder.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace archvane {
namespace {

using test::runCli;

// What scripts rely on: a version to log, a suggestion for a slip, one message for one
// unknown option, help per command that tells only what that command takes and returns.
TEST(CommandConventions, VersionSuggestionsAndHelpAsScriptsExpect)
{
    test::testApplication();
    const test::CliRun version = runCli({"--version"}, QStringLiteral("en"));
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.outText(), u"archvane-cli " ARCHVANE_VERSION "\n"_qs);

    struct Slip {
        QStringList arguments;
        const char *message;
    };
    const Slip slips[] = {
        {{"scna"}, "Did you mean “scan”?"},
        {{"summarise", "x.json"}, "Did you mean “summarize”?"},
        {{"scan", "--fromat", "json"}, "Did you mean “--format”?"},
        {{"scan", "--qiet"}, "Did you mean “--quiet”?"},
        {{"inspect", "--out", "r.txt", "/"}, "Did you mean “--output”?"},
        {{"--verison"}, "Did you mean “--version”?"},
        {{"inspect", "-weird", "/"}, "Unknown option 'weird'."},
    };
    for (const Slip &slip : slips) {
        SCOPED_TRACE(slip.message);
        const test::CliRun run = runCli(slip.arguments, QStringLiteral("en"));
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(slip.message))) << run.err.toStdString();
        // Nothing the user typed needed escaping: the suggestion is a line of its own.
        EXPECT_FALSE(run.err.contains(u"\\x")) << run.err.toStdString();
    }
    // Nothing near: no guess.
    EXPECT_FALSE(runCli({"frobnicate"}, QStringLiteral("en")).err.contains(u"Did you mean"));
    EXPECT_FALSE(runCli({"inspect", "-weird", "/"}, QStringLiteral("en")).err.contains(u"'w'"));

    const test::CliRun scanHelp = runCli({"scan", "--help"}, QStringLiteral("en"));
    EXPECT_EQ(runCli({"help", "scan"}, QStringLiteral("en")).out, scanHelp.out);
    for (const char *option : {"-f, --format", "-o, --output", "-j, --jobs", "-q, --quiet",
                               "--store-endpoint", "Exit codes:\n  0  ", "\n  4  with --fail-on"})
        EXPECT_TRUE(scanHelp.outText().contains(QLatin1String(option))) << option;
    const test::CliRun summarizeHelp = runCli({"help", "summarize"}, QStringLiteral("en"));
    EXPECT_EQ(summarizeHelp.exitCode, 0);
    EXPECT_TRUE(summarizeHelp.outText().contains(u"\n  1  a file was skipped"))
        << summarizeHelp.out.toStdString();
    for (const char *foreign : {"--store-endpoint", "--jobs", "--root", "\n  4  "})
        EXPECT_FALSE(summarizeHelp.outText().contains(QLatin1String(foreign))) << foreign;
}

// The exit codes of every number an option's text promises, for each command in each
// language, are among those the command lists (and so can give).
TEST(CommandConventions, OptionsPromiseOnlyTheCommandsExitCodes)
{
    test::testApplication();
    const QRegularExpression listed(u"\n  (\\d)  "_qs);
    const QRegularExpression promised(u"\\b(?:with|mit) (\\d)\\b"_qs,
                                      QRegularExpression::CaseInsensitiveOption);
    for (const char *language : {"en", "de"}) {
        const test::CliRun overview = runCli({"--help"}, QLatin1String(language));
        EXPECT_TRUE(overview.outText().contains(u"summarize [")) << overview.out.toStdString();
        EXPECT_FALSE(overview.outText().contains(u"FILE...")) << "summarize takes folders and -";
        for (const char *command : {"scan", "inspect", "summarize"}) {
            SCOPED_TRACE(std::string(language) + " " + command);
            const QString help = runCli({command, "--help"}, QLatin1String(language)).outText();
            QSet<QString> codes;
            for (const auto &match : listed.globalMatch(help))
                codes.insert(match.captured(1));
            EXPECT_TRUE(codes.contains(u"3"_qs)) << help.toStdString();
            int promises = 0;
            for (const auto &match : promised.globalMatch(help)) {
                ++promises;
                EXPECT_TRUE(codes.contains(match.captured(1)))
                    << match.captured(0).toStdString() << "\n"
                    << help.toStdString();
            }
            EXPECT_GT(promises, 0) << help.toStdString();
        }
    }
}

// The overview and each command's help read in a terminal of 80 columns, in each language:
// no line runs over, and every option's description starts in the column of the others.
TEST(CommandConventions, HelpFitsEightyColumns)
{
    test::testApplication();
    const QRegularExpression overviewOption(u"^  --\\S+ \\S+ *(\\S?)"_qs);
    for (const char *language : {"en", "de"}) {
        for (const char *command : {"", "scan", "inspect", "summarize"}) {
            SCOPED_TRACE(std::string(language) + " " + command);
            const QStringList arguments = *command ? QStringList{u"help"_qs, QLatin1String(command)}
                                                   : QStringList{u"--help"_qs};
            const test::CliRun run = runCli(arguments, QLatin1String(language));
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
            for (const QString &line : run.outText().split(u'\n')) {
                EXPECT_LE(terminalCells(line), 80) << line.toStdString();
                const auto option = overviewOption.match(line);
                if (*command || !option.hasMatch())
                    continue;
                // An option's description begins in column 32, or on the line below it.
                if (!option.captured(1).isEmpty()) {
                    EXPECT_EQ(option.capturedStart(1), 32) << line.toStdString();
                }
            }
        }
    }
}

// "-o -" is standard output, "-f" the form, as for the tools a report is piped into.
TEST(CommandConventions, DashOutputIsStandardOutput)
{
    test::testApplication();
    test::TempDir dir;
    const QString report =
        dir.write(QStringLiteral("mac.json"), "{\"items\": [], \"tool\": \"Archvane\"}");
    const test::CliRun run = test::runProgram(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"),
         QStringLiteral("cd \"$1\" && exec \"$0\" summarize -f json -o - mac.json"),
         QStringLiteral(ARCHVANE_CLI), dir.path()});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(run.out).object().value(u"machineCount").toInt(), 1)
        << run.out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("-"))));
}

TEST(CommandConventions, TheAppTellsItsVersionWithoutADisplay)
{
    const QString app = QStringLiteral(ARCHVANE_BINARY_DIR "/src/app/archvane");
    if (!QFileInfo::exists(app))
        GTEST_SKIP() << "built without the app";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const test::ProgramRun run =
        test::runProgram(app, {QStringLiteral("--version")}, 60000, environment);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.outText(), u"archvane " ARCHVANE_VERSION "\n"_qs);

    // --help lists the app's options instead of opening the window, in the settings' language.
    test::TempDir profile;
    profile.write(QStringLiteral("config/Archvane/Archvane.conf"),
                  "[General]\nappLanguage=english\nAppleLanguages=en\n");
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), profile.file(QStringLiteral("config")));
    const test::ProgramRun help =
        test::runProgram(app, {QStringLiteral("--help")}, 60000, environment);
    EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
    EXPECT_TRUE(help.outText().startsWith(u"Usage: archvane [options]\n"))
        << help.out.toStdString();
    for (const char *line : {"--root <DIR>", "--store-endpoint <URL>", "--screenshot <FILE>",
                             "Save a picture of the window.", "--version"})
        EXPECT_TRUE(help.outText().contains(QLatin1String(line))) << help.out.toStdString();
}

// The app keeps each volume's result apart: a scan of one attached volume is neither shown
// for another at the next start nor, later, as this Mac's own.
TEST(CommandConventions, TheAppShowsEachVolumeItsOwnResult)
{
    const QString app = QStringLiteral(ARCHVANE_BINARY_DIR "/src/app/archvane");
    if (!QFileInfo::exists(app))
        GTEST_SKIP() << "built without the app";
    test::TempDir dir;
    const test::VolumeBuilder volumes(dir);
    volumes.application(QStringLiteral("alpha/Applications/Alpha.app"), QStringLiteral("x86_64"));
    volumes.application(QStringLiteral("beta/Applications/Beta.app"), QStringLiteral("x86_64"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.mkdir(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.mkdir(QStringLiteral("data")));
    // The app takes its picture once it has a result, and quits.
    const auto shown = [&](const char *volume) {
        const test::ProgramRun run =
            test::runProgram(app,
                             {QStringLiteral("--root"), dir.file(QLatin1String(volume)),
                              QStringLiteral("--screenshot"),
                              dir.file(QLatin1String(volume) + QStringLiteral(".png"))},
                             120000, environment);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    };
    const auto cachesHolding = [&](const char *name) {
        int count = 0;
        for (const QFileInfo &file : QDir(dir.file(QStringLiteral("data/Archvane")))
                                         .entryInfoList({QStringLiteral("scan-cache*")})) {
            QFile cache(file.filePath());
            count += cache.open(QIODevice::ReadOnly) && cache.readAll().contains(name);
        }
        return count;
    };
    shown("alpha");
    shown("beta");
    EXPECT_EQ(cachesHolding("Alpha.app"), 1);
    EXPECT_EQ(cachesHolding("Beta.app"), 1) << "beta was scanned, not shown alpha's result";
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("data/Archvane/scan-cache-v1.json"))))
        << "this Mac's own cache holds no volume's result";
}

} // namespace
} // namespace archvane
