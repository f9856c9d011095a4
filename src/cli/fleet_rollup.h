#pragma once

#include "model/native_counterparts.h"
#include "model/scan_item.h"
#include "model/urgency.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <unordered_map>
#include <vector>

namespace archvane::cli {

// What tells a machine from the others, of one size however long the names it is made of:
// the first 128 bits of the SHA-256 of its key (MachineReport::machineKey).
using MachineDigest = std::array<quint8, 16>;
MachineDigest machineDigest(const QString &machineKey);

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
    QString machine; // its name
    MachineDigest digest{};
    QList<Finding> needingAttention;
    QStringList fullyNative; // keys of software with a copy that is native without Intel parts
};

// Judges the items of one machine as they are read, each against the native copies on the
// same machine as the scan report does. Of an item it keeps only its finding, and that only
// for one that needs attention or may (one that needs Rosetta is judged once every item is
// in: a native copy may still come).
class MachineJudge {
public:
    void add(const ScanItem &item);
    MachineSummary summary(const QString &machine, const QString &machineKey) const;

private:
    struct Candidate {
        MachineSummary::Finding finding;
        // For one that needs Rosetta: what its native copy is looked up by.
        bool waits = false;
        ItemKind kind = ItemKind::other;
        UpdateSource updateSource = UpdateSource::unknown;
        QStringList rosettaHelpers;
    };
    NativeCounterparts::Builder m_counterparts;
    std::vector<Candidate> m_candidates;
    QSet<QString> m_fullyNative;
};

// One row of the roll-up: a piece of software that needs attention on at least one machine.
struct SoftwareRollup {
    QString name;
    std::optional<QString> bundleIdentifier;
    std::optional<QString> vendor;
    qsizetype machineCount = 0; // the machines on which it needs attention
    // Their ids (FleetRollup::machineName) in the order of their names, when the roll-up
    // lists them: a name is kept once however many rows it is in.
    std::vector<int> machines;
    QStringList versions; // the versions of those copies, sorted
    CompatibilityStatus status = CompatibilityStatus::unknown; // of the most urgent copy
    Urgency urgency = Urgency::unknown;                        // the most urgent
    bool nativeVersionExists = false;                          // some machine runs it fully native
};

// Gathers the machines' summaries, each with the place of its file in the roll-up's order. A
// machine (by its digest) given twice counts once. What is kept of a machine is its digest
// and the place of its first file, and, when the rows are to list the machines, its name
// once it needs attention somewhere.
class FleetRollup {
public:
    enum class MachineNames { counted, listed };
    explicit FleetRollup(MachineNames names = MachineNames::listed) : m_names(names) {}

    // The place of the machine's first file, when an earlier file was of the same machine.
    // Files are to be added in their order.
    std::optional<qsizetype> add(const MachineSummary &summary, qsizetype file);

    qsizetype machineCount() const { return static_cast<qsizetype>(m_machines.size()); }
    // Most machines first, then by name. The rows are handed over, not copied: what was
    // gathered for them is gone afterwards.
    QList<SoftwareRollup> takeRows();
    // The name of a machine of a row.
    QStringView machineName(int id) const;

private:
    struct Entry {
        QString name;
        std::optional<QString> bundleIdentifier;
        std::optional<QString> vendor;
        std::vector<int> machines; // ids of the machines (Machine::id)
        QStringList versions;
        CompatibilityStatus status = CompatibilityStatus::unknown;
        Urgency urgency = Urgency::unknown;
        bool nativeVersionExists = false;
    };
    struct Machine {
        qsizetype firstFile = 0;
        int id = -1; // once it needs attention somewhere: 0, 1, … (its place in m_nameEnds)
    };
    struct DigestHash {
        size_t operator()(const MachineDigest &digest) const;
    };

    MachineNames m_names;
    std::unordered_map<MachineDigest, Machine, DigestHash> m_machines;
    int m_machinesNeedingAttention = 0;
    // The listed names one after the other, and where each ends: two numbers' worth more
    // than the name's characters, where a list of texts would take some 50 bytes more.
    QString m_nameText;
    std::vector<qsizetype> m_nameEnds;
    QHash<QString, Entry> m_entries;
};

} // namespace archvane::cli
