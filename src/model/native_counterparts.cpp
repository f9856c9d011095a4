#include "model/native_counterparts.h"

#include <QHash>

namespace archvane {
namespace {

// Which of the two statuses that make a pair a group has seen.
struct GroupStatuses {
    bool native = false;
    bool needsRosetta = false;

    void add(CompatibilityStatus status)
    {
        native = native || status == CompatibilityStatus::native;
        needsRosetta = needsRosetta || status == CompatibilityStatus::needsRosetta;
    }
};

void addPairs(const QHash<QString, GroupStatuses> &groups, QSet<QString> &keys)
{
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        if (it->native && it->needsRosetta)
            keys.insert(it.key());
    }
}

} // namespace

QString NativeCounterparts::bundleIdentifierKey(const QString &bundleIdentifier)
{
    return QStringLiteral("bid:") + bundleIdentifier;
}

// QString::toLower is Unicode lower-casing without regard to the locale.
QString NativeCounterparts::nameKindKey(const QString &name, ItemKind kind)
{
    return QStringLiteral("nk:") + name.toLower() + QLatin1Char('|') + serializedName(kind);
}

NativeCounterparts NativeCounterparts::fromItems(const QList<ScanItem> &items)
{
    QHash<QString, GroupStatuses> byIdentifier;
    QHash<QString, GroupStatuses> byNameAndKind;
    for (const ScanItem &item : items) {
        if (item.bundleIdentifier)
            byIdentifier[bundleIdentifierKey(*item.bundleIdentifier)].add(item.status);
        byNameAndKind[nameKindKey(item.name, item.kind)].add(item.status);
    }
    NativeCounterparts counterparts;
    addPairs(byIdentifier, counterparts.m_keys);
    addPairs(byNameAndKind, counterparts.m_keys);
    return counterparts;
}

bool NativeCounterparts::hasNativeCounterpart(const ScanItem &item) const
{
    if (item.bundleIdentifier && m_keys.contains(bundleIdentifierKey(*item.bundleIdentifier)))
        return true;
    return m_keys.contains(nameKindKey(item.name, item.kind));
}

Urgency NativeCounterparts::urgency(const ScanItem &item) const
{
    // The counterpart only matters for an item that needs Rosetta; the key lookup is the
    // costly part, so it is left out for the others.
    const bool counterpart =
        item.status == CompatibilityStatus::needsRosetta && hasNativeCounterpart(item);
    return Recommendation::urgencyOf(item.status, item.hasHiddenRosettaDependency(), counterpart);
}

Recommendation NativeCounterparts::recommendation(const ScanItem &item) const
{
    return Recommendation::make(item.status, item.hasHiddenRosettaDependency(),
                                hasNativeCounterpart(item));
}

} // namespace archvane
