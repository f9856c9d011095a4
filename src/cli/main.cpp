/*
 * Settles the output language, reads the options that stand before the command, and hands the
 * arguments after the command's name to the function a table pairs with it. The language comes
 * first because option descriptions and messages are translated at the moment they are built. A
 * wrong call ends with the usage exit code and its message on stderr; when a command does run, its
 * return value becomes the exit code of the process.
 */
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/scan_report.h"
#include "platform/control_characters.h"
#include "platform/strings.h"
#include "platform/terminal.h"
#include "settings/endpoints.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLocale>
#include <QProcessEnvironment>

#include <cstdio>
#include <optional>
#include <utility>

namespace {

// The usage is laid out for a terminal of 80 columns, the options' descriptions from
// column 32 on.
constexpr int kUsageWidth = 80;
constexpr int kUsageColumn = 32;

// The forms of every command as the usage shows them ("text|csv|json|md").
QString formatList()
{
    QStringList names;
    // Built from the list of table formats, so a format added there shows up in the usage without
    // a change to the text below.
    for (const archvane::cli::ReportFormat format : archvane::cli::tableReportFormats())
        names.append(archvane::cli::reportFormatName(format));
    return names.join(QLatin1Char('|'));
}

// The caller picks the stream: stdout when the help was asked for, stderr when the usage follows a
// wrong call, so that piped output holds no usage text.
void printUsage(FILE *stream)
{
    // The text has a single placeholder, %1, which the format list fills. fputs writes the result
    // as it is, so a percent sign in it would not be taken for a conversion.
    std::fputs(
        qPrintable(
            archvane::localized(
                "Aufruf: archvane-cli <Befehl> [Optionen]\n"
                "\n"
                "Befehle:\n"
                "  inspect [Optionen] PATH...\n"
                "                    Dateien und Bundle-Ordner untersuchen: je eine Zeile,\n"
                "                    darunter Hersteller, Team, Update-Quelle, reine\n"
                "                    Intel-Hilfsprogramme und die Einschätzung\n"
                "  scan [Optionen]   den Mac (oder mit --root ein Volume) durchsuchen und jedes\n"
                "                    Objekt auflisten\n"
                "  summarize [Optionen] PATH...\n"
                "                    die JSON-Berichte oder Inventare vieler Macs zusammenfassen\n"
                "\n"
                "Berichtsoptionen jedes Befehls:\n"
                "  --format %1\n"
                "                                die Tabelle oder die Exportformate der App; scan\n"
                "                                schreibt auch summary (eine Zeile mit Zahlen)\n"
                "                                und sqlite (ein Inventar, braucht --output)\n"
                "  --output FILE                 den Bericht in FILE schreiben (eine Datei, auch\n"
                "                                hinter einem Link, wird atomar ersetzt; in ein\n"
                "                                FIFO, ein Gerät oder /dev/stdout wird\n"
                "                                hineingeschrieben)\n"
                "  --fail-on needs-attention     mit 3 enden, wenn ein Objekt Rosetta braucht\n"
                "                                und keine native Version installiert ist oder\n"
                "                                reine Intel-Teile enthält; scan mit 4, wenn er\n"
                "                                einen Ordner nicht lesen konnte (unvollständig)\n"
                "  --language de|en              die Sprache der Ausgabe (sonst nach LANGUAGE,\n"
                "                                LC_ALL, LC_MESSAGES und LANG)\n"
                "\n"
                "scan --check-updates fragt danach den Store und die Appcasts nach neueren\n"
                "Versionen; Endpunkt-Optionen jedes Befehls:\n")
                .arg(formatList())),
        stream);
    // The endpoint options describe themselves, laid out with the same column and width as the
    // fixed text above, which ends in the heading for them.
    std::fputs(archvane::EndpointOptions().usage(kUsageColumn, kUsageWidth).toUtf8().constData(),
               stream);
    const QString commandHelp = archvane::localized(
        "„archvane-cli help BEFEHL“ zeigt die Optionen und Exit-Codes eines Befehls, "
        "„archvane-cli --version“ die Version.");
    std::fprintf(stream, "\n%s\n",
                 qPrintable(archvane::wordLines(commandHelp, kUsageWidth).join(u'\n')));
}

using Command = int (*)(const QStringList &);
// Both the lookup and the suggestion for a mistyped name read this table, so an entry here is
// enough to make a command run. The usage text lists the commands on its own and has to be
// extended as well.
const std::pair<const char *, Command> kCommands[] = {
    {"inspect", &archvane::cli::runInspect},
    {"scan", &archvane::cli::runScan},
    {"summarize", &archvane::cli::runSummarize},
};

Command commandNamed(const QString &name)
{
    for (const auto &[command, run] : kCommands) {
        // The comparison is exact and case-sensitive: "scan" finds its function, "Scan" gives
        // nullptr and ends up in unknownCommand.
        if (name == QLatin1String(command))
            return run;
    }
    return nullptr;
}

int unknownCommand(const QString &name)
{
    QStringList names;
    for (const auto &[command, run] : kCommands)
        names.append(QLatin1String(command));
    // The name is what the user typed, so its control characters are escaped before it reaches the
    // terminal.
    std::fprintf(stderr, "archvane-cli: %s\n",
                 qPrintable(archvane::localized("unbekannter Befehl „%1“",
                                                archvane::controlsEscaped(name))));
    // When no command name is close enough there is no suggestion, and the usage follows the error
    // directly.
    if (const auto meant = archvane::cli::closestName(name, names))
        std::fprintf(stderr, "%s\n", qPrintable(archvane::localized("Meinten Sie „%1“?", *meant)));
    printUsage(stderr);
    return archvane::cli::kExitUsage;
}

} // namespace

