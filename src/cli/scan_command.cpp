#include "cli/commands.h"
#include "cli/report_options.h"
#include "cli/update_checks.h"
#include "platform/strings.h"
#include "scan/location_options.h"
#include "scan/scan_engine.h"
#include "settings/endpoints.h"

#include <QCommandLineParser>

#include <cstdio>
#include <unistd.h>

namespace archvane::cli {
namespace {

constexpr const char *kCommand = "archvane-cli scan";

// A one-line bar with the phase on a terminal; silent when stderr is a file or a pipe.
class TerminalProgress {
public:
    TerminalProgress() : m_enabled(::isatty(STDERR_FILENO) == 1) {}

    void show(const ScanProgress &progress)
    {
        if (!m_enabled)
            return;
        constexpr int width = 30;
        const int filled = progress.total > 0 ? width * progress.completed / progress.total : width;
        const QString line =
            QStringLiteral("\r[%1%2] %3/%4  %5\x1b[K")
                .arg(QString(filled, QLatin1Char('#')), QString(width - filled, QLatin1Char('-')))
                .arg(progress.completed)
                .arg(progress.total)
                .arg(progress.phase);
        std::fputs(line.toUtf8().constData(), stderr);
        std::fflush(stderr);
    }

    void clear()
    {
        if (m_enabled)
            std::fputs("\r\x1b[K", stderr);
    }

private:
    bool m_enabled;
};

int usageError(const QString &message)
{
    std::fprintf(stderr, "%s: %s\n", kCommand, qPrintable(message));
    std::fprintf(stderr, "run \"%s --help\" for the options\n", kCommand);
    return kExitUsage;
}

} // namespace

int runScan(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Scans the locations of a Mac (or of a mounted Mac volume) and lists "
                       "what needs Rosetta."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    const QCommandLineOption systemApps(QStringLiteral("system-apps"),
                                        QStringLiteral("Include the system's applications."));
    const QCommandLineOption noApplications(QStringLiteral("no-applications"),
                                            QStringLiteral("Leave out applications."));
    const QCommandLineOption noTools(QStringLiteral("no-tools"),
                                     QStringLiteral("Leave out command-line tools."));
    const QCommandLineOption noServices(QStringLiteral("no-services"),
                                        QStringLiteral("Leave out launch agents and daemons."));
    const QCommandLineOption noPlugins(QStringLiteral("no-plugins"),
                                       QStringLiteral("Leave out audio plug-ins."));
    const QCommandLineOption noExtensions(
        QStringLiteral("no-extensions"),
        QStringLiteral("Leave out preference panes, plug-ins and system extensions."));
    const QCommandLineOption checkUpdates(
        QStringLiteral("check-updates"),
        QStringLiteral("Then ask the store and the appcasts of Sparkle apps for newer versions."));
    LocationOptions locationOptions;
    locationOptions.addTo(parser);
    const QCommandLineOption jobs(
        QStringLiteral("jobs"),
        QStringLiteral("Inspect bundles on N threads (default: one per core, at most %1); the "
                       "report is the same.")
            .arg(kMaxDefaultBundleWorkers),
        QStringLiteral("N"));
    parser.addOptions({help, systemApps, noApplications, noTools, noServices, noPlugins,
                       noExtensions, checkUpdates, jobs});
    ReportOptions reportOptions(tableReportFormats() +
                                QList{ReportFormat::summary, ReportFormat::sqlite});
    reportOptions.addTo(parser);
    const EndpointOptions endpointOptions;
    endpointOptions.addTo(parser);

    if (!parser.parse(QStringList{QString::fromLatin1(kCommand)} + arguments))
        return usageError(parser.errorText());
    if (parser.isSet(help)) {
        // The parser names the program's file; the command line is "archvane-cli scan".
        QString text = parser.helpText();
        text.replace(0, text.indexOf(QLatin1Char('\n')),
                     QStringLiteral("Usage: %1 [options]").arg(QLatin1String(kCommand)));
        std::fputs(text.toUtf8().constData(), stdout);
        return kExitOk;
    }
    if (!parser.positionalArguments().isEmpty())
        return usageError(
            QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()));
    if (const auto error = reportOptions.read(parser))
        return usageError(*error);
    if (const auto error = locationOptions.read(parser))
        return usageError(*error);
    if (const auto error = endpointOptions.read(parser))
        return usageError(*error);

    int workers = defaultBundleWorkers();
    if (parser.isSet(jobs)) {
        bool number = false;
        workers = parser.value(jobs).toInt(&number);
        if (!number || workers < 1 || workers > 64)
            return usageError(
                QStringLiteral("--jobs %1: a number from 1 to 64").arg(parser.value(jobs)));
    }

    ScanOptions options;
    options.includeSystemApps = parser.isSet(systemApps);
    options.includeApplications = !parser.isSet(noApplications);
    options.includeCommandLineTools = !parser.isSet(noTools);
    options.includeLaunchServices = !parser.isSet(noServices);
    options.includeAudioPlugins = !parser.isSet(noPlugins);
    options.includeExtensions = !parser.isSet(noExtensions);

    TerminalProgress progress;
    ScanResult result = ScanEngine::scan(
        options, locationOptions.locations(), std::stop_token(),
        [&](const ScanProgress &state) { progress.show(state); }, {}, workers);
    progress.clear();
    for (const QString &folder : result.unreadableFolders)
        std::fprintf(stderr, "%s: %s: could not be read, what it holds is not in the report\n",
                     kCommand, qPrintable(folder));
    QList<ScanItem> &items = result.items;
    if (parser.isSet(checkUpdates)) {
        runUpdateChecks(items, [&](int completed, int total) {
            progress.show({localized("Updates prüfen"), completed, total});
        });
        progress.clear();
    }

    const int delivered = reportOptions.deliver(kCommand, items);
    // A report that leaves out what could not be read is no all-clear.
    if (delivered != kExitFailure && reportOptions.failsOnNeedsAttention() &&
        !result.unreadableFolders.isEmpty())
        return kExitIncomplete;
    return delivered;
}

} // namespace archvane::cli
