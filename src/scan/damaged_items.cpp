#include "scan/damaged_items.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringView>

#include <algorithm>
#include <optional>

namespace archvane {
namespace {

// The item whose folder holds path, the innermost first; only prefixes as long as the
// longest item path are looked up, so a file deep below costs no more than the items allow.
std::optional<qsizetype> containingItem(const QHash<QStringView, qsizetype> &byPath,
                                        qsizetype longestPath, QStringView path)
{
    for (qsizetype slash = path.lastIndexOf(u'/'); slash > 0;
         slash = path.lastIndexOf(u'/', slash - 1)) {
        if (slash > longestPath)
            continue;
        if (const auto found = byPath.constFind(path.first(slash)); found != byPath.cend())
            return *found;
    }
    return std::nullopt;
}

ScanItem damagedFileItem(const DamagedMachOFile &file, bool folderScan)
{
    ScanItem item;
    item.name = QFileInfo(file.path).fileName();
    item.path = file.path;
    item.kind = folderScan ? ItemKind::package : file.kind;
    item.status = CompatibilityStatus::unknown;
    item.damage = file.reason;
    return item;
}

} // namespace

QList<ScanItem> itemsShowingDamagedFiles(ScanResult result, bool folderScan)
{
    QList<ScanItem> &items = result.items;
    if (result.damagedFiles.isEmpty())
        return std::move(items);
    items.detach(); // the index below points into the items' paths
    const qsizetype scanned = items.size();
    QHash<QStringView, qsizetype> byPath;
    byPath.reserve(scanned);
    qsizetype longestPath = 0;
    for (qsizetype index = 0; index < scanned; ++index) {
        byPath.insert(items[index].path, index);
        longestPath = std::max(longestPath, items[index].path.size());
    }
    QHash<qsizetype, qsizetype> furtherFiles; // per item, beyond the one its damage names
    QSet<QString> seen;
    QList<ScanItem> ownItems;
    for (const DamagedMachOFile &file : std::as_const(result.damagedFiles)) {
        if (seen.contains(file.path))
            continue;
        seen.insert(file.path);
        const auto owner = containingItem(byPath, longestPath, file.path);
        if (!owner) {
            ownItems.append(damagedFileItem(file, folderScan));
            continue;
        }
        ScanItem &item = items[*owner];
        if (item.damage)
            ++furtherFiles[*owner];
        else
            item.damage = file.path.mid(item.path.size() + 1) + u": " + file.reason;
    }
    // The keys point into the items' paths: done with them before the list changes.
    byPath.clear();
    for (auto further = furtherFiles.cbegin(); further != furtherFiles.cend(); ++further) {
        auto &damage = items[further.key()].damage;
        damage = *damage + u" (+" + QString::number(further.value()) + u')';
    }
    items.append(std::move(ownItems));
    sortForDisplay(items);
    return std::move(items);
}

} // namespace archvane
