/*
 * Builds the application's central state object from its parts and passes their changes on to the
 * views. The constructor creates the parts, forwards their signals as its own and then starts the
 * cache restore. Session and update checks share one result list, so whatever they store there
 * reaches the views through the list's signals.
 */
#include "coordinator/scan_coordinator.h"

#include "coordinator/demo_seed.h"

namespace archvane {

// The order of the initializers matters: the launch arguments and the locations are taken from
// setup before the session moves its own part out of it.
ScanCoordinator::ScanCoordinator(ScanCacheStore cacheStore, PlatformActions &actions,
                                 ScanCoordinatorSetup setup, QObject *parent)
    : QObject(parent), m_launchArguments(std::move(setup.launchArguments)),
      m_systemInfo(SystemInfo::describing(setup.locations)),
      m_session(m_results, std::move(cacheStore), std::move(setup)), m_updateChecks(m_results),
      m_itemActions(actions)
{
    // The parts tell of their changes; the face tells its views.
    connect(&m_results, &ResultList::itemsChanged, this, &ScanCoordinator::itemsChanged);
    connect(&m_results, &ResultList::statusFilterChanged, this,
            &ScanCoordinator::statusFilterChanged);
    connect(&m_results, &ResultList::kindFilterChanged, this, &ScanCoordinator::kindFilterChanged);
    connect(&m_results, &ResultList::vendorFilterChanged, this,
            &ScanCoordinator::vendorFilterChanged);
    connect(&m_results, &ResultList::searchTextChanged, this, &ScanCoordinator::searchTextChanged);
    connect(&m_results, &ResultList::selectionChanged, this, &ScanCoordinator::selectionChanged);
    connect(&m_results, &ResultList::nativeCounterpartKeysChanged, this,
            &ScanCoordinator::nativeCounterpartKeysChanged);
    // Has no matching signal here: views learn of the cleared selection from selectionChanged,
    // which comes first, and this only adds the log entry.
    connect(&m_results, &ResultList::selectionSanitized, this,
            [this] { logEvent(QStringLiteral("selection_sanitized")); });
    connect(&m_session, &ScanSession::isScanningChanged, this, &ScanCoordinator::isScanningChanged);
    connect(&m_session, &ScanSession::isRestoringChanged, this,
            &ScanCoordinator::isRestoringChanged);
    connect(&m_session, &ScanSession::progressChanged, this, &ScanCoordinator::progressChanged);
    connect(&m_session, &ScanSession::hasScannedOnceChanged, this,
            &ScanCoordinator::hasScannedOnceChanged);
    connect(&m_session, &ScanSession::lastScanDateChanged, this,
            &ScanCoordinator::lastScanDateChanged);
    connect(&m_session, &ScanSession::hasFullDiskAccessChanged, this,
            &ScanCoordinator::hasFullDiskAccessChanged);
    connect(&m_session, &ScanSession::optionsChanged, this, &ScanCoordinator::optionsChanged);
    connect(&m_session, &ScanSession::scanTaskChanged, this, &ScanCoordinator::scanTaskChanged);

    // Comes after the connections because the session can emit isRestoringChanged within this
    // call. Without a cache file location the callback also runs at once, otherwise later from the
    // event loop.
    m_session.restoreCachedScan([this] { logEvent(QStringLiteral("coordinator_init")); });
}

void ScanCoordinator::scanFolders()
{
    // Checked before the chooser opens; startScan checks again, so a scan begun meanwhile is not
    // disturbed.
    if (isScanning())
        return;
    // An empty list must not be passed on: startScan would take it as an ordinary scan without
    // chosen folders.
    if (const QStringList folders = m_itemActions.chooseFoldersToScan(); !folders.isEmpty())
        m_session.startScan(folders);
}

void ScanCoordinator::loadUITestSeedIfRequested()
{
    loadDemoSeedIfRequested(m_launchArguments, m_session, m_results);
}

} // namespace archvane
