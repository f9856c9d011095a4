#pragma once

#include "coordinator/item_actions.h"
#include "coordinator/platform_actions.h"
#include "coordinator/result_list.h"
#include "coordinator/scan_session.h"
#include "coordinator/update_checks.h"
#include "model/scan_item.h"
#include "model/system_info.h"

#include <QCoreApplication>
#include <QObject>
#include <QStringList>

namespace archvane {

class ScanCacheStore;

// What a coordinator is started with besides its collaborators: where scans look, the
// scan and the Full Disk Access probe (both replaceable for tests), and the launch
// arguments, in which "UITEST_SEED_DATA" and "UITEST_AUTOMATE_PROGRAM_FILTER" are looked for.
struct ScanCoordinatorSetup : ScanSessionSetup {
    QStringList launchArguments = QCoreApplication::arguments();
};

// The one central state object of the application, on the UI thread: it owns the parts and
// puts them together. Views read the parts through const references and connect to their
// signals (only real changes notify, except progress and options, which notify on every
// assignment):
//   ResultList    the items with the filter, search and selection state, the
//                 native-counterpart keys and every list and count derived from them;
//   ScanSession   the scan lifecycle, the cache restore and save, the stability log and
//                 the Full Disk Access probe;
// and change them through the command side of each part, which does the job itself:
//   filters()       the filter, search and selection state of the result list;
//   scans()         starting scans, the options, the stability log;
//   updateChecks()  the update checks of store and Sparkle items;
//   actions()       the platform actions.
// The coordinator's own commands are the ones that take more than one part.
class ScanCoordinator : public QObject {
    Q_OBJECT

public:
    // Probes the system it describes (this machine, or the Mac of the volume below the scan
    // root) and starts reading the cached scan: the window can show at once. When the file
    // has been read (session().isRestoring() false) its scan is in the list if the file was
    // usable, and "coordinator_init" has been logged. The actions must outlive the
    // coordinator.
    ScanCoordinator(ScanCacheStore cacheStore, PlatformActions &actions,
                    ScanCoordinatorSetup setup = {}, QObject *parent = nullptr);
    // A running scan is told to stop and waited for; its result and late progress are dropped.
    ~ScanCoordinator() override = default;

    const ResultList &results() const { return m_results; }
    const ScanSession &session() const { return m_session; }
    const SystemInfo &systemInfo() const { return m_systemInfo; }

    FilterCommands &filters() { return m_results; }
    ScanCommands &scans() { return m_session; }
    UpdateChecks &updateChecks() { return m_updateChecks; }
    ItemActions &actions() { return m_itemActions; }

    // Asks for folders and scans them for the native code of packages (unless a scan runs
    // or the chooser was cancelled).
    void scanFolders();
    void loadUITestSeedIfRequested();
    // The report of the whole list, whatever the filters, through the save panel. The app
    // keeps no record of the folders a scan could not read, so its reports claim nothing
    // about completeness.
    void exportReport(ExportFormat format);
    // Replaces the list as a whole, with its hooks (a result that came from elsewhere).
    void setItems(const QList<ScanItem> &items) { m_results.setItems(items); }

private:
    QStringList m_launchArguments;
    SystemInfo m_systemInfo;
    // The session and the checks hold the list: it is made first and goes last.
    ResultList m_results;
    ScanSession m_session;
    UpdateChecks m_updateChecks;
    ItemActions m_itemActions;
};

} // namespace archvane
