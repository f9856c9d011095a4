#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/fleet_rollup.h"
#include "cli/report_inputs.h"
#include "cli/report_options.h"
#include "cli/rollup_report.h"
#include "persistence/machine_report.h"
#include "platform/control_characters.h"
#include "platform/strings.h"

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

struct MachineSeen {
    qsizetype index = 0; // of the file
    QString key;
    QString name;
    bool operator<(const MachineSeen &other) const { return index < other.index; }
};

struct Gathered {
    FleetRollup rollup;
    std::vector<std::pair<qsizetype, QString>> failures; // file index, reason
    std::vector<MachineSeen> machines;
};

// Names each file that is of a machine an earlier file was already of: counted once, but an
// administrator who meant two machines learns that their reports do not tell them apart.
void reportRepeatedMachines(std::vector<MachineSeen> machines, const QStringList &files)
{
    std::sort(machines.begin(), machines.end());
    QHash<QString, qsizetype> first;
    for (const MachineSeen &seen : machines) {
        const auto earlier = first.constFind(seen.key);
        if (earlier == first.cend()) {
            first.insert(seen.key, seen.index);
            continue;
        }
        std::fprintf(
            stderr, "%s: %s: %s\n", kCommand, qPrintable(controlsEscaped(files[seen.index])),
            qPrintable(localized("derselbe Rechner wie %1 (%2), einmal gezählt")
                           .arg(controlsEscaped(files[*earlier]), controlsEscaped(seen.name))));
    }
}

} // namespace

int runSummarize(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        localized("Fasst die JSON-Berichte oder Inventare vieler Macs zusammen: welche Software "
                  "auf wie vielen Rechnern Handlungsbedarf hat."));
    const QCommandLineOption help = helpOption();
    parser.addOptions({help, languageOption()});
    ReportOptions reportOptions(
        localized("Mit 3 enden, wenn eine Software auf einem Rechner Handlungsbedarf hat („%1“)."));
    reportOptions.addTo(parser);
    parser.addPositionalArgument(
        QStringLiteral("PATH"),
        localized("Ein JSON-Bericht oder ein Inventar je Mac, ein Ordner, unter dem sie liegen, "
                  "oder - für eine Liste solcher Pfade auf der Standardeingabe, einer je Zeile."),
        QStringLiteral("PATH..."));

    const QList<ExitCodeHelp> exitCodes{
        {kExitOk, localized("jede Datei ist gelesen, der Bericht geschrieben")},
        {kExitFailure,
         localized("eine Datei wurde übersprungen oder der Bericht konnte nicht geschrieben "
                   "werden")},
        {kExitUsage, localized("falscher Aufruf")},
        {kExitNeedsAttention, localized("mit --fail-on: eine Software hat Handlungsbedarf")},
    };
    if (const auto exitCode = parseCommandLine(parser, kCommand, arguments, help,
                                               QStringLiteral("PATH..."), exitCodes))
        return *exitCode;
    if (const auto error = reportOptions.read(parser))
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
                loaded.summary =
                    summarizeMachine(report->machine, report->machineKey, report->items);
            else
                loaded.failure = report.error().message;
            return loaded;
        },
        [](Gathered &into, const LoadedFile &loaded) {
            if (loaded.summary) {
                into.rollup.add(*loaded.summary);
                into.machines.push_back(
                    {loaded.index, loaded.summary->machineKey, loaded.summary->machine});
            } else {
                into.failures.emplace_back(loaded.index, loaded.failure);
            }
        },
        QtConcurrent::UnorderedReduce);

    // Names and reasons may come from the files: escaped, they cannot steer the terminal.
    const auto skipped = [](const QString &path, const QString &reason) {
        std::fprintf(stderr, "%s: %s: %s (%s)\n", kCommand, qPrintable(controlsEscaped(path)),
                     qPrintable(localized("übersprungen")), qPrintable(controlsEscaped(reason)));
    };
    for (const auto &[path, reason] : inputs.unreadable)
        skipped(path, reason);
    reportRepeatedMachines(std::move(gathered.machines), files);
    std::sort(gathered.failures.begin(), gathered.failures.end());
    for (const auto &[index, reason] : gathered.failures)
        skipped(files[index], reason);
    const QList<SoftwareRollup> rows = gathered.rollup.rows();
    const int written =
        reportOptions.write(kCommand,
                            renderRollup(rows, gathered.rollup.machineCount(),
                                         reportOptions.format(), reportOptions.terminalWidth()),
                            !rows.isEmpty());
    if (written == kExitFailure || (gathered.failures.empty() && inputs.unreadable.empty()))
        return written;
    return kExitFailure;
}

} // namespace archvane::cli
