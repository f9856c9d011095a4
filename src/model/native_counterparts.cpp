#include "model/native_counterparts.h"

#include <QHash>

#include <algorithm>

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

// The names of the tools a Homebrew formula installs in bin or sbin (bin/gls of coreutils is
// the same tool as a native gls); none for any other item.
QStringList toolNamesOf(const ScanItem &item)
{
    QStringList names;
    if (item.updateSource != UpdateSource::homebrew)
        return names;
    for (const QString &file : item.rosettaHelpers) {
        const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
        const QStringView folder = QStringView(file).left(std::max<qsizetype>(slash, 0));
        if (folder == u"bin" || folder == u"sbin")
            names.append(file.mid(slash + 1));
    }
    return names;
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
        for (const QString &tool : toolNamesOf(item))
            byNameAndKind[nameKindKey(tool, item.kind)].add(item.status);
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
    const auto paired = [&](const QString &name) {
        return m_keys.contains(nameKindKey(name, item.kind));
    };
    if (paired(item.name))
        return true;
    // A formula is replaced only when every tool it installs is: one native tool of the same
    // name stands in for that tool, not for the rest of the formula.
    const QStringList tools = toolNamesOf(item);
    return !tools.isEmpty() && std::all_of(tools.begin(), tools.end(), paired);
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
                                hasNativeCounterpart(item),
                                item.updateSource == UpdateSource::homebrew, item.architecture);
}

} // namespace archvane
