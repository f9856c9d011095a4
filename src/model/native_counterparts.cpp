#include "model/native_counterparts.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace archvane {
namespace {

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

// A package of a folder scan is part of its project or folder: a native one of the same name
// elsewhere replaces none of it (the "bin" of one keg is not the "bin" of another, one
// project's module not another's). Packages pair by bundle identifier only.
bool pairsByName(const ScanItem &item) { return item.kind != ItemKind::package; }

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
    // Each key an item has (its bundle identifier, its name, a formula's tools) is first only
    // a hash: a key text per item would cost a long list a fifth of its own size. A pair's two
    // items share the hash of its key, so only items whose key hash another key shares go to
    // the builder, which makes their keys and pairs them. Only native and Intel-only items
    // can make a pair.
    struct Entry {
        size_t hash;
        qsizetype item;
    };
    std::vector<Entry> entries;
    for (qsizetype at = 0; at < items.size(); ++at) {
        const ScanItem &item = items[at];
        if (item.status != CompatibilityStatus::native &&
            item.status != CompatibilityStatus::needsRosetta)
            continue;
        if (item.bundleIdentifier)
            entries.push_back({qHash(*item.bundleIdentifier, 1), at});
        if (!pairsByName(item))
            continue;
        entries.push_back({qHashMulti(2, item.name.toLower(), int(item.kind)), at});
        for (const QString &tool : toolNamesOf(item))
            entries.push_back({qHashMulti(2, tool.toLower(), int(item.kind)), at});
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry &a, const Entry &b) { return a.hash < b.hash; });
    Builder builder;
    for (auto run = entries.begin(); run != entries.end();) {
        const auto end = std::find_if(
            run, entries.end(), [run](const Entry &entry) { return entry.hash != run->hash; });
        if (end - run > 1) {
            for (auto entry = run; entry != end; ++entry)
                builder.add(items[entry->item]);
        }
        run = end;
    }
    return builder.build();
}

void NativeCounterparts::Builder::add(const ScanItem &item)
{
    const auto note = [status = item.status](GroupStatuses &group) {
        group.native = group.native || status == CompatibilityStatus::native;
        group.needsRosetta = group.needsRosetta || status == CompatibilityStatus::needsRosetta;
    };
    if (item.bundleIdentifier)
        note(m_byIdentifier[bundleIdentifierKey(*item.bundleIdentifier)]);
    if (!pairsByName(item))
        return;
    note(m_byNameAndKind[nameKindKey(item.name, item.kind)]);
    for (const QString &tool : toolNamesOf(item))
        note(m_byNameAndKind[nameKindKey(tool, item.kind)]);
}

NativeCounterparts NativeCounterparts::Builder::build() const
{
    NativeCounterparts counterparts;
    for (const auto *groups : {&m_byIdentifier, &m_byNameAndKind}) {
        for (auto it = groups->cbegin(); it != groups->cend(); ++it) {
            if (it->native && it->needsRosetta)
                counterparts.m_keys.insert(it.key());
        }
    }
    return counterparts;
}

bool NativeCounterparts::hasNativeCounterpart(const ScanItem &item) const
{
    if (item.bundleIdentifier && m_keys.contains(bundleIdentifierKey(*item.bundleIdentifier)))
        return true;
    if (!pairsByName(item))
        return false;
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
    return Recommendation::make(
        item.status, item.hasHiddenRosettaDependency(), hasNativeCounterpart(item),
        item.updateSource == UpdateSource::homebrew, item.architecture, item.kind);
}

} // namespace archvane
