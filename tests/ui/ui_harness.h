#pragma once

#include "coordinator/platform_actions.h"
#include "coordinator/scan_coordinator.h"
#include "model/scan_item.h"
#include "support/temp_dir.h"

#include <QColor>
#include <QStringList>
#include <QUrl>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace archvane::test {

// Platform actions that only record what the views asked for.
class RecordingActions : public PlatformActions {
public:
    void revealInFileManager(const QString &path) override { revealed.append(path); }
    void openUrl(const QUrl &url) override { opened.append(url); }
    void openTerminal() override { ++terminals; }
    void copyToClipboard(const QString &text) override { copied.append(text); }
    std::optional<QString> chooseSaveLocation(const QString &defaultName) override
    {
        savePrompts.append(defaultName);
        return saveTo;
    }
    void showSaveFailure(const QString &path, const QString &reason) override
    {
        saveFailures.append(path + QStringLiteral(": ") + reason);
    }
    QStringList chooseFolders(const QString &startFolder) override
    {
        ++folderPrompts;
        chooserStarts << startFolder;
        return chosenFolders;
    }
    void showFolderOffVolume(const QString &folder, const QString &volume) override
    {
        notices << QStringLiteral("off volume: ") + folder + QStringLiteral(" / ") + volume;
    }
    void showNothingFoundInFolders(const QStringList &folders) override
    {
        notices << QStringLiteral("nothing found: ") + folders.join(QLatin1Char(','));
    }
    void showScanNotKept(const QString &reason) override
    {
        notices << QStringLiteral("not kept: ") + reason;
    }

    int folderPrompts = 0;
    QStringList chooserStarts;
    QStringList chosenFolders; // none: the user cancels the folder chooser
    QStringList revealed;
    QList<QUrl> opened;
    int terminals = 0;
    QStringList copied;
    QStringList savePrompts;
    std::optional<QString> saveTo; // none: the user cancels the save panel
    QStringList saveFailures;      // "path: reason"
    QStringList notices;           // "off volume: …", "nothing found: …"
};

// The scan the coordinator runs in the tests: returns `result`, and while the gate is
// closed it waits, so a test can look at the window during a scan.
struct FakeScan {
    QList<ScanItem> result;
    QList<ScanProgress> progress; // reported before the scan waits at the gate
    int runs = 0;
    QStringList folders;     // of the last run
    bool realEngine = false; // the scan engine itself, on the options and locations given
    std::mutex mutex;
    std::condition_variable changed;
    bool gateOpen = true;

    void closeGate();
    void openGate();
};

// A coordinator on a temporary data folder (cache, stability log, settings), with
// recording platform actions, a fake scan and a Full Disk Access probe that answers
// what the test says (granted unless told otherwise), scanning "/" unless told another
// root; German view texts. The harness is ready once the cache file has been read, unless
// the test is to see that happen.
class UiHarness {
public:
    enum class DiskAccess { granted, denied };

    enum class Restore { waitForIt, leavePending };

    explicit UiHarness(QStringList launchArguments = {},
                       std::optional<QList<ScanItem>> cachedItems = std::nullopt,
                       DiskAccess access = DiskAccess::granted, ScanLocations locations = {},
                       Restore restore = Restore::waitForIt);
    ~UiHarness();

    ScanCoordinator &coordinator() { return *m_coordinator; }
    RecordingActions &actions() { return m_actions; }
    FakeScan &scan() { return *m_scan; }
    int scanRuns() const;
    // The probe's answer from now on (it runs again after every finished scan).
    void setDiskAccess(DiskAccess access) { *m_access = access; }

    // Lets a held scan end and waits until the coordinator has its result.
    void finishScan();
    // The event names in the stability log so far, in order. Logs a marker and waits for
    // it, so every event logged before the call is on disk.
    QStringList loggedEvents();
    int count(const QString &event);

private:
    TempDir m_dir;
    RecordingActions m_actions;
    std::shared_ptr<FakeScan> m_scan = std::make_shared<FakeScan>();
    std::shared_ptr<DiskAccess> m_access;
    std::unique_ptr<ScanCoordinator> m_coordinator;
    int m_markers = 0;
    bool m_testMode = false;
};

// A scanned item with the fields the views care about; the rest stays absent.
struct ItemSpec {
    QString name{};
    CompatibilityStatus status = CompatibilityStatus::native;
    ItemKind kind = ItemKind::application;
    std::optional<QString> vendor{};
    UpdateSource updateSource = UpdateSource::developerID;
    QStringList helpers{};
    QList<CPUArch> architectures{};
};
ScanItem makeItem(const ItemSpec &spec);

// The contrast of two colours as the web's accessibility guidelines define it (1 to 21).
double contrastRatio(const QColor &a, const QColor &b);

} // namespace archvane::test
