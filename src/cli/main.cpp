#include "cli/commands.h"
#include "settings/endpoints.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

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
        "                                carries Intel-only parts\n"
        "\n"
        "scan --check-updates then asks the store and the appcasts for newer versions;\n"
        "endpoint options of every command:\n",
        stream);
    std::fputs(archvane::endpointOptionsUsage().toUtf8().constData(), stream);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Archvane"));
    const archvane::Result<QStringList> parsed =
        archvane::takeEndpointOptions(QCoreApplication::arguments().mid(1));
    if (!parsed) {
        std::fprintf(stderr, "archvane-cli: %s\n", qPrintable(parsed.error().message));
        return archvane::cli::kExitUsage;
    }
    QStringList arguments = *parsed;
    if (arguments.isEmpty() || arguments.first() == QLatin1String("--help") ||
        arguments.first() == QLatin1String("-h")) {
        printUsage(arguments.isEmpty() ? stderr : stdout);
        return arguments.isEmpty() ? archvane::cli::kExitUsage : archvane::cli::kExitOk;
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
