/*
 * Builds a list of scan items from fixed texts and the item's index, without random numbers or the
 * clock, so equal counts give equal lists. Different remainders of the index choose the kind,
 * architecture, vendor and update source, which mixes their combinations. The architecture is
 * settled first because the status is computed from it.
 */
#pragma once

// The scan result the persistence and start-up benchmarks store in the cache.
#include "model/scan_item.h"

#include <QList>

namespace archvane::bench {

// A realistic mix: mostly native apps, a share of Intel, universal and broken ones,
// every optional value present on most items.
inline QList<ScanItem> cachedScanResult(int count)
{
    QList<ScanItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        ScanItem item;
        item.name = QStringLiteral("Application %1").arg(i);
        item.path = QStringLiteral("/Applications/Folder %1/Application %2.app").arg(i % 97).arg(i);
        item.kind = i % 5 == 0 ? ItemKind::commandLineTool : ItemKind::application;
        switch (i % 4) {
        case 0:
            item.architecture = {{CPUArch::arm64}, true};
            break;
        case 1:
            item.architecture = {{CPUArch::x86_64}, true};
            break;
        case 2:
            item.architecture = {{CPUArch::x86_64, CPUArch::arm64}, true};
            item.rosettaHelpers = {QStringLiteral("Contents/Helpers/agent %1").arg(i)};
            break;
        default:
            // Remainder 3 of 4 splits in two: i = 3 is an i386 app, i = 7 is not Mach-O at all.
            item.architecture = i % 8 == 3 ? ArchitectureReport{{CPUArch::i386}, true}
                                           : ArchitectureReport::notMachO();
        }
        item.status = item.architecture.status();
        item.bundleIdentifier = QStringLiteral("com.example.app%1").arg(i);
        item.version = QStringLiteral("%1.%2").arg(i % 10).arg(i % 7);
        item.buildNumber = QString::number(1000 + i);
        // Every third item, starting with the first, keeps the default vendor, so the absent case
        // is covered too.
        if (i % 3 != 0)
            item.vendor = QStringLiteral("Vendor %1; Ltd.").arg(i % 50);
        // Padded to six digits: i = 57 gives TEAM000007.
        item.teamIdentifier = QStringLiteral("TEAM%1").arg(i % 50, 6, 10, QLatin1Char('0'));
        item.categoryDescription = QStringLiteral("Productivity");
        item.sizeOnDisk = 1000000LL * (i % 500);
        item.lastModified = QDateTime::fromSecsSinceEpoch(1700000000 + i, Qt::UTC);
        // Odd items use Sparkle, and the same test below gives exactly those a feed URL.
        item.updateSource = i % 2 ? UpdateSource::sparkle : UpdateSource::developerID;
        if (i % 2)
            item.sparkleFeedURL = QStringLiteral("https://example.com/%1/appcast.xml").arg(i);
        items.append(item);
    }
    return items;
}

} // namespace archvane::bench
