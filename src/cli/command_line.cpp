/*
 * Settles the language of the output and gives the commands one shared way to parse options, print
 * help and report usage errors. The language comes from a separate pass over the raw arguments
 * that starts from the environment's answer, so a bad value can already be reported in a chosen
 * language. A command hands its filled parser to parseCommandLine, which returns either an exit
 * code, with help written to stdout or error lines to stderr, or nothing, and then the command
 * goes on. For a single unknown option, parseErrorLines collects the known names from the help
 * text and lets closestName pick a suggestion.
 */
#include "cli/command_line.h"

#include "cli/commands.h"
#include "platform/control_characters.h"
#include "platform/strings.h"
#include "platform/terminal.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace archvane::cli {
namespace {

const QString kLanguageOption = QStringLiteral("--language");

// Exact names only, unlike the prefix tests on the environment: "--language de_AT" is refused,
// while LANG=de_AT counts as German.
std::optional<QString> knownLanguage(const QString &name)
{
    if (name == QLatin1String("de") || name == QLatin1String("en"))
        return name;
    return std::nullopt;
}

bool isGerman(const QString &name) { return name.startsWith(QLatin1String("de")); }

} // namespace

QString languageOfEnvironment(const QProcessEnvironment &environment)
{
    QString locale;
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = environment.value(QLatin1String(variable));
        if (!locale.isEmpty())
            break;
    }
    // The C locale, with any codeset ("C.UTF-8"), asks for no language.
    const bool plainLocale = locale.isEmpty() || locale == QLatin1String("POSIX") ||
                             locale.section(QLatin1Char('.'), 0, 0) == QLatin1String("C");
    const QString languages = environment.value(QStringLiteral("LANGUAGE"));
    // LANGUAGE=fr:de_AT gives "de", because "fr" is passed over. LANGUAGE=fr gives "en" even under
    // LANG=de_DE, because a list that is heeded is not followed by a look at the locale.
    if (!plainLocale && !languages.isEmpty()) {
        // The first language of the list that has a catalogue decides.
        for (const QString &language : languages.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
            if (isGerman(language))
                return QStringLiteral("de");
            if (language.startsWith(QLatin1String("en")))
                return QStringLiteral("en");
        }
        return QStringLiteral("en");
    }
    // Also reached with a plain locale: LANG=C.UTF-8 and LANGUAGE=de end here and give "en".
    return isGerman(locale) ? QStringLiteral("de") : QStringLiteral("en");
}

LanguageChoice chooseLanguage(const QStringList &arguments, const QProcessEnvironment &environment)
{
    LanguageChoice choice{languageOfEnvironment(environment), std::nullopt};
    // Starts at 1 because the first entry is the program's name. A later valid option overrides an
    // earlier one.
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QString &argument = arguments[index];
        if (argument == QLatin1String("--"))
            break;
        std::optional<QString> value;
        // As the last argument the option has no value; the empty string then leads to the error
        // below instead of a read past the end.
        if (argument == kLanguageOption)
            value = index + 1 < arguments.size() ? arguments[index + 1] : QString();
        else if (argument.startsWith(kLanguageOption + QLatin1Char('=')))
            value = argument.mid(kLanguageOption.size() + 1);
        if (!value)
            continue;
        // Built anew for each option, so the message is in the language chosen so far: after
        // "--language en", a later "--language fr" is refused in English.
        const StringTable words(choice.language);
        if (value->isEmpty())
            choice.error = words.text(QT_TR_NOOP("--language braucht einen Wert: de oder en"));
        else if (const auto language = knownLanguage(*value))
            choice.language = *language;
        else
            choice.error =
                words.text(QT_TR_NOOP("--language %1: keine bekannte Sprache (de oder en)"))
                    .arg(*value);
        if (choice.error) // the first fault is the one told
            return choice;
    }
    return choice;
}

QCommandLineOption helpOption()
{
    return QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                              localized("Diese Hilfe zeigen."));
}

QCommandLineOption languageOption()
{
    return QCommandLineOption(
        QStringLiteral("language"),
        localized("Die Sprache der Ausgabe, de oder en (sonst nach LANGUAGE, LC_ALL, "
                  "LC_MESSAGES und LANG)."),
        QStringLiteral("LANG"));
}

// An unambiguous beginning wins before edits are counted, however much is missing: among scan,
// summarize and inspect, "su" gives "summarize" though seven letters are absent.
std::optional<QString> closestName(const QString &given, const QStringList &known)
{
    if (given.size() >= 2) {
        QStringList begun;
        for (const QString &name : known) {
            if (name.startsWith(given))
                begun.append(name);
        }
        if (begun.size() == 1)
            return begun.first();
    }
    // Edits between the two: insertions, deletions, substitutions and swaps of neighbours.
    const auto distance = [](const QString &a, const QString &b) {
        // d[i][j] is the number of edits from the first i characters of a to the first j of b. Row
        // 0 and column 0 are the pure insertions and deletions that the other cells build on.
        std::vector<std::vector<qsizetype>> d(static_cast<size_t>(a.size() + 1),
                                              std::vector<qsizetype>(size_t(b.size() + 1)));
        for (qsizetype i = 0; i <= a.size(); ++i)
            d[size_t(i)][0] = i;
        for (qsizetype j = 0; j <= b.size(); ++j)
            d[0][size_t(j)] = j;
        for (qsizetype i = 1; i <= a.size(); ++i) {
            for (qsizetype j = 1; j <= b.size(); ++j) {
                const qsizetype cost = a[i - 1] == b[j - 1] ? 0 : 1;
                auto &cell = d[size_t(i)][size_t(j)];
                cell = std::min({d[size_t(i - 1)][size_t(j)] + 1, d[size_t(i)][size_t(j - 1)] + 1,
                                 d[size_t(i - 1)][size_t(j - 1)] + cost});
                // A swap costs one edit on top of the cell before both letters. "scna" against
                // "scan" is therefore 1, where two substitutions would make it 2. The index tests
                // keep i - 2 and j - 2 from going below zero.
                if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                    cell = std::min(cell, d[size_t(i - 2)][size_t(j - 2)] + 1);
            }
        }
        return d[size_t(a.size())][size_t(b.size())];
    };
    std::optional<QString> nearest;
    // One more than the edits allowed, as the comparison below is strict: 4 letters allow 1 edit,
    // 6 allow 2, 9 allow 3. On a tie the name that comes first in the list stays.
    qsizetype best = std::max<qsizetype>(1, given.size() / 3) + 1;
    for (const QString &name : known) {
        const qsizetype edits = distance(given, name);
        if (edits < best) {
            best = edits;
            nearest = name;
        }
    }
    return nearest;
}

