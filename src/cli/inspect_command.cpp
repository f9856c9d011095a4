#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/report_options.h"
#include "model/native_counterparts.h"
#include "model/update_source.h"
#include "platform/control_characters.h"
#include "platform/file_system.h"
#include "platform/strings.h"
#include "platform/unique_fd.h"
#include "scan/bundle_inspector.h"
#include "scan/component_item.h"
#include "scan/discovery.h"
#include "scan/macho_reader.h"
#include "scan/package_scan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace archvane::cli {
namespace {

constexpr const char *kCommand = "archvane-cli inspect";

// Why a bundle's main executable gave no architectures, by item.
using Reasons = QHash<QUuid, QString>;

// The main line, then one indented line for each fact the item has, then the advice. What
// the files said is shown with its control characters escaped.
QString describe(const ScanItem &item, const Recommendation &recommendation, const Reasons &reasons)
{
    QString text = displayLabel(item.status) + QStringLiteral("  ") +
                   item.architecture.summaryText() + QStringLiteral("  ") +
                   controlsEscaped(item.path) + QLatin1Char('\n');
    if (const auto reason = reasons.constFind(item.id); reason != reasons.cend())
        text += QStringLiteral("    ") + localized("Kein Mach-O") + QStringLiteral(": ") +
                controlsEscaped(*reason) + QLatin1Char('\n');
    const auto fact = [&text](const char *label, const QString &value) {
        text += QStringLiteral("    ") + localized(label) + QStringLiteral(": ") +
                controlsEscaped(value) + QLatin1Char('\n');
    };
    if (item.damage) {
        fact(QT_TR_NOOP("Nicht untersucht"), *item.damage);
        return text;
    }
    if (item.vendor)
        fact(QT_TR_NOOP("Hersteller"), *item.vendor);
    if (item.teamIdentifier)
        fact(QT_TR_NOOP("Team-ID"), *item.teamIdentifier);
    fact(QT_TR_NOOP("Update-Quelle"), displayName(item.updateSource));
    if (!item.leftoverVersions.isEmpty())
        fact(QT_TR_NOOP("Übrig gebliebene Versionen"),
             item.leftoverVersions.join(QStringLiteral(", ")));
    for (const QString &helper : item.rosettaHelpers)
        fact(QT_TR_NOOP("Intel-Komponente"), helper);
    fact(QT_TR_NOOP("Dringlichkeit"), title(recommendation.urgency));
    fact(QT_TR_NOOP("Einschätzung"), recommendation.verdict);
    return text;
}

QByteArray describeAll(const QList<ScanItem> &items, const Reasons &reasons)
{
    // Advice is given against all the items of the report together, so naming a native copy on the
    // same command line can change what is said about an Intel one.
    const auto counterparts = NativeCounterparts::fromItems(items);
    QString text;
    for (const ScanItem &item : items)
        text += describe(item, counterparts.recommendation(item), reasons);
    return text.toUtf8();
}

// Why this process cannot read the file, or nothing when it can open it.
std::optional<QString> readFailure(const QString &path)
{
    const UniqueFd fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd)
        return QString::fromLocal8Bit(std::strerror(errno));
    return std::nullopt;
}

// Why the Mach-O reader refuses a file that starts like Mach-O; nothing for any other file.
// What the Mach-O reader says of a file that starts like Mach-O; nothing for any other file.
std::optional<Result<ArchitectureReport>> machOHeader(const QString &path)
{
    const auto file = ReadOnlyFile::open(path);
    if (!file || !hasMachOMagic(*file))
        return std::nullopt;
    return readArchitectures(*file);
}

// The row of a path that could not be inspected: of status unknown, with the reason, so that
// the report names every path it was given and none of them reads as fine.
ScanItem uninspectedItem(const QString &path, const QString &why)
{
    ScanItem item;
    item.name = QFileInfo(path).fileName();
    item.path = path;
    item.kind = fs::isDirectory(path) ? bundleKindOf(path) : ItemKind::commandLineTool;
    item.status = CompatibilityStatus::unknown;
    item.damage = why;
    return item;
}

} // namespace

