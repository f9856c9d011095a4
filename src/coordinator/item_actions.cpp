/*
 * Passes user actions on to the platform object and writes exports to a file the user picks. The
 * searches and the settings action first form an address and do nothing when there is none. Both
 * export methods end in saveThroughPanel, which asks for the target, writes the bytes and reports
 * a failed write.
 */
#include "coordinator/item_actions.h"

#include "coordinator/action_urls.h"
#include "persistence/report_formats.h"
#include "platform/output_file.h"

namespace archvane {

void ItemActions::revealInFinder(const ScanItem &item)
{
    m_platform.revealInFileManager(item.path);
}

void ItemActions::searchAppStore(const ScanItem &item)
{
    if (const std::optional<QUrl> url = appStoreSearchUrl(item))
        m_platform.openUrl(*url);
}

void ItemActions::searchWebForNativeVersion(const ScanItem &item)
{
    if (const std::optional<QUrl> url = nativeVersionSearchUrl(item))
        m_platform.openUrl(*url);
}

void ItemActions::openFullDiskAccessSettings()
{
    if (const std::optional<QUrl> url = fullDiskAccessSettingsUrl())
        m_platform.openUrl(*url);
}

void ItemActions::openTerminal() { m_platform.openTerminal(); }

void ItemActions::copyToPasteboard(const QString &text) { m_platform.copyToClipboard(text); }

QList<ExportChoice> ItemActions::exportChoices()
{
    QList<ExportChoice> choices;
    // Keeps the order of the format rows; the label is passed on as a key, not translated here.
    for (const ExportFormatRow &row : exportFormats())
        choices.append({row.format, row.menuLabel});
    return choices;
}

void ItemActions::exportReport(const QList<ScanItem> &items, ExportFormat format,
                               const ScanContext &context)
{
    // Rendered before the panel opens, so a report that cannot be formed ends here without asking
    // for a target.
    if (const std::optional<QByteArray> report = exportBytes(items, format, context))
        saveThroughPanel(*report, defaultExportName(format));
}

void ItemActions::saveExport(const QString &text, const QString &defaultName)
{
    saveThroughPanel(text.toUtf8(), defaultName);
}

void ItemActions::saveThroughPanel(const QByteArray &bytes, const QString &defaultName)
{
    const std::optional<QString> target = m_platform.chooseSaveLocation(defaultName);
    // No target means cancelled: nothing is written and no failure is shown.
    if (!target)
        return;
    if (const auto written = fs::writeOutput(*target, bytes); !written)
        m_platform.showSaveFailure(*target, written.error().message);
}

} // namespace archvane
