#include "coordinator/scan_coordinator.h"

#include "coordinator/demo_seed.h"
#include "persistence/scan_cache_store.h"
#include "persistence/scan_context.h"
#include "scan/system_info.h"

#include <QDir>

namespace archvane {

ScanCoordinator::ScanCoordinator(ScanCacheStore cacheStore, PlatformActions &actions,
                                 ScanCoordinatorSetup setup, QObject *parent)
    : QObject(parent), m_launchArguments(std::move(setup.launchArguments)),
      m_systemInfo(describedSystemInfo(setup.locations)),
      m_session(m_results, std::move(cacheStore), std::move(setup)), m_updateChecks(m_results),
      m_itemActions(actions)
{
    connect(&m_results, &ResultList::selectionSanitized, this,
            [this] { m_session.logEvent(QStringLiteral("selection_sanitized")); });
    connect(&m_session, &ScanSession::folderScanFoundNothing, this,
            [this](const QStringList &folders) {
                // Named as the scanned Mac sees them, as the list and the reports name paths.
                m_itemActions.showNothingFoundInFolders(folders);
            });
    connect(&m_session, &ScanSession::scanNotSaved, this,
            [this](const QString &reason) { m_itemActions.showScanNotKept(reason); });
    m_session.restoreCachedScan([this] { m_session.logEvent(QStringLiteral("coordinator_init")); });
}

void ScanCoordinator::scanFolders()
{
    // While the cached scan is read there is no last scan yet to put the packages beside.
    if (m_session.isScanning() || m_session.isRestoring())
        return;
    const ScanLocations &locations = m_session.locations();
    const QString volume = locations.rootFolder();
    const QString start =
        locations.isDefaultRoot() ? locations.homeFolder().value_or(volume) : volume;
    const QStringList chosen = m_itemActions.chooseFoldersToScan(start);
    if (chosen.isEmpty())
        return;
    // The scan reads paths of the scanned system: a folder of this machine is taken only when
    // it lies on the volume, and mapped as the command line maps --path.
    QStringList folders;
    for (const QString &folder : chosen) {
        const QString path = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
        // On a split disk either half is the volume.
        const auto below = [&path](const QString &root) {
            return path == root || path.startsWith(root + QLatin1Char('/'));
        };
        const bool onVolume = locations.isDefaultRoot() || below(volume) ||
                              (locations.dataRoot &&
                               below(QDir::cleanPath(QDir(*locations.dataRoot).absolutePath())));
        if (!onVolume) {
            m_itemActions.showFolderOffVolume(path, volume);
            return;
        }
        folders << locations.onSystem(path);
    }
    m_session.startScan(folders);
}

void ScanCoordinator::loadUITestSeedIfRequested()
{
    loadDemoSeedIfRequested(m_launchArguments, m_session, m_results);
}

void ScanCoordinator::exportReport(ExportFormat format)
{
    ScanContext context;
    context.machine = m_systemInfo.machine;
    context.locations = m_session.locations();
    m_itemActions.exportReport(m_results.items(), format, context);
}

} // namespace archvane
