#pragma once

#include "model/recommendation.h"
#include "model/scan_item.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace archvane {

// The software of which both a native and an Intel-only copy are installed, as keys
// "bid:" + bundle identifier and "nk:" + lower-cased name + "|" + serialised kind.
// Built once from an item list; the one way to an item's recommendation.
class NativeCounterparts {
public:
    NativeCounterparts() = default;
    static NativeCounterparts fromItems(const QList<ScanItem> &items);

    // Gathers the items one at a time, for a list that is read item by item and never held.
    class Builder {
    public:
        void add(const ScanItem &item);
        NativeCounterparts build() const;

    private:
        // Which of the two statuses that make a pair a group has seen.
        struct GroupStatuses {
            bool native = false;
            bool needsRosetta = false;
        };
        QHash<QString, GroupStatuses> m_byIdentifier;
        QHash<QString, GroupStatuses> m_byNameAndKind;
    };

    static QString bundleIdentifierKey(const QString &bundleIdentifier);
    static QString nameKindKey(const QString &name, ItemKind kind);

    const QSet<QString> &keys() const { return m_keys; }
    // Whether a native version of this item's software is installed. Does not look at
    // the item's own status: a native member of such a pair answers true as well.
    bool hasNativeCounterpart(const ScanItem &item) const;
    Recommendation recommendation(const ScanItem &item) const;
    // The recommendation's urgency, without its texts.
    Urgency urgency(const ScanItem &item) const;

    bool operator==(const NativeCounterparts &) const = default;

private:
    QSet<QString> m_keys;
};

} // namespace archvane
