/*
 * Reduces the reports or inventories named on the command line to one table of software across the
 * fleet. The options are checked first; worker threads then load the files and summarize each one,
 * and a reduce step adds the summaries to a single rollup. The calling thread waits for that,
 * prints the skipped files to stderr and writes the rows. A file that cannot be loaded does not
 * stop the others, but it decides the exit code.
 */
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/fleet_rollup.h"
#include "cli/report_options.h"
#include "cli/rollup_report.h"
#include "persistence/machine_report.h"
#include "platform/strings.h"
#include "settings/endpoints.h"

#include <QCommandLineParser>
#include <QtConcurrent>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

namespace archvane::cli {
namespace {

constexpr const char *kCommand = "archvane-cli summarize";

// One file, read and judged on a worker thread; only the summary travels on.
struct LoadedFile {
    // Position in the argument list. Results arrive in any order, so a failure needs it to find
    // its path again and to be sorted.
    qsizetype index = 0;
    // Empty exactly when the file could not be loaded; failure then holds the reason.
    std::optional<MachineSummary> summary;
    QString failure;
};

// What the reduce step fills. QtConcurrent runs that step on one thread at a time, so the members
// need no lock.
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
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 localized("Ein JSON-Bericht oder ein Inventar je Mac."),
                                 QStringLiteral("FILE..."));

    // An exit code here ends the run before any file is opened.
    if (const auto exitCode =
            parseCommandLine(parser, kCommand, arguments, help, QStringLiteral("FILE...")))
        return *exitCode;
    if (const auto error = reportOptions.read(parser))
        return usageError(kCommand, *error);
    if (const auto error = endpointOptions.read(parser))
        return usageError(kCommand, *error);
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty())
        return usageError(kCommand, localized("Keine Datei angegeben"));

    // Files are read in parallel; each is reduced to its summary at once, so memory grows
    // with the software that needs attention, not with the number of files.
    std::vector<qsizetype> indices(static_cast<size_t>(files.size()));
    std::iota(indices.begin(), indices.end(), 0);
    // The call blocks until each file is reduced, so the worker function may hold files by
    // reference.
    Gathered gathered = QtConcurrent::blockingMappedReduced<Gathered>(
        indices,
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

    // The failures were collected in order of completion; sorting by index brings the messages
    // back into the order of the arguments.
    std::sort(gathered.failures.begin(), gathered.failures.end());
    for (const auto &[index, reason] : gathered.failures) {
        std::fprintf(stderr, "%s: %s: %s (%s)\n", kCommand, qPrintable(files[index]),
                     qPrintable(localized("übersprungen")), qPrintable(reason));
    }
    const QList<SoftwareRollup> rows = gathered.rollup.rows();
    const int written = reportOptions.write(
        kCommand, renderRollup(rows, gathered.rollup.machineCount(), reportOptions.format()),
        !rows.isEmpty());
    // A skipped file outweighs a successful write: with 9 of 10 files loaded the rows of those 9
    // are still written, but the exit code is kExitFailure.
    if (written == kExitFailure || gathered.failures.empty())
        return written;
    return kExitFailure;
}

} // namespace archvane::cli
