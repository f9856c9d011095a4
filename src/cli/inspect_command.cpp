#include "cli/commands.h"
#include "cli/report_options.h"
#include "model/native_counterparts.h"
#include "model/update_source.h"
#include "platform/file_system.h"
#include "platform/strings.h"
#include "scan/bundle_inspector.h"
#include "scan/component_item.h"
#include "scan/discovery.h"
#include "settings/endpoints.h"

#include <QFileInfo>
#include <QHash>
#include <QUuid>

#include <cstdio>

namespace archvane::cli {
namespace {

constexpr const char *kCommand = "archvane-cli inspect";

// Why a bundle's main executable gave no architectures, by item.
using Reasons = QHash<QUuid, QString>;

// The main line, then one indented line for each fact the item has, then the advice.
QString describe(const ScanItem &item, const Recommendation &recommendation, const Reasons &reasons)
{
    QString text = displayLabel(item.status) + QStringLiteral("  ") +
                   item.architecture.summaryText() + QStringLiteral("  ") + item.path +
                   QLatin1Char('\n');
    if (const auto reason = reasons.constFind(item.id); reason != reasons.cend())
        text += QStringLiteral("    ") + localized("Kein Mach-O") + QStringLiteral(": ") + *reason +
                QLatin1Char('\n');
    if (item.vendor)
        text += QStringLiteral("    vendor: ") + *item.vendor + QLatin1Char('\n');
    if (item.teamIdentifier)
        text += QStringLiteral("    team: ") + *item.teamIdentifier + QLatin1Char('\n');
    text += QStringLiteral("    update source: ") + serializedName(item.updateSource) +
            QLatin1Char('\n');
    for (const QString &helper : item.rosettaHelpers)
        text += QStringLiteral("    helper: ") + helper + QLatin1Char('\n');
    text += QStringLiteral("    urgency: ") + title(recommendation.urgency) + QLatin1Char('\n');
    text += QStringLiteral("    verdict: ") + recommendation.verdict + QLatin1Char('\n');
    return text;
}

QByteArray describeAll(const QList<ScanItem> &items, const Reasons &reasons)
{
    const auto counterparts = NativeCounterparts::fromItems(items);
    QString text;
    for (const ScanItem &item : items)
        text += describe(item, counterparts.recommendation(item), reasons);
    return text.toUtf8();
}

int usageError(const QString &message)
{
    std::fprintf(stderr, "%s: %s\n", kCommand, qPrintable(message));
    return kExitUsage;
}

} // namespace

int runInspect(const QStringList &arguments)
{
    QCommandLineParser parser;
    ReportOptions reportOptions;
    reportOptions.addTo(parser);
    const EndpointOptions endpointOptions;
    endpointOptions.addTo(parser);
    if (!parser.parse(QStringList{QString::fromLatin1(kCommand)} + arguments))
        return usageError(parser.errorText());
    if (const auto error = reportOptions.read(parser))
        return usageError(*error);
    if (const auto error = endpointOptions.read(parser))
        return usageError(*error);
    if (parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("name at least one file or bundle"));

    int exitCode = kExitOk;
    QList<ScanItem> items;
    Reasons reasons;
    for (const QString &argument : parser.positionalArguments()) {
        const QString path = QFileInfo(argument).absoluteFilePath();
        if (!fs::exists(path)) {
            std::fprintf(stderr, "%s: %s: no such file or folder\n", kCommand,
                         qPrintable(argument));
            exitCode = kExitUsage;
            continue;
        }
        std::optional<ScanItem> item;
        if (fs::isDirectory(path)) {
            const ScanVolume volume; // this machine's own "/"
            const ResolvedBundle bundle = resolveBundle(volume, nativePath(path));
            item = inspectBundle(volume, bundle, bundleKindOf(path)); // the kind discovery gives it
            if (const auto architectures = mainExecutableArchitectures(bundle); !architectures)
                reasons.insert(item->id, architectures.error().message);
        } else
            item = makeComponentItem(path, ItemKind::commandLineTool, std::nullopt);
        if (!item) {
            const char *reason = fs::isReadable(path) ? "not a Mach-O file" : "cannot be read";
            std::fprintf(stderr, "%s: %s: %s\n", kCommand, qPrintable(argument), reason);
            continue;
        }
        items.append(*item);
    }
    const int delivered =
        reportOptions.deliver(kCommand, items, [&reasons](const QList<ScanItem> &all) {
            return describeAll(all, reasons);
        });
    return exitCode != kExitOk ? exitCode : delivered;
}

} // namespace archvane::cli
