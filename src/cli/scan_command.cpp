#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/report_options.h"
#include "cli/scan_report.h"
#include "cli/update_checks.h"
#include "model/location_groups.h"
#include "platform/control_characters.h"
#include "platform/result.h"
#include "platform/strings.h"
#include "scan/damaged_items.h"
#include "scan/location_options.h"
#include "scan/rooted_path.h"
#include "scan/scan_engine.h"
#include "scan/split_volume.h"
#include "settings/endpoints.h"

#include <QCommandLineParser>
#include <QDir>

#include <algorithm>
#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

namespace archvane::cli {
namespace {

constexpr const char *kCommand = "archvane-cli scan";

// A one-line bar with the phase on a terminal that can clear a line, no wider than the
// terminal; silent when stderr is a file or a pipe, on a dumb terminal and with --quiet.
class TerminalProgress {
public:
    explicit TerminalProgress(bool quiet)
        : m_enabled(!quiet && ::isatty(STDERR_FILENO) == 1 && qgetenv("TERM") != "dumb")
    {
        struct winsize size {};
        if (m_enabled && ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
            m_columns = size.ws_col;
    }

    void show(const ScanProgress &progress)
    {
        if (!m_enabled)
            return;
        const int width = std::clamp(m_columns - 50, 10, 30); // room for counts and phase
        // Without a total there is no bar: a folder walk counts files before it knows how
        // many there are, and a scan that found nothing has nothing to fill.
        QString line;
        if (progress.total > 0) {
            const int filled = width * progress.completed / progress.total;
            line = QStringLiteral("[%1%2] %3/%4  %5")
                       .arg(QString(filled, QLatin1Char('#')),
                            QString(width - filled, QLatin1Char('-')))
                       .arg(progress.completed)
                       .arg(progress.total)
                       .arg(progress.phaseText());
        } else if (progress.completed > 0) {
            line = QStringLiteral("%1  %2").arg(progress.completed).arg(progress.phaseText());
        } else {
            line = progress.phaseText();
        }
        // One column short of the width: a full line would wrap on some terminals.
        line = QLatin1Char('\r') + line.left(m_columns - 1) + QStringLiteral("\x1b[K");
        std::fputs(line.toUtf8().constData(), stderr);
        std::fflush(stderr);
    }

    // Has to run before other lines go to the terminal, or they would be appended to the last bar.
    void clear()
    {
        if (m_enabled)
            std::fputs("\r\x1b[K", stderr);
    }

private:
    bool m_enabled;
    int m_columns = 80; // when the terminal does not tell
};

// The --path folders as paths of the scanned system: absolute, existing folders (made
// absolute against the working folder on this machine; with --root they must be absolute,
// and are looked for on the volume as the scan reads it, on a split disk on the half that
// holds them). A folder that is none is named with its control characters escaped.
Result<QStringList> foldersToWalk(const QStringList &given, const ScanLocations &locations)
{
    QStringList folders;
    for (const QString &folder : given) {
        if (!locations.isDefaultRoot() && !folder.startsWith(QLatin1Char('/')))
            return Error{
                localized("--path %1: mit --root ist der Ordner ein absoluter Pfad auf dem Volume",
                          controlsEscaped(folder))};
        const QString path = locations.isDefaultRoot()
                                 ? QDir::cleanPath(QDir::current().absoluteFilePath(folder))
                                 : QDir::cleanPath(folder);
        const ScanLocations half = halfHolding(locations, path);
        const auto found = ScanVolume(half).find(nativePath(half.underRoot(path)));
        if (!found || !found->isFolder())
            return Error{localized("--path %1: kein solcher Ordner", controlsEscaped(folder))};
        folders.append(path);
    }
    return folders;
}

} // namespace

int runScan(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        localized("Durchsucht die Orte eines Macs (oder eines eingehängten Mac-Volumes) und "
                  "listet, was Rosetta braucht."));
    const QCommandLineOption help = helpOption();
    // A switch per location group: those that add a group before those that leave one out.
    QList<std::pair<const LocationGroup *, QCommandLineOption>> groupSwitches;
    for (const bool adds : {true, false}) {
        for (const LocationGroup &group : locationGroups()) {
            if (onByDefault(group) != adds)
                groupSwitches.append({&group, QCommandLineOption(QLatin1String(group.cliSwitch),
                                                                 localized(group.cliHelp))});
        }
    }
    const QCommandLineOption checkUpdates(
        QStringLiteral("check-updates"),
        localized("Danach den Store und die Appcasts der Sparkle-Apps nach neueren Versionen "
                  "fragen."));
    const QCommandLineOption paths(
        QStringLiteral("path"),
        localized("DIR statt der festen Orte durchsuchen und den nativen Code darin nach Paketen "
                  "auflisten (mehrmals möglich; mit --root ist DIR ein absoluter Pfad auf dem "
                  "Volume)."),
        QStringLiteral("DIR"));
    LocationOptions locationOptions;
    locationOptions.addTo(parser);
    const QCommandLineOption jobs(
        {QStringLiteral("j"), QStringLiteral("jobs")},
        localized("Bundles auf N Threads untersuchen, mit --path die Ordner (Standard: einer je "
                  "Kern, höchstens %1); der Bericht ist derselbe.",
                  QString::number(kMaxDefaultBundleWorkers)),
        QStringLiteral("N"));
    const QCommandLineOption machineName(
        QStringLiteral("machine-name"),
        localized("Den Rechner im Bericht NAME nennen statt wie er sich selbst nennt."),
        QStringLiteral("NAME"));
    parser.addOptions({help, languageOption(), paths});
    for (const auto &[group, option] : groupSwitches)
        parser.addOption(option);
    const QCommandLineOption quiet(
        {QStringLiteral("q"), QStringLiteral("quiet")},
        localized("Keinen Fortschritt und keine Hinweise auf nicht lesbare Ordner zeigen; "
                  "Fehler und der Bericht bleiben."));
    parser.addOptions({checkUpdates, jobs, machineName, quiet});
    ReportOptions reportOptions(
        localized("Mit 3 enden, wenn ein Objekt Handlungsbedarf hat („%1“: es braucht Rosetta "
                  "und keine native Version ist installiert, oder es enthält reine Intel-Teile), "
                  "mit 4, wenn ein Ordner nicht lesbar war "
                  "(unvollständig)."),
        tableReportFormats() +
            QList<ReportFormat>{{ReportFormat::Kind::summary}, {ReportFormat::Kind::sqlite}});
    reportOptions.addTo(parser);
    const EndpointOptions endpointOptions;
    endpointOptions.addTo(parser);

