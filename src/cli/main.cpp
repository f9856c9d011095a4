#include "cli/commands.h"
#include "settings/endpoints.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <optional>

namespace {

void printUsage(FILE *stream)
{
    std::fputs(
        "usage: archvane-cli <command> [options]\n"
        "\n"
        "commands:\n"
        "  inspect [options] PATH...\n"
        "                    analyse files and bundle folders: one line for each, then its\n"
        "                    vendor, team, update source, Intel-only helpers and the advice\n"
        "  scan [options]    scan the Mac (or a volume with --root) and list every object\n"
        "  summarize [options] FILE...\n"
        "                    roll up the JSON reports or inventories of many Macs\n"
        "\n"
        "report options of every command:\n"
        "  --format text|csv|json|md     the table, or the app's export formats; scan also\n"
        "                                writes summary (one line of counts) and sqlite\n"
        "                                (an inventory database, needs --output)\n"
        "  --output FILE                 write the report to FILE (atomically)\n"
        "  --fail-on needs-attention     exit with 3 when an item needs Rosetta or\n"
        "                                carries Intel-only parts, with 4 when a scan\n"
        "                                could not read a folder (incomplete)\n"
        "\n"
        "scan --check-updates then asks the store and the appcasts for newer versions;\n"
        "endpoint options of every command:\n",
        stream);
    std::fputs(archvane::EndpointOptions().usage().toUtf8().constData(), stream);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Archvane"));
    // The endpoint options may also stand before the command; from the command on, every
    // argument is the command's own.
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    parser.addOption(help);
    const archvane::EndpointOptions endpointOptions;
    endpointOptions.addTo(parser);
    std::optional<QString> error;
    if (!parser.parse(QCoreApplication::arguments()))
        error = parser.errorText();
    if (!error)
        error = endpointOptions.read(parser);
    if (error) {
        std::fprintf(stderr, "archvane-cli: %s\n", qPrintable(*error));
        printUsage(stderr);
        return archvane::cli::kExitUsage;
    }
    QStringList arguments = parser.positionalArguments();
    if (arguments.isEmpty() || parser.isSet(help)) {
        printUsage(parser.isSet(help) ? stdout : stderr);
        return parser.isSet(help) ? archvane::cli::kExitOk : archvane::cli::kExitUsage;
    }
    const QString command = arguments.takeFirst();
    if (command == QLatin1String("inspect"))
        return archvane::cli::runInspect(arguments);
    if (command == QLatin1String("scan"))
        return archvane::cli::runScan(arguments);
    if (command == QLatin1String("summarize"))
        return archvane::cli::runSummarize(arguments);
    std::fprintf(stderr, "archvane-cli: unknown command \"%s\"\n", qPrintable(command));
    printUsage(stderr);
    return archvane::cli::kExitUsage;
}
