// archvane-cli speaks one language, chosen as gettext chooses it or by --language: every line
// of the help, the table and the messages; the fixed report forms stay the same in both.
#include "support/cli_run.h"
#include "support/qt_printers.h"
#include "support/temp_dir.h"
#include "support/test_application.h"
#include "support/volume_builder.h"

#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace archvane {
namespace {

using namespace Qt::StringLiterals;
using test::CliRun;
using test::runCli;

// This process's environment without any say about the language, plus the given variables.
QProcessEnvironment environmentWith(const QMap<QString, QString> &variables)
{
    // Removal comes before insertion, so that the given variables survive. Without it the LANG of
    // the machine running the tests would decide the cases that expect English from an empty map.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        environment.remove(QLatin1String(name));
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        environment.insert(it.key(), it.value());
    return environment;
}

CliRun runIn(const QMap<QString, QString> &variables, const QStringList &arguments)
{
    // Adds no language option of its own: unless the arguments name a language, the variables
    // alone decide.
    return test::runProgram(QStringLiteral(ARCHVANE_CLI), arguments, 60000,
                            environmentWith(variables));
}

// Tells the language by the first word of the help. The "?" for any other start equals no expected
// value, so empty or unexpected output fails the comparison.
QString languageOfHelp(const CliRun &run)
{
    if (run.outText().startsWith(u"Aufruf: "_s))
        return u"de"_s;
    if (run.outText().startsWith(u"usage: "_s))
        return u"en"_s;
    return u"?"_s;
}

TEST(CliLanguageTest, ChosenAsGettextChoosesAndByTheOption)
{
    struct Case {
        QMap<QString, QString> environment;
        QStringList options;
        const char *language;
    };
    // Each row gives the variables, the options put before --help, and the language expected.
    // Variables a row does not name are unset, so the row {LANGUAGE=de} alone runs without any
    // locale and expects English.
    const Case cases[] = {
        {{}, {}, "en"},
        {{{u"LANG"_s, u"de_DE.UTF-8"_s}}, {}, "de"},
        {{{u"LANG"_s, u"de_CH"_s}}, {}, "de"},
        {{{u"LANG"_s, u"en_US.UTF-8"_s}}, {}, "en"},
        {{{u"LANG"_s, u"fr_FR.UTF-8"_s}}, {}, "en"},
        // LC_MESSAGES before LANG, LC_ALL before both.
        {{{u"LC_MESSAGES"_s, u"de_AT.UTF-8"_s}, {u"LANG"_s, u"en_US.UTF-8"_s}}, {}, "de"},
        {{{u"LC_ALL"_s, u"en_GB.UTF-8"_s}, {u"LC_MESSAGES"_s, u"de_DE.UTF-8"_s}}, {}, "en"},
        // LANGUAGE lists languages: the first one that is German or English decides.
        {{{u"LANGUAGE"_s, u"de:en"_s}, {u"LANG"_s, u"en_US.UTF-8"_s}}, {}, "de"},
        {{{u"LANGUAGE"_s, u"fr:de"_s}, {u"LANG"_s, u"en_US.UTF-8"_s}}, {}, "de"},
        {{{u"LANGUAGE"_s, u"en"_s}, {u"LC_ALL"_s, u"de_DE.UTF-8"_s}}, {}, "en"},
        // ... but not in the C locale, which asks for no language at all.
        {{{u"LANGUAGE"_s, u"de"_s}, {u"LC_ALL"_s, u"C.UTF-8"_s}}, {}, "en"},
        {{{u"LANGUAGE"_s, u"de"_s}}, {}, "en"},
        // The option overrides the environment, before or after the command.
        {{{u"LANG"_s, u"de_DE.UTF-8"_s}}, {u"--language"_s, u"en"_s}, "en"},
        {{{u"LANG"_s, u"en_US.UTF-8"_s}}, {u"--language=de"_s}, "de"},
    };
    for (const Case &c : cases) {
        // QMap lists keys in sorted order and values in the order of their keys, so a failing row
        // reads for example "LANG LC_MESSAGES en_US.UTF-8 de_AT.UTF-8".
        SCOPED_TRACE((QStringList(c.environment.keys()) + c.environment.values() + c.options)
                         .join(u' ')
                         .toStdString());
        const CliRun run = runIn(c.environment, c.options + QStringList{u"--help"_s});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(languageOfHelp(run), QLatin1String(c.language)) << run.outText().toStdString();
    }
    // Here the option comes last, even behind --help, and still wins over LANG. The help therefore
    // cannot be written as soon as --help is met; the remaining arguments have to be looked at
    // first.
    const CliRun after =
        runIn({{u"LANG"_s, u"en_US.UTF-8"_s}}, {u"scan"_s, u"--help"_s, u"--language"_s, u"de"_s});
    EXPECT_TRUE(after.outText().startsWith(u"Aufruf: archvane-cli scan [Optionen]\n"_s))
        << after.outText().toStdString();
}

TEST(CliLanguageTest, AnUnknownLanguageIsAUsageErrorInTheEnvironmentsLanguage)
{
    // The rejected value cannot choose the language of its own error message, so LANG does: German
    // here.
    const CliRun german = runIn({{u"LANG"_s, u"de_DE.UTF-8"_s}}, {u"--language"_s, u"fr"_s});
    EXPECT_EQ(german.exitCode, 2);
    EXPECT_TRUE(german.err.contains(u"--language fr: keine bekannte Sprache (de oder en)"_s))
        << german.err.toStdString();
    // Without a value, wherever it stands, it says which values it takes.
    for (const QStringList &options :
         {QStringList{u"scan"_s, u"--language"_s}, QStringList{u"--language="_s},
          QStringList{u"--language"_s, u"en"_s, u"scan"_s, u"--language"_s}}) {
        SCOPED_TRACE(options.join(u' ').toStdString());
        // With no language variable set the message is English. The third list shows that an
        // earlier valid --language en does not make up for a later one without a value.
        const CliRun english = runIn({}, options);
        EXPECT_EQ(english.exitCode, 2);
        // Compares the whole error output, so a usage text or a second message after this line
        // would fail too.
        EXPECT_EQ(english.err.toStdString(), "archvane-cli: --language needs a value: de or en\n");
    }
}

// The description of each option in a command's help ("--root": "Scan the volume …"),
// its wrapped lines joined.
QMap<QString, QString> optionDescriptions(const QString &help)
{
    QMap<QString, QString> descriptions;
    // Two spaces, an optional short form such as "-f, ", the long name (group 1), an optional
    // <value> and the text (group 2). "  --root <DIR>  Scan the volume" gives "root" and "Scan the
    // volume". \w covers ASCII characters only here, so a value name with an umlaut would keep its
    // option from being found.
    static const QRegularExpression optionLine(u"^  (?:-\\w, )?--([a-z-]+)(?: <\\w+>)? +(.*)$"_s);
    // The option whose description may still continue; empty outside of one.
    QString current;
    for (const QString &line : help.split(u'\n')) {
        if (const auto match = optionLine.match(line); match.hasMatch()) {
            current = match.captured(1);
            descriptions[current] = match.captured(2);
        } else if (!current.isEmpty() && line.startsWith(u"      "_s)) {
            // A wrapped line is joined with one space, so different line breaks in the two
            // languages do not matter to the comparison.
            descriptions[current] += u' ' + line.trimmed();
        } else {
            // A blank line or heading ends the description; otherwise indented lines of a later
            // section would be added to the last option.
            current.clear();
        }
    }
    return descriptions;
}

// Each line of every help is in the language asked for: no option keeps the words of the
// other language, and Qt's own headings follow.
TEST(TranslationCompletenessTest, EveryLineOfTheCommandLineHelpIsTranslated)
{
    const CliRun germanUsage = runCli({u"--help"_s}, u"de"_s);
    const CliRun englishUsage = runCli({u"--help"_s}, u"en"_s);
    EXPECT_TRUE(germanUsage.outText().contains(u"\nBefehle:\n"_s));
    EXPECT_TRUE(englishUsage.outText().contains(u"\ncommands:\n"_s));
    // Includes the padding after the option, so a shifted description column fails here as well.
    EXPECT_TRUE(germanUsage.outText().contains(u"--store-endpoint URL          Wurzel des"_s));
    for (const char *command : {"scan", "inspect", "summarize"}) {
        SCOPED_TRACE(command);
        const CliRun german = runCli({QLatin1String(command), u"--help"_s}, u"de"_s);
        const CliRun english = runCli({QLatin1String(command), u"--help"_s}, u"en"_s);
        ASSERT_EQ(german.exitCode, 0) << german.err.toStdString();
        ASSERT_EQ(english.exitCode, 0) << english.err.toStdString();
        const QStringList germanLines = german.outText().split(u'\n');
        const QStringList englishLines = english.outText().split(u'\n');
        EXPECT_TRUE(germanLines.contains(u"Optionen:"_s));
        EXPECT_TRUE(englishLines.contains(u"Options:"_s));
        // The usage line and the command's description.
        EXPECT_NE(germanLines.value(0), englishLines.value(0));
        // value() gives an empty string past the end, so help that is too short in both languages
        // fails as two equal texts.
        EXPECT_NE(germanLines.value(1), englishLines.value(1));
        const QMap<QString, QString> germanOptions = optionDescriptions(german.outText());
        const QMap<QString, QString> englishOptions = optionDescriptions(english.outText());
        // Has to hold for the loop below to mean anything: an option missing from the English help
        // would yield an empty description there, which differs from the German one and would
        // pass.
        EXPECT_EQ(germanOptions.keys(), englishOptions.keys());
        // Guards against an option pattern that no longer fits the help: two empty maps would have
        // equal keys and leave the loop nothing to check.
        EXPECT_GE(germanOptions.size(), 5);
        for (auto it = germanOptions.cbegin(); it != germanOptions.cend(); ++it)
            EXPECT_NE(it.value(), englishOptions.value(it.key())) << "--" << it.key().toStdString();
    }
}

// One small volume for the reports in both languages.
class CliReportLanguageTest : public ::testing::Test {
protected:
    // One app per architecture, so the counts in the table are known: one native, one that needs
    // Rosetta. Tests may add more to the volume before they scan.
    CliReportLanguageTest() : volume(dir)
    {
        test::testApplication();
        volume.application("Applications/Native.app", "arm64");
        volume.application("Applications/Intel.app", "x86_64");
    }
    // Puts the command and root first and the given options last; the language is left to the
    // caller.
    QStringList scan(const QStringList &options) const
    {
        return QStringList{u"scan"_s, u"--root"_s, dir.path()} + options;
    }
    // Declared before volume because members are initialised in this order and volume's
    // constructor takes dir.
    test::TempDir dir;
    test::VolumeBuilder volume;
};

// The Markdown report's date is written in the chosen language, and its names are in the
// same order whatever locale the environment has.
TEST_F(CliReportLanguageTest, TheMarkdownDateFollowsTheLanguageAndItsOrderNoLocale)
{
    // Chosen so that plain code point order would be wrong: it puts "Zebra" before "agentctl" and
    // both accented names after "Zebra".
    for (const char *name : {"Zebra", "agentctl", "\u00c9mile", "\u00e4rger"})
        volume.application(u"Applications/"_s + QString::fromUtf8(name) + u".app"_s, "x86_64");
    // The language is fixed by the option, so LC_ALL is left to influence nothing but what must
    // not depend on it, such as the order of names.
    const auto report = [&](const char *language, const char *locale) {
        return runIn({{u"LC_ALL"_s, QLatin1String(locale)}, {u"TZ"_s, u"UTC"_s}},
                     QStringList{u"--language"_s, QLatin1String(language)} +
                         scan({u"--format"_s, u"md"_s}))
            .outText();
    };
    // The words "Erstellt am" are fixed in both languages; only the date changes its form. The
    // German pattern takes "5. Mai 2024 09:07", the English one "May 5, 2024 9:07 AM".
    const struct {
        const char *language;
        const char *dateLine;
    } languages[] = {
        {"de", R"(^Erstellt am \d{1,2}\. [A-Z][a-zä]{2,3}\.? \d{4} \d{2}:\d{2}$)"},
        {"en", R"(^Erstellt am [A-Z][a-z]{2} \d{1,2}, \d{4} \d{1,2}:\d{2}\s[AP]M$)"},
    };
    // MultilineOption lets ^ and $ match at each line, so the date line is found inside the whole
    // report. Without such a line captured(0) is empty and the check below fails.
    const QRegularExpression dateLine(u"^Erstellt am .*$"_s, QRegularExpression::MultilineOption);
    for (const auto &l : languages) {
        SCOPED_TRACE(l.language);
        const QString reference = report(l.language, "C.UTF-8");
        const QString date = dateLine.match(reference).captured(0);
        EXPECT_TRUE(QRegularExpression(QString::fromUtf8(l.dateLine)).match(date).hasMatch())
            << date.toStdString();
        // Keeps what follows the first "## ". The date has to stand above that point, because its
        // minute may change between two runs and would break the comparison of reports below.
        const QString names = reference.section(u"## "_s, 1);
        // The expected order is agentctl, ärger, Émile, Intel, Zebra: case does not count, and
        // accented letters sort with their base letters.
        EXPECT_LT(names.indexOf(u"agentctl"_s), names.indexOf(u"\u00e4rger"_s));
        EXPECT_LT(names.indexOf(u"\u00e4rger"_s), names.indexOf(u"\u00c9mile"_s));
        EXPECT_LT(names.indexOf(u"\u00c9mile"_s), names.indexOf(u"Intel"_s));
        EXPECT_LT(names.indexOf(u"Intel"_s), names.indexOf(u"Zebra"_s));
        // These locales sort differently by themselves: Swedish puts ä after z, and POSIX goes by
        // byte values, capitals before small letters.
        for (const char *locale : {"de_DE.UTF-8", "sv_SE.UTF-8", "POSIX"}) {
            SCOPED_TRACE(locale);
            EXPECT_EQ(report(l.language, locale).section(u"## "_s, 1).toStdString(),
                      names.toStdString());
        }
    }
}

TEST_F(CliReportLanguageTest, TheTableIsInOneLanguageAndTheFixedFormsInNone)
{
    const CliRun english = runCli(scan({}), u"en"_s);
    ASSERT_EQ(english.exitCode, 0) << english.err.toStdString();
    const QStringList lines = english.outText().split(u'\n', Qt::SkipEmptyParts);
    // Heading, two apps and the counts, with blank lines dropped. It must be an ASSERT, since the
    // lines are indexed below.
    ASSERT_EQ(lines.size(), 4) << english.outText().toStdString();
    EXPECT_TRUE(lines[0].contains(
        QRegularExpression(u"^Status +Name +Kind +Architectures +Vendor +Path$"_s)))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(u"Needs Rosetta "_s)) << lines[1].toStdString();
    // The path is shown from the scanned root, not with the temporary directory in front.
    EXPECT_TRUE(lines[1].endsWith(u"  /Applications/Intel.app"_s)) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(u"Native "_s)) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith(u"Cannot run: 0  ·  Needs Rosetta: 1"_s))
        << lines[3].toStdString();
    // The machine's line under the counts, when a machine is named.
    const CliRun named = runCli(scan({u"--machine-name"_s, u"Labor 7"_s}), u"en"_s);
    // endsWith checks that the machine's line is the last one and follows the counts directly.
    EXPECT_TRUE(named.outText().endsWith(u"Needs Rosetta: 1  ·  Unknown: 0  ·  Native: 1\n"
                                         "Machine scanned: Labor 7\n"_s))
        << named.outText().toStdString();

    // The export forms keep their fixed headings and keys in either language (their display
    // values are in the language, as the app's exports); the summary line is all fixed.
    const auto run = [&](const char *format, const char *language) {
        return runCli(scan({u"--format"_s, QLatin1String(format)}), QLatin1String(language))
            .outText();
    };
    EXPECT_EQ(run("csv", "en").section(u'\n', 0, 0), run("csv", "de").section(u'\n', 0, 0));
    // Pins the German headings; together with the comparison above this holds for the English run
    // too.
    EXPECT_TRUE(run("csv", "de").startsWith(u"Name;Art;Status;"_s));
    const auto keys = [](const QString &json) {
        QStringList found;
        // Finds a quoted word followed by a colon and one space. Keys are kept in order and with
        // repeats, so the comparison also notices a different number of items or fields.
        static const QRegularExpression key(u"\"(\\w+)\": "_s);
        for (const auto &match : key.globalMatch(json))
            found.append(match.captured(1));
        return found;
    };
    EXPECT_EQ(keys(run("json", "en")), keys(run("json", "de")));
    const auto headings = [](const QString &markdown) {
        QStringList found;
        for (const QString &line : markdown.split(u'\n')) {
            if (line.startsWith(u'#'))
                found.append(line);
        }
        return found;
    };
    EXPECT_EQ(headings(run("md", "en")), headings(run("md", "de")));
    // Two reports without headings would also compare equal, so one of them must have some.
    EXPECT_FALSE(headings(run("md", "de")).isEmpty());
    // Compared whole, numbers included, which works because both runs scan the same unchanged
    // volume.
    EXPECT_EQ(run("summary", "en"), run("summary", "de"));
}

