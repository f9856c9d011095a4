/*
 * Builds scan snapshots whose content follows from one generation number, and reads that number
 * back from the scan time alone. Both directions measure seconds from the same fixed start.
 */
#include "support/numbered_snapshot.h"

#include <QUuid>

#include <limits>

namespace archvane::test {
namespace {

const QDateTime kFirstScan(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
constexpr int kItems = 800;

} // namespace

CachedScanSnapshot numberedSnapshot(int generation)
{
    CachedScanSnapshot snapshot;
    // Generation 90 is stamped 00:01:30 on the first day, and secsTo() later turns that back into
    // 90.
    snapshot.scannedAt = kFirstScan.addSecs(generation);
    snapshot.options.includeSystemApps = generation % 2 == 0;
    snapshot.items.reserve(kItems);
    for (int i = 0; i < kItems; ++i) {
        ScanItem item;
        // Generation and index together form the id: unique within a snapshot, and the same again
        // when the generation is rebuilt.
        item.id =
            QUuid(static_cast<uint>(generation), static_cast<ushort>(i), 0, 1, 2, 3, 4, 5, 6, 7, 8);
        item.name = QStringLiteral("Programm %1 der Generation %2").arg(i).arg(generation);
        item.path = QStringLiteral("/Applications/Programm %1.app").arg(i);
        item.kind = ItemKind::application;
        item.architecture = {{CPUArch::x86_64}, true};
        item.status = CompatibilityStatus::needsRosetta;
        item.bundleIdentifier = QStringLiteral("de.example.p%1").arg(i);
        item.version = QStringLiteral("%1.%2").arg(generation).arg(i);
        item.vendor = QStringLiteral("Beispiel GmbH");
        // Generation 2 covers the sizes 1600 to 2399 and generation 3 starts at 2400; the cast
        // keeps the product in 64 bits.
        item.sizeOnDisk = static_cast<qint64>(generation) * kItems + i;
        item.updateSource = UpdateSource::developerID;
        item.updateResult = UpdateCheckResult::upToDate(item.version.value());
        snapshot.items.append(std::move(item));
    }
    return snapshot;
}

std::optional<int> snapshotGeneration(const CachedScanSnapshot &snapshot)
{
    const qint64 seconds = kFirstScan.secsTo(snapshot.scannedAt);
    if (seconds < 0 || seconds > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(seconds);
}

} // namespace archvane::test
