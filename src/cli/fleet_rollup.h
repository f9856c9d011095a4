#pragma once

#include "model/scan_item.h"
#include "model/urgency.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace archvane::cli {

// What one machine's scan says about each piece of software: the copies that need
// attention there, and which software it runs fully native.
struct MachineSummary {
    struct Finding {
        QString key; // the software: bundle identifier, else name and vendor
        QString name;
        std::optional<QString> bundleIdentifier;
        std::optional<QString> vendor;
        std::optional<QString> version;
        CompatibilityStatus status = CompatibilityStatus::unknown;
        Urgency urgency = Urgency::unknown;
    };
    QString machine;    // its name
    QString machineKey; // what tells it from the others (MachineReport::machineKey)
    QList<Finding> needingAttention;
    QStringList fullyNative; // keys of software with a copy that is native without Intel parts
};

// Judges each item against the native copies on the same machine, as the scan report does.
MachineSummary summarizeMachine(const QString &machine, const QString &machineKey,
                                const QList<ScanItem> &items);

// One row of the roll-up: a piece of software that needs attention on at least one machine.
struct SoftwareRollup {
    QString name;
    std::optional<QString> bundleIdentifier;
    std::optional<QString> vendor;
    QStringList machines; // the machines on which it needs attention, sorted
    QStringList versions; // the versions of those copies, sorted
    CompatibilityStatus status = CompatibilityStatus::unknown; // of the most urgent copy
    Urgency urgency = Urgency::unknown;                        // the most urgent
    bool nativeVersionExists = false;                          // some machine runs it fully native
};

// Gathers the machines' summaries, in any order; a machine (by its key) given twice counts once.
class FleetRollup {
public:
    void add(const MachineSummary &summary);

    qsizetype machineCount() const { return m_machineNames.size(); }
    // Most machines first, then by name.
    QList<SoftwareRollup> rows() const;

private:
    struct Entry {
        QString name;
        std::optional<QString> bundleIdentifier;
        std::optional<QString> vendor;
        std::vector<int> machines;
        QStringList versions;
        CompatibilityStatus status = CompatibilityStatus::unknown;
        Urgency urgency = Urgency::unknown;
        bool nativeVersionExists = false;
    };
    int machineId(const MachineSummary &summary);

    QHash<QString, int> m_machineIds;
    QStringList m_machineNames;
    QHash<QString, Entry> m_entries;
};

} // namespace archvane::cli
