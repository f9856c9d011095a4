#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/fleet_rollup.h"
#include "cli/report_inputs.h"
#include "cli/report_options.h"
#include "cli/rollup_report.h"
#include "persistence/machine_report.h"
#include "platform/control_characters.h"
#include "platform/strings.h"
#include "settings/endpoints.h"

#include <QCommandLineParser>
#include <QtConcurrent>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

namespace archvane::cli {
namespace {

constexpr const char *kCommand = "archvane-cli summarize";
constexpr int kReaders = 4;

// One file, read and judged on a worker thread; only the summary travels on.
struct LoadedFile {
    qsizetype index = 0;
    std::optional<MachineSummary> summary;
    QString failure;
};

struct Gathered {
    FleetRollup rollup;
    std::vector<std::pair<qsizetype, QString>> failures; // file index, reason
};

} // namespace

int runSummarize(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        localized("Fasst die JSON-Berichte oder Inventare vieler Macs zusammen: welche Software "
                  "auf wie vielen Rechnern Handlungsbedarf hat."));
    const QCommandLineOption help = helpOption();
    parser.addOptions({help, languageOption()});
    ReportOptions reportOptions;
    reportOptions.addTo(parser);
    const EndpointOptions endpointOptions;
    endpointOptions.addTo(parser);
    parser.addPositionalArgument(
        QStringLiteral("PATH"),
        localized("Ein JSON-Bericht oder ein Inventar je Mac, ein Ordner, unter dem sie liegen, "
                  "oder - für eine Liste solcher Pfade auf der Standardeingabe, einer je Zeile."),
        QStringLiteral("PATH..."));

    if (const auto exitCode =
            parseCommandLine(parser, kCommand, arguments, help, QStringLiteral("PATH...")))
        return *exitCode;
    if (const auto error = reportOptions.read(parser))
        return usageError(kCommand, *error);
    if (const auto error = endpointOptions.read(parser))
        return usageError(kCommand, *error);
    if (parser.positionalArguments().isEmpty())
        return usageError(kCommand, localized("Keine Datei angegeben"));
    const ReportInputs inputs = reportInputs(parser.positionalArguments(), stdin);
    const QStringList &files = inputs.files;

    // Files are read in parallel on a few threads; each is reduced to its summary at once,
    // so memory grows with the software that needs attention, not with the number or size
    // of the files: at most kReaders documents are held at a time.
    QThreadPool readers;
    readers.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, kReaders));
    std::vector<qsizetype> indices(static_cast<size_t>(files.size()));
    std::iota(indices.begin(), indices.end(), 0);
    Gathered gathered = QtConcurrent::blockingMappedReduced<Gathered>(
        &readers, indices,
        [&files](qsizetype index) {
            LoadedFile loaded{index, std::nullopt, {}};
            const auto report = loadMachineReport(files[index]);
            if (report)
                loaded.summary = summarizeMachine(report->machine, report->items);
            else
                loaded.failure = report.error().message;
            return loaded;
        },
        [](Gathered &into, const LoadedFile &loaded) {
            if (loaded.summary)
                into.rollup.add(*loaded.summary);
            else
                into.failures.emplace_back(loaded.index, loaded.failure);
        },
        QtConcurrent::UnorderedReduce);

    // Names and reasons may come from the files: escaped, they cannot steer the terminal.
    const auto skipped = [](const QString &path, const QString &reason) {
        std::fprintf(stderr, "%s: %s: %s (%s)\n", kCommand, qPrintable(controlsEscaped(path)),
                     qPrintable(localized("übersprungen")), qPrintable(controlsEscaped(reason)));
    };
    for (const auto &[path, reason] : inputs.unreadable)
        skipped(path, reason);
    std::sort(gathered.failures.begin(), gathered.failures.end());
    for (const auto &[index, reason] : gathered.failures)
        skipped(files[index], reason);
    const QList<SoftwareRollup> rows = gathered.rollup.rows();
    const int written = reportOptions.write(
        kCommand, renderRollup(rows, gathered.rollup.machineCount(), reportOptions.format()),
        !rows.isEmpty());
    if (written == kExitFailure || (gathered.failures.empty() && inputs.unreadable.empty()))
        return written;
    return kExitFailure;
}

} // namespace archvane::cli
