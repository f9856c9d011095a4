#pragma once

#include "coordinator/platform_actions.h"
#include "model/scan_item.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace archvane {

// Of the report writers (persistence/report_formats.h): the views only pass the forms on.
enum class ExportFormat;
struct ScanContext;

// An entry of the export menu: its form and the localisation key of its label.
struct ExportChoice {
    ExportFormat format;
    const char *menuLabel;
};

// The jobs handed to the operating system for one item, and the exports through the save
// panel. Fire-and-forget on the UI thread: a refusal of the system is ignored; only an
// export that could not be written is shown, with its reason.
class ItemActions {
public:
    // The platform must outlive the actions.
    explicit ItemActions(PlatformActions &platform) : m_platform(platform) {}

    void revealInFinder(const ScanItem &item);
    void searchAppStore(const ScanItem &item);
    void searchWebForNativeVersion(const ScanItem &item);
    void openFullDiskAccessSettings();
    void openTerminal();
    void copyToPasteboard(const QString &text);
    // The export forms in the menu's order.
    static QList<ExportChoice> exportChoices();
    // The report of the items through the save panel with the format's default name. The
    // caller passes the whole list, never the filtered one.
    void exportReport(const QList<ScanItem> &items, ExportFormat format,
                      const ScanContext &context);
    // The text's UTF-8 bytes through the save panel, replacing the chosen file whole (a failed
    // write leaves it as it was).
    void saveExport(const QString &text, const QString &defaultName);
    // The folders of a folder scan, from the system's chooser; none when cancelled.
    QStringList chooseFoldersToScan(const QString &startFolder)
    {
        return m_platform.chooseFolders(startFolder);
    }
    void showFolderOffVolume(const QString &folder, const QString &volume)
    {
        m_platform.showFolderOffVolume(folder, volume);
    }
    void showNothingFoundInFolders(const QStringList &folders)
    {
        m_platform.showNothingFoundInFolders(folders);
    }
    void showScanNotKept(const QString &reason) { m_platform.showScanNotKept(reason); }

private:
    void saveThroughPanel(const QByteArray &bytes, const QString &defaultName);

    PlatformActions &m_platform;
};

} // namespace archvane