TEST_F(CliReportLanguageTest, InspectNamesItsFactsAndTheUpdateSourceInTheLanguage)
{
    const QString tool = volume.machO("usr/local/bin/tool", "x86_64");
    const CliRun english = runCli({u"inspect"_s, tool}, u"en"_s);
    // Compares the whole output, so an added, missing or reordered fact fails. The path appears as
    // it was given, since inspect is called without a root.
    EXPECT_EQ(english.outText(), u"Needs Rosetta  x86_64  "_s + tool +
                                     u"\n    Update source: Not signed\n    Urgency: Needs "
                                     "Rosetta 2\n    Assessment: Needs Rosetta 2\n"_s);
    const CliRun german = runCli({u"inspect"_s, tool}, u"de"_s);
    EXPECT_TRUE(german.outText().contains(u"\n    Update-Quelle: Nicht signiert\n"_s))
        << german.outText().toStdString();
    // Messages too.
    const CliRun missing = runCli({u"inspect"_s, dir.file(u"gone"_s)}, u"en"_s);
    // "gone" is never created in the directory. The message must name the command and the path and
    // be the only thing on the error output.
    EXPECT_EQ(missing.err,
              u"archvane-cli inspect: "_s + dir.file(u"gone"_s) + u": no such file or folder\n"_s);
}

} // namespace
} // namespace archvane
