#include "model/native_counterparts.h"

#include <QHash>

#include <algorithm>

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
    Builder builder;
    for (const ScanItem &item : items)
        builder.add(item);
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
