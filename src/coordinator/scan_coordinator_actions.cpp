// The jobs handed to the operating system, and the exports through the save panel.
#include "coordinator/action_urls.h"
#include "coordinator/scan_coordinator.h"
#include "persistence/report_export.h"
#include "platform/file_system.h"

namespace archvane {

void ScanCoordinator::revealInFinder(const ScanItem &item)
{
    m_actions.revealInFileManager(item.path);
}

void ScanCoordinator::searchAppStore(const ScanItem &item)
{
    // Without a URL for the item nothing is opened, and the caller is not told.
    if (const std::optional<QUrl> url = appStoreSearchUrl(item))
        m_actions.openUrl(*url);
}

void ScanCoordinator::searchWebForNativeVersion(const ScanItem &item)
{
    if (const std::optional<QUrl> url = nativeVersionSearchUrl(item))
        m_actions.openUrl(*url);
}

void ScanCoordinator::openFullDiskAccessSettings()
{
    if (const std::optional<QUrl> url = fullDiskAccessSettingsUrl())
        m_actions.openUrl(*url);
}

void ScanCoordinator::openTerminal() { m_actions.openTerminal(); }

void ScanCoordinator::copyToPasteboard(const QString &text) { m_actions.copyToClipboard(text); }

void ScanCoordinator::exportJSON()
{
    // The report is made before the panel is shown, so if there is none the user is not asked for
    // a target.
    if (const std::optional<QByteArray> report = jsonReport(m_items))
        saveThroughPanel(*report, QStringLiteral("rosetta-bericht.json"));
}

void ScanCoordinator::saveExport(const QString &text, const QString &defaultName)
{
    // The text is written as UTF-8 without a byte order mark.
    saveThroughPanel(text.toUtf8(), defaultName);
}

// Common end of both exports: defaultName is only handed to the panel, and the file goes to the
// target it returns. With no target nothing is written. The bytes are complete before the panel
// opens, so changes to the list meanwhile do not reach the file.
void ScanCoordinator::saveThroughPanel(const QByteArray &bytes, const QString &defaultName)
{
    if (const std::optional<QString> target = m_actions.chooseSaveLocation(defaultName))
        fs::writePlain(*target, bytes); // a failed write is not reported
}

} // namespace archvane
