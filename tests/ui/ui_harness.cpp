/*
 * Builds a ScanCoordinator that a UI test can drive on folders of its own, and adds helpers for
 * scan items and colour contrast. The constructor prepares the application, the folders, the
 * language and the cache file first and creates the coordinator last, since that one restores from
 * the cache. Scans go through a callable that shares a FakeScan with the test: its mutex guards
 * the run count and the gate, and its condition variable holds a scan until the gate opens.
 * Reading the log depends on a numbered marker that is written first and then waited for.
 */
#include "ui_harness.h"

#include "persistence/scan_cache_store.h"
#include "persistence/stability_logger.h"
#include "scan/scan_engine.h"
#include "ui/view_text.h"
#include "widget_application.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace archvane::test {

void FakeScan::closeGate()
{
    std::lock_guard lock(mutex);
    gateOpen = false;
}

// Notifies after the lock is released, so a woken scan can take the mutex at once.
void FakeScan::openGate()
{
    {
        std::lock_guard lock(mutex);
        gateOpen = true;
    }
    changed.notify_all();
}

UiHarness::UiHarness(QStringList launchArguments, std::optional<QList<ScanItem>> cachedItems,
                     DiskAccess access, ScanLocations locations, Restore restore)
    : m_access(std::make_shared<DiskAccess>(access))
{
    widgetApplication();
    // Settings, the cache and the stability log of this test only (test mode would send
    // them to one folder shared by all tests).
    m_testMode = QStandardPaths::isTestModeEnabled();
    QStandardPaths::setTestModeEnabled(false);
    qputenv("XDG_DATA_HOME", m_dir.mkdir(u"data"_s).toUtf8());
    qputenv("XDG_CONFIG_HOME", m_dir.mkdir(u"config"_s).toUtf8());
    ViewLanguage::instance().setLanguage(AppLanguage::german);

    const QString cacheFile = m_dir.file(u"scan-cache-v1.json"_s);
    // Without a value no cache is saved; an empty list still saves one, with no items in it.
    if (cachedItems) {
        EXPECT_TRUE(ScanCacheStore(cacheFile).save(*cachedItems, ScanOptions(),
                                                   QDateTime::currentDateTimeUtc()));
    }

    ScanCoordinatorSetup setup;
    setup.locations = std::move(locations);
    setup.launchArguments = QStringList{u"archvane"_s} + launchArguments;
    // The callable holds its own reference, so the FakeScan lives as long as a scan may still use
    // it.
    std::shared_ptr<FakeScan> scan = m_scan;
    setup.scan = [scan](const ScanOptions &options, const ScanLocations &locations,
                        std::stop_token stop, const ScanProgressCallback &report) {
        std::unique_lock lock(scan->mutex);
        // Counted at the start, so scanRuns() already includes a scan that is held at the gate.
        ++scan->runs;
        scan->folders = options.folders;
        if (scan->realEngine) {
            // The real scan runs unlocked, so scanRuns() and openGate() do not block for its
            // length; gate, progress and result play no part in it.
            lock.unlock();
            return ScanEngine::scan(options, locations, std::move(stop), report).items;
        }
        for (const ScanProgress &step : scan->progress)
            report(step);
        // Waiting releases the mutex but does not look at the stop token: a cancelled scan stays
        // here until openGate().
        scan->changed.wait(lock, [&] { return scan->gateOpen; });
        return scan->result;
    };
    setup.probeFullDiskAccess = [access = m_access] { return *access == DiskAccess::granted; };
    m_coordinator = std::make_unique<ScanCoordinator>(ScanCacheStore(cacheFile), m_actions, setup);
    if (restore == Restore::waitForIt)
        QTRY_VERIFY_WITH_TIMEOUT(!m_coordinator->session().isRestoring(), 5000);
}

UiHarness::~UiHarness()
{
    // A scan held at the gate can't return by itself, so it is released before the coordinator
    // goes.
    m_scan->openGate();
    m_coordinator.reset();
    QStandardPaths::setTestModeEnabled(m_testMode);
}

int UiHarness::scanRuns() const
{
    std::lock_guard lock(m_scan->mutex);
    return m_scan->runs;
}

void UiHarness::finishScan()
{
    // The gate stays open afterwards; a later scan is held only after another closeGate().
    m_scan->openGate();
    QTRY_VERIFY_WITH_TIMEOUT(!m_coordinator->session().isScanning(), 5000);
}

QStringList UiHarness::loggedEvents()
{
    // A new number per call, so the marker of an earlier call can't end the wait too early.
    const QString marker = u"test_marker_"_s + QString::number(++m_markers);
    m_coordinator->scans().logEvent(marker);
    const QString path = m_coordinator->session().logger().logFileURL().value_or(QString());
    static const QRegularExpression name(u"\\] event=(\\S+)"_s);
    QStringList events;
    // The logger writes on its own thread, in order: once the marker is there, so is
    // everything logged before it.
    const bool written = QTest::qWaitFor(
        [&] {
            // Each attempt reads the whole file again, so the names of the last attempt must go
            // first.
            events.clear();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            for (const QByteArray &line : file.readAll().split('\n')) {
                const auto match = name.match(QString::fromUtf8(line));
                if (match.hasMatch())
                    events.append(match.captured(1));
            }
            return events.contains(marker);
        },
        3000);
    EXPECT_TRUE(written) << "stability log " << path.toStdString();
    // The file keeps the markers of earlier calls too, so all are removed, not just the newest.
    events.removeIf([](const QString &event) { return event.startsWith(u"test_marker_"_s); });
    return events;
}

int UiHarness::count(const QString &event) { return int(loggedEvents().count(event)); }

ScanItem makeItem(const ItemSpec &spec)
{
    ScanItem item;
    item.name = spec.name;
    item.path = u"/Applications/"_s + spec.name + u".app"_s;
    item.kind = spec.kind;
    item.status = spec.status;
    item.vendor = spec.vendor;
    item.updateSource = spec.updateSource;
    item.rosettaHelpers = spec.helpers;
    item.architecture.isMachO = true;
    item.architecture.architectures = spec.architectures;
    // Without given architectures the status decides: needsRosetta gives x86_64, any other status
    // arm64, incompatible included.
    if (spec.architectures.isEmpty()) {
        item.architecture.architectures = {
            spec.status == CompatibilityStatus::needsRosetta ? CPUArch::x86_64 : CPUArch::arm64};
    }
    return item;
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &colour) {
        const auto channel = [](double value) {
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
               0.0722 * channel(colour.blueF());
    };
    const double lighter = std::max(luminance(a), luminance(b));
    const double darker = std::min(luminance(a), luminance(b));
    // Black and white give (1 + 0.05) / (0 + 0.05) = 21, two equal colours 1; the order of the
    // arguments does not matter.
    return (lighter + 0.05) / (darker + 0.05);
}

} // namespace archvane::test