    const QList<ExitCodeHelp> exitCodes{
        {kExitOk, localized("der Bericht ist geschrieben")},
        {kExitFailure, localized("der Bericht konnte nicht geschrieben werden")},
        {kExitUsage, localized("falscher Aufruf")},
        {kExitNeedsAttention, localized("mit --fail-on: ein Objekt hat Handlungsbedarf")},
        {kExitIncomplete,
         localized("mit --fail-on: ein Ordner war nicht lesbar, der Bericht ist unvollständig")},
    };
    if (const auto exitCode = parseCommandLine(parser, kCommand, arguments, help, {}, exitCodes))
        return *exitCode;
    if (!parser.positionalArguments().isEmpty())
        return usageError(kCommand, localized("unerwartetes Argument „%1“",
                                              parser.positionalArguments().first()));
    if (const auto error = reportOptions.read(parser))
        return usageError(kCommand, *error);
    if (const auto error = locationOptions.read(parser))
        return usageError(kCommand, *error);
    if (const auto error = locationOptions.notAMacVolume(); error && !parser.isSet(paths))
        return usageError(kCommand, *error);
    if (const auto error = endpointOptions.read(parser))
        return usageError(kCommand, *error);

    if (parser.isSet(machineName) && parser.value(machineName).trimmed().isEmpty())
        return usageError(kCommand, localized("--machine-name: der Name ist leer"));

    int workers = defaultBundleWorkers();
    if (parser.isSet(jobs)) {
        bool number = false;
        workers = parser.value(jobs).toInt(&number);
        if (!number || workers < 1 || workers > 64)
            return usageError(kCommand,
                              localized("--jobs %1: eine Zahl von 1 bis 64", parser.value(jobs)));
    }