int runInspect(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        localized("Untersucht Dateien und Bundle-Ordner: je eine Zeile, darunter Hersteller, "
                  "Team, Update-Quelle, reine Intel-Komponenten und die Einschätzung."));
    const QCommandLineOption help = helpOption();
    parser.addOptions({help, languageOption()});
    ReportOptions reportOptions(
        localized("Mit 3 enden, wenn ein Objekt Handlungsbedarf hat („%1“: es braucht Rosetta "
                  "und keine native Version ist installiert, oder es enthält reine Intel-Teile)."));
    reportOptions.addTo(parser);
    parser.addPositionalArgument(QStringLiteral("PATH"),
                                 localized("Eine Datei oder ein Bundle-Ordner."),
                                 QStringLiteral("PATH..."));
    const QList<ExitCodeHelp> exitCodes{
        {kExitOk, localized("der Bericht ist geschrieben")},
        {kExitFailure, localized("der Bericht konnte nicht geschrieben werden")},
        {kExitUsage, localized("falscher Aufruf, oder ein Pfad ließ sich nicht untersuchen (er "
                               "fehlt, ist nicht lesbar oder weder Mach-O-Datei noch Bundle)")},
        {kExitNeedsAttention, localized("mit --fail-on: ein Objekt hat Handlungsbedarf")},
    };
    if (const auto exitCode = parseCommandLine(parser, kCommand, arguments, help,
                                               QStringLiteral("PATH..."), exitCodes))
        return *exitCode;
    if (const auto error = reportOptions.read(parser))
        return usageError(kCommand, *error);
    if (parser.positionalArguments().isEmpty())
        return usageError(kCommand, localized("Mindestens eine Datei oder ein Bundle angeben"));

    int exitCode = kExitOk;
    QList<ScanItem> items;
    Reasons reasons;
    for (const QString &argument : parser.positionalArguments()) {
        // "Tab.app/", as tab completion types it, is Tab.app.
        const QString path = QDir::cleanPath(QFileInfo(argument).absoluteFilePath());
        // A path that gives no item fails the run, whatever --fail-on says, and is a row of
        // the report that says why.
        const auto fail = [&](const QString &why) {
            std::fprintf(stderr, "%s: %s: %s\n", kCommand, qPrintable(controlsEscaped(argument)),
                         qPrintable(controlsEscaped(why)));
            items.append(uninspectedItem(path, why));
            exitCode = kExitUsage;
        };
        if (!fs::exists(path)) {
            fail(localized("Datei oder Ordner nicht vorhanden"));
            continue;
        }
        std::optional<ScanItem> item;
        if (fs::isDirectory(path)) {
            // A bundle that cannot be read is not judged, as a file that cannot be read; a
            // folder that is no bundle is for a folder scan, not judged by its first file.
            if (const auto failure = readFailure(path)) {
                fail(localized("nicht lesbar") + QStringLiteral(": ") + *failure);
                continue;
            }
            const ScanVolume volume; // this machine's own "/"
            if (!isBundleFolder(volume, nativePath(path))) {
                fail(localized("kein Bundle-Ordner; einen Ordner durchsucht "
                               "„archvane-cli scan --path“"));
                continue;
            }
            const ResolvedBundle bundle = resolveBundle(volume, nativePath(path));
            item = inspectBundle(volume, bundle, bundleKindOf(path)); // the kind discovery gives it
            for (const UnreadFile &file : volume.unreadFiles())
                std::fprintf(
                    stderr, "%s: %s: %s\n", kCommand, qPrintable(controlsEscaped(file.path)),
                    qPrintable(localized("nicht gelesen, %1", controlsEscaped(file.reason))));
            if (const auto architectures = mainExecutableArchitectures(bundle); !architectures)
                reasons.insert(item->id, architectures.error().message);
        } else
            item = makeComponentItem(path, ItemKind::commandLineTool, std::nullopt);
        if (!item) {
            // A file that cannot be read, or whose Mach-O header cannot, is not judged at all;
            // nor is an object file or debug symbols: Mach-O, but never run.
            if (const auto failure = readFailure(path)) {
                fail(localized("nicht lesbar") + QStringLiteral(": ") + *failure);
            } else if (const auto header = machOHeader(path); header && !*header) {
                fail(localized("Mach-O-Datei nicht lesbar: %1", header->error().message));
            } else {
                fail(localized(header ? QT_TR_NOOP("Mach-O-Datei, deren Code nie ausgeführt "
                                                   "wird (Objektdatei oder Debug-Symbole)")
                                      : QT_TR_NOOP("keine Mach-O-Datei")));
            }
            continue;
        }
        items.append(*item);
    }
    const int delivered = reportOptions.deliver(
        kCommand, items, [&reasons](const QList<ScanItem> &all, const ScanContext &) {
            return describeAll(all, reasons);
        });
    return exitCode != kExitOk ? exitCode : delivered;
}

} // namespace archvane::cli