void printCommandHelp(const QCommandLineParser &parser, const char *command,
                      const QString &synopsis, const QList<ExitCodeHelp> &exitCodes)
{
    // The parser names the program's file; the command line is "archvane-cli <command>".
    QString text = parser.helpText();
    QString usage = localized("Aufruf: %1 [Optionen]", QLatin1String(command));
    if (!synopsis.isEmpty())
        usage += QLatin1Char(' ') + synopsis;
    // Replaces just the first line, so the parser's text from the first line feed on is kept.
    text.replace(0, text.indexOf(QLatin1Char('\n')), usage);
    // The parser breaks the options' lines for a terminal of 80 columns, but not the
    // description's; the exit codes are broken likewise.
    const QString description = parser.applicationDescription();
    if (!description.isEmpty())
        text.replace(text.indexOf(description), description.size(),
                     wordLines(description, 80).join(QLatin1Char('\n')));
    if (!exitCodes.isEmpty()) {
        text += QLatin1Char('\n') + localized("Exit-Codes:") + QLatin1Char('\n');
        // Two spaces, a one-digit code and two more spaces take 5 columns, which leaves 75 of the
        // 80 for the meaning; continuation lines are indented by the same 5. The meaning is filled
        // in last, so a "%1" within it stays as it is.
        for (const ExitCodeHelp &exit : exitCodes)
            text += QStringLiteral("  %1  %2\n")
                        .arg(exit.code)
                        .arg(wordLines(exit.meaning, 75).join(u"\n     "));
    }
    std::fputs(text.toUtf8().constData(), stdout);
}

QStringList parseErrorLines(const QCommandLineParser &parser)
{
    QStringList lines{parser.errorText()};
    const QStringList unknown = parser.unknownOptionNames();
    // With several unknown names, or none (a missing value, for instance), the parser's message
    // stands without a suggestion.
    if (unknown.size() != 1)
        return lines;
    // The parser keeps its options to itself; its help names every long one.
    QStringList known;
    // Matches "--name" at the start of a line or after a space or comma, as in "-h, --help". The
    // multiline option lets ^ match at each line of the help, not just at its beginning.
    static const QRegularExpression longOption(QStringLiteral("(?:^|[ ,])--([a-z][a-z0-9-]*)"),
                                               QRegularExpression::MultilineOption);
    for (const auto &match : longOption.globalMatch(parser.helpText()))
        known.append(match.captured(1));
    if (const auto meant = closestName(unknown.first(), known))
        lines.append(localized("Meinten Sie „--%1“?", *meant));
    return lines;
}

void printErrorLines(const char *command, const QStringList &lines)
{
    // Each line escaped on its own: a line feed the user typed cannot start a line.
    std::fprintf(stderr, "%s: %s\n", command, qPrintable(controlsEscaped(lines.value(0))));
    for (qsizetype i = 1; i < lines.size(); ++i)
        std::fprintf(stderr, "%s\n", qPrintable(controlsEscaped(lines[i])));
}

int usageError(const char *command, const QStringList &lines)
{
    printErrorLines(command, lines);
    std::fprintf(stderr, "%s\n",
                 qPrintable(localized("„%1 --help“ zeigt die Optionen.", QLatin1String(command))));
    return kExitUsage;
}

// The message becomes a single entry, to be escaped as a whole; a caller that wants separate lines
// passes a list.
int usageError(const char *command, const QString &message)
{
    return usageError(command, QStringList{message});
}

std::optional<int> parseCommandLine(QCommandLineParser &parser, const char *command,
                                    const QStringList &arguments, const QCommandLineOption &help,
                                    const QString &synopsis, const QList<ExitCodeHelp> &exitCodes)
{
    // Has to be set before parse(). In Qt's default mode "-name" would be read as the bundled
    // short options n, a, m and e.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // parse() takes the first entry for the program's name and skips it, so the command is put in
    // front; otherwise the first real argument would be lost. Unlike process(), it reports a
    // failure to the caller and does not end the program.
    if (!parser.parse(QStringList{QString::fromLatin1(command)} + arguments))
        return usageError(command, parseErrorLines(parser));
    // Looked at only after a successful parse, so "--help" next to an unknown option is still a
    // usage error. The caller must have added this option to the parser.
    if (parser.isSet(help)) {
        printCommandHelp(parser, command, synopsis, exitCodes);
        return kExitOk;
    }
    return std::nullopt;
}

} // namespace archvane::cli