    ScanOptions options;
    for (const auto &[group, option] : groupSwitches)
        options.*group->flag = onByDefault(*group) != parser.isSet(option);
    const auto folders = foldersToWalk(parser.values(paths), locationOptions.locations());
    if (!folders)
        return usageError(kCommand, folders.error().message);
    options.folders = *folders;

    ScanLocations locations = locationOptions.locations();
    // A daemon run as root has no user of its own: every user's home is what matters.
    if (::geteuid() == 0 && locations.isDefaultRoot() && !locations.home && !locations.allUsers &&
        parser.values(paths).isEmpty()) {
        locations.allUsers = true;
        std::fprintf(stderr, "%s: %s\n", kCommand,
                     qPrintable(localized("als root: durchsucht die Benutzerordner aller "
                                          "Benutzer (--home DIR für einen)")));
    }
    const SystemInfo described = describedSystemInfo(locations);
    if (const QString note =
            volumeHalvesText(described.volumeHalves, described.volumeName.value_or(QString()),
                             described.dataVolumeName, localized);
        !note.isEmpty())
        std::fprintf(stderr, "%s: %s\n", kCommand, qPrintable(controlsEscaped(note)));

    TerminalProgress progress(parser.isSet(quiet));
    ScanResult result = ScanEngine::scan(
        options, locations, std::stop_token(),
        [&](const ScanProgress &state) { progress.show(state); }, {}, workers);
    progress.clear();
    // Every path the command writes is one of the scanned Mac, as the report names it.
    for (const QString &folder : parser.isSet(quiet) ? QStringList() : result.unreadableFolders)
        std::fprintf(
            stderr, "%s: %s: %s\n", kCommand,
            qPrintable(controlsEscaped(locations.onSystem(folder))),
            qPrintable(localized("nicht lesbar, was der Ordner enthält, fehlt im Bericht")));
    for (const UnreadFile &file : parser.isSet(quiet) ? QList<UnreadFile>() : result.unreadFiles)
        std::fprintf(stderr, "%s: %s: %s\n", kCommand,
                     qPrintable(controlsEscaped(locations.onSystem(file.path))),
                     qPrintable(localized("nicht gelesen, %1", controlsEscaped(file.reason))));
    for (const DamagedMachOFile &file : result.damagedFiles)
        std::fprintf(
            stderr, "%s: %s: %s\n", kCommand,
            qPrintable(controlsEscaped(locations.onSystem(file.path))),
            qPrintable(localized("Mach-O-Datei nicht lesbar: %1", controlsEscaped(file.reason))));
    // The report shows them as the window does: named on their items, or items of their own.
    const QStringList unreadable = result.unreadableFolders;
    const bool anyDamaged = !result.damagedFiles.isEmpty();
    QList<ScanItem> items = itemsShowingDamagedFiles(std::move(result), !options.folders.isEmpty());
    if (parser.isSet(checkUpdates)) {
        runUpdateChecks(items, [&](int completed, int total) {
            progress.show({QT_TR_NOOP("Updates prüfen"), completed, total});
        });
        progress.clear();
    }

    ScanContext context;
    context.machine = described.machine;
    context.locations = locations;
    if (parser.isSet(machineName))
        context.machine.givenName = parser.value(machineName).trimmed();
    context.unreadFolders.emplace();
    for (const QString &folder : unreadable)
        context.unreadFolders->append(locations.onSystem(folder));
    reportOptions.setDescribedSystem(described, std::move(context));
    const int delivered =
        reportOptions.deliver(kCommand, items,
                              [width = reportOptions.terminalWidth()](const QList<ScanItem> &all,
                                                                      const ScanContext &scan) {
                                  return textReport(all, scan, width).toUtf8();
                              });
    // A report that leaves out what could not be read is no all-clear.
    if (delivered != kExitFailure && reportOptions.failsOnNeedsAttention() &&
        (!unreadable.isEmpty() || anyDamaged))
        return kExitIncomplete;
    return delivered;
}

} // namespace archvane::cli
