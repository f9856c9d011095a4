#include "coordinator/scan_coordinator.h"

#include "coordinator/demo_seed.h"

namespace archvane {

ScanCoordinator::ScanCoordinator(ScanCacheStore cacheStore, PlatformActions &actions,
                                 ScanCoordinatorSetup setup, QObject *parent)
    : QObject(parent), m_launchArguments(std::move(setup.launchArguments)),
      m_systemInfo(SystemInfo::describing(setup.locations)),
      m_session(m_results, std::move(cacheStore), std::move(setup)), m_updateChecks(m_results),
      m_itemActions(actions)
{
    connect(&m_results, &ResultList::selectionSanitized, this,
            [this] { m_session.logEvent(QStringLiteral("selection_sanitized")); });
    m_session.restoreCachedScan([this] { m_session.logEvent(QStringLiteral("coordinator_init")); });
}

void ScanCoordinator::scanFolders()
{
    if (m_session.isScanning())
        return;
    if (const QStringList folders = m_itemActions.chooseFoldersToScan(); !folders.isEmpty())
        m_session.startScan(folders);
}

void ScanCoordinator::loadUITestSeedIfRequested()
{
    loadDemoSeedIfRequested(m_launchArguments, m_session, m_results);
}

} // namespace archvane
