#pragma once

#include "coordinator/platform_actions.h"
#include "coordinator/scan_coordinator.h"
#include "support/isolated_settings.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

#include <QMap>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace archvane::test {

// Records what the coordinator hands to the system; the save panel answers with
// savePanelAnswer (nothing = the user cancels).
class RecordingActions : public PlatformActions {
public:
    void revealInFileManager(const QString &path) override { revealed << path; }
    void openUrl(const QUrl &url) override { opened << url; }
    void openTerminal() override { ++terminalOpened; }
    void copyToClipboard(const QString &text) override { copied << text; }
    std::optional<QString> chooseSaveLocation(const QString &defaultName) override
    {
        savePanelNames << defaultName;
        return savePanelAnswer;
    }
    void showSaveFailure(const QString &path, const QString &reason) override
    {
        saveFailures << path + QStringLiteral(": ") + reason;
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
    int terminalOpened = 0;
    QStringList copied;
    QStringList savePanelNames;
    std::optional<QString> savePanelAnswer;
    QStringList saveFailures; // "path: reason"
    QStringList notices;      // "off volume: …", "nothing found: …", "not kept: …"
};

// One line of the stability log: the event and its details.
struct LogLine {
    QString event;
    QMap<QString, QString> details;
};

// Every coordinator test runs with its own home folder in test mode and its own settings, so
// the cache, the log and the stored options are fresh and no other test process touches them. The
// Full Disk Access probe answers with fullDiskAccess.
class CoordinatorTest : public ::testing::Test {
protected:
    CoordinatorTest();
    ~CoordinatorTest() override;

    // Returns once the cached scan has been read, unless waitForRestore is false.
    std::unique_ptr<ScanCoordinator> makeCoordinator(ScanCoordinatorSetup setup = noArguments(),
                                                     bool waitForRestore = true);
    static ScanCoordinatorSetup noArguments();
    // A session on the list with the default cache store.
    std::unique_ptr<ScanSession> makeSession(ResultList &results, ScanSessionSetup setup = {});
    // Restores the cached scan and returns once the file has been read.
    static void restore(ScanSession &session);

    QString cacheFile() const;
    QString logFile() const;
    // The log's lines once at least count of them are on disk (or what is there after the wait
    // limit).
    QList<LogLine> logLines(qsizetype count) const;
    // The lines of one event, once the log holds a line of lastEvent.
    QList<LogLine> logLinesUntil(const QString &lastEvent) const;

    TempDir home;
    std::optional<IsolatedSettings> settings; // made once the application exists
    RecordingActions actions;
    bool fullDiskAccess = true;

private:
    QByteArray m_previousHome;
};

// An item with the fields the filters and counterparts look at.
ScanItem makeItem(const QString &name, CompatibilityStatus status,
                  ItemKind kind = ItemKind::application,
                  std::optional<QString> bundleIdentifier = std::nullopt,
                  std::optional<QString> vendor = std::nullopt);

QStringList namesOf(const QList<ScanItem> &items);
QStringList eventsOf(const QList<LogLine> &lines);

// Counts the emissions of one change signal (of the coordinator or a part) from now on.
class EmissionCounter {
public:
    template <typename Object, typename Signal> EmissionCounter(Object &object, Signal signal)
    {
        QObject::connect(&object, signal, &object, [count = m_count] { ++*count; });
    }
    int count() const { return *m_count; }

private:
    std::shared_ptr<int> m_count = std::make_shared<int>(0);
};

} // namespace archvane::test
