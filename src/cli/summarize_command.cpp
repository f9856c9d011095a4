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
    // Position in the argument list. Results arrive in any order, so a failure needs it to find
    // its path again and to be sorted.
    qsizetype index = 0;
    // Empty exactly when the file could not be loaded; failure then holds the reason.
    std::optional<MachineSummary> summary;
    QString failure;
};

// A file of a machine that an earlier file was already of: counted once, but an administrator
// who meant two machines learns that their reports do not tell them apart.
struct RepeatedMachine {
    qsizetype file = 0;
    qsizetype earlierFile = 0;
    QString machine;
};

struct Gathered {
    FleetRollup rollup;
    std::vector<std::pair<qsizetype, QString>> failures; // file index, reason
    std::vector<RepeatedMachine> repeated;
};

LoadedFile loadFile(const QStringList &files, qsizetype index)
{
    LoadedFile loaded{index, std::nullopt, {}};
    MachineJudge judge;
    const auto report = loadMachineReport(
        files[index], [&judge](ScanItem &&item) { judge.add(item); }, ItemFields::judged);
    if (report)
        loaded.summary = judge.summary(report->machine, report->machineKey);
    else
        loaded.failure = report.error().message;
    return loaded;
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

    // Files are read in parallel on a few threads, each a chunk at a time, and reduced to
    // its summary at once: memory grows with the software that needs attention and by a
    // digest per machine, not with the size of the files. They are gathered in their order,
    // so that the first file of a machine is the one a later file is named against.
    QThreadPool readers;
    readers.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, kReaders));
    std::vector<qsizetype> indices(static_cast<size_t>(files.size()));
    std::iota(indices.begin(), indices.end(), 0);
    Gathered gathered = QtConcurrent::blockingMappedReduced<Gathered>(
        &readers, indices, [&files](qsizetype index) { return loadFile(files, index); },
        [](Gathered &into, const LoadedFile &loaded) {
            if (!loaded.summary) {
                into.failures.emplace_back(loaded.index, loaded.failure);
                return;
            }
            if (const auto earlier = into.rollup.add(*loaded.summary, loaded.index))
                into.repeated.push_back({loaded.index, *earlier, loaded.summary->machine});
        },
        Gathered{FleetRollup(rollupNamesMachines(reportOptions.format())
                                 ? FleetRollup::MachineNames::listed
                                 : FleetRollup::MachineNames::counted),
                 {},
                 {}},
        QtConcurrent::OrderedReduce);

    // Names and reasons may come from the files: escaped, they cannot steer the terminal.
    const auto skipped = [](const QString &path, const QString &reason) {
        std::fprintf(stderr, "%s: %s: %s (%s)\n", kCommand, qPrintable(controlsEscaped(path)),
                     qPrintable(localized("übersprungen")), qPrintable(controlsEscaped(reason)));
    };
    for (const auto &[path, reason] : inputs.unreadable)
        skipped(path, reason);
    for (const RepeatedMachine &repeated : gathered.repeated) {
        std::fprintf(stderr, "%s: %s: %s\n", kCommand,
                     qPrintable(controlsEscaped(files[repeated.file])),
                     qPrintable(localized("derselbe Rechner wie %1 (%2), einmal gezählt")
                                    .arg(controlsEscaped(files[repeated.earlierFile]),
                                         controlsEscaped(repeated.machine))));
    }
    for (const auto &[index, reason] : gathered.failures)
        skipped(files[index], reason);
    const QList<SoftwareRollup> rows = gathered.rollup.takeRows();
    const int written = reportOptions.write(
        kCommand,
        [&](const fs::WriteBytes &write) {
            return writeRollup(rows, gathered.rollup, reportOptions.format(), write,
                               reportOptions.terminalWidth());
        },
        !rows.isEmpty());
    if (written == kExitFailure || (gathered.failures.empty() && inputs.unreadable.empty()))
        return written;
    return kExitFailure;
}

} // namespace archvane::cli