int main(int argc, char *argv[])
{
    // The application object has to exist before QCoreApplication::arguments() is called below.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Archvane"));
    // Every word of the program, and Qt's own (the parser's messages), in one language.
    const archvane::cli::LanguageChoice language = archvane::cli::chooseLanguage(
        QCoreApplication::arguments(), QProcessEnvironment::systemEnvironment());
    // Has to run before the parser's options are created: their descriptions are localized
    // strings, fixed when the option is constructed.
    archvane::setStartupLanguage(language.language);
    archvane::installQtTranslations(language.language);
    // Dates and the order of names follow the language too, not the environment's locale
    // (LANG=C would sort "Zebra" before "agentctl" and write dates in no language).
    QLocale::setDefault(QLocale(language.language));
    // A language choice that failed ends the run here, before other options are looked at.
    if (language.error) {
        std::fprintf(stderr, "archvane-cli: %s\n",
                     qPrintable(archvane::controlsEscaped(*language.error)));
        return archvane::cli::kExitUsage;
    }
    // The endpoint options may also stand before the command; from the command on, every
    // argument is the command's own.
    QCommandLineParser parser;
    // With "--language de scan --format csv" this parser reads only --language; "scan --format
    // csv" is left as positional arguments. In the default mode it would go on to --format, which
    // it does not know, and fail.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    // "-help" is taken as "--help", not as the four short options h, e, l and p.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = archvane::cli::helpOption();
    const QCommandLineOption version(QStringLiteral("version"),
                                     archvane::localized("Die Version zeigen."));
    // The language option is registered so that the parser accepts it; its value was already used
    // by chooseLanguage above.
    parser.addOptions({help, version, archvane::cli::languageOption()});
    const archvane::EndpointOptions endpointOptions;
    endpointOptions.addTo(parser);
    QStringList error;
    // parse() reports failure to the caller, where process() would print and exit by itself. The
    // endpoint options are read only after a successful parse, so the error comes from one of the
    // two steps, never from both.
    if (!parser.parse(QCoreApplication::arguments()))
        error = archvane::cli::parseErrorLines(parser);
    else if (const std::optional<QString> message = endpointOptions.read(parser))
        error = QStringList{*message};
    if (!error.isEmpty()) {
        archvane::cli::printErrorLines("archvane-cli", error);
        printUsage(stderr);
        return archvane::cli::kExitUsage;
    }
    // Checked before the missing command and before --help, so --version works alone and wins when
    // both are given.
    if (parser.isSet(version)) {
        std::printf("archvane-cli %s\n", ARCHVANE_VERSION);
        return archvane::cli::kExitOk;
    }
    QStringList arguments = parser.positionalArguments();
    // One usage for two cases: asked for with --help, it goes to stdout and counts as success;
    // with no command given, it goes to stderr with the usage exit code.
    if (arguments.isEmpty() || parser.isSet(help)) {
        printUsage(parser.isSet(help) ? stdout : stderr);
        return parser.isSet(help) ? archvane::cli::kExitOk : archvane::cli::kExitUsage;
    }
    QString command = arguments.takeFirst();
    // "help scan" is "scan --help"; "help" alone the usage.
    if (command == QLatin1String("help")) {
        if (arguments.isEmpty()) {
            printUsage(stdout);
            return archvane::cli::kExitOk;
        }
        // Whatever follows the command's name is dropped: "help scan --format csv" becomes "scan
        // --help". A name that is not in the table, as in "help help", still reaches
        // unknownCommand.
        command = arguments.takeFirst();
        arguments = {QStringLiteral("--help")};
    }
    if (const Command run = commandNamed(command))
        return run(arguments);
    return unknownCommand(command);
}
