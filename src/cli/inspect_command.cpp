#include "cli/commands.h"
#include "model/update_source.h"
#include "platform/file_system.h"
#include "scan/bundle_inspector.h"
#include "scan/component_item.h"
#include "scan/discovery.h"

#include <cstdio>
#include <QFileInfo>

namespace archvane::cli {
namespace {

// A folder is a bundle of the kind its extension gives it, as discovery would.
ItemKind bundleKind(const QString &path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    if (applicationExtensions().contains(extension))
        return ItemKind::application;
    if (audioPluginExtensions().contains(extension))
        return ItemKind::audioPlugin;
    if (extensionBundleExtensions().contains(extension))
        return ItemKind::systemExtension;
    return ItemKind::other;
}

// The main line, then one indented line for each fact the item has.
QString describe(const ScanItem &item)
{
    QString text = displayLabel(item.status) + QStringLiteral("  ") +
                   item.architecture.summaryText() + QStringLiteral("  ") + item.path +
                   QLatin1Char('\n');
    if (item.vendor)
        text += QStringLiteral("    vendor: ") + *item.vendor + QLatin1Char('\n');
    if (item.teamIdentifier)
        text += QStringLiteral("    team: ") + *item.teamIdentifier + QLatin1Char('\n');
    text += QStringLiteral("    update source: ") + serializedName(item.updateSource) +
            QLatin1Char('\n');
    for (const QString &helper : item.rosettaHelpers)
        text += QStringLiteral("    helper: ") + helper + QLatin1Char('\n');
    return text;
}

} // namespace

int runInspect(const QStringList &arguments)
{
    if (arguments.isEmpty()) {
        std::fputs("archvane-cli inspect: name at least one file or bundle\n", stderr);
        return kExitUsage;
    }
    int exitCode = kExitOk;
    for (const QString &argument : arguments) {
        const QString path = QFileInfo(argument).absoluteFilePath();
        if (!fs::exists(path)) {
            std::fprintf(stderr, "archvane-cli inspect: %s: no such file or folder\n",
                         qPrintable(argument));
            exitCode = kExitUsage;
            continue;
        }
        std::optional<ScanItem> item;
        if (fs::isDirectory(path))
            item = inspectBundle(path, bundleKind(path));
        else
            item = makeComponentItem(path, ItemKind::commandLineTool, std::nullopt);
        if (!item) {
            const char *reason = fs::isReadable(path) ? "not a Mach-O file" : "cannot be read";
            std::fprintf(stderr, "archvane-cli inspect: %s: %s\n", qPrintable(argument), reason);
            continue;
        }
        std::fputs(describe(*item).toUtf8().constData(), stdout);
    }
    return exitCode;
}

} // namespace archvane::cli
