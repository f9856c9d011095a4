/*
 * Merges the scans of many machines into one row per software that needs attention somewhere.
 * MachineJudge takes the items of one machine and gives its summary once they are all added,
 * because the verdict on an item that needs Rosetta depends on the others. FleetRollup::add folds
 * each summary into entries shared across machines and matched by software key, and takeRows turns
 * them into sorted rows and empties them. Machines are recognised by a digest of their key and get
 * a small number when they first bring a finding; the rows refer to them by that number.
 */
#include "cli/fleet_rollup.h"

#include <QCryptographicHash>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace archvane::cli {
namespace {

// Without an identifier the name is compared regardless of case but the vendor exactly: "Foo" and
// "foo" by "Acme" share "nv:foo|Acme", while the vendor "ACME" makes another key.
QString softwareKey(const ScanItem &item)
{
    if (item.bundleIdentifier)
        return NativeCounterparts::bundleIdentifierKey(*item.bundleIdentifier);
    return QStringLiteral("nv:") + item.name.toLower() + QLatin1Char('|') +
           item.vendor.value_or(QString());
}

} // namespace

MachineDigest machineDigest(const QString &machineKey)
{
    const QByteArray hash =
        QCryptographicHash::hash(machineKey.toUtf8(), QCryptographicHash::Sha256);
    // SHA-256 yields 32 bytes and the copy takes as many as the digest holds, so MachineDigest
    // must not be larger than that.
    MachineDigest digest{};
    std::memcpy(digest.data(), hash.constData(), digest.size());
    return digest;
}

size_t FleetRollup::DigestHash::operator()(const MachineDigest &digest) const
{
    size_t value = 0; // the digest's bytes are evenly spread already
    std::memcpy(&value, digest.data(), sizeof value);
    return value;
}

void MachineJudge::add(const ScanItem &item)
{
    // Comes before the early returns: items that yield no finding must still count as possible
    // native copies for the others.
    m_counterparts.add(item);
    const bool waits = item.status == CompatibilityStatus::needsRosetta;
    // Only the urgency of one that needs Rosetta depends on the other items: for any other,
    // no native copies at all give the same answer as those of the whole machine.
    const Urgency urgency = waits ? Urgency::unknown : NativeCounterparts().urgency(item);
    if (urgency == Urgency::ready) {
        m_fullyNative.insert(softwareKey(item));
        return;
    }
    if (!waits && !needsAttention(urgency))
        return;
    // For a waiting item the urgency is only a placeholder that summary() replaces. Its helpers
    // are kept for that second judgement; other items are already judged and leave them empty.
    m_candidates.push_back({{softwareKey(item), item.name, item.bundleIdentifier, item.vendor,
                             item.version, item.status, urgency},
                            waits,
                            item.kind,
                            item.updateSource,
                            waits ? item.rosettaHelpers : QStringList()});
}

MachineSummary MachineJudge::summary(const QString &machine, const QString &machineKey) const
{
    MachineSummary summary{machine, machineDigest(machineKey), {}, {}};
    // Built from every item added, so the order of the add() calls does not affect the verdicts.
    const NativeCounterparts counterparts = m_counterparts.build();
    for (const Candidate &candidate : m_candidates) {
        MachineSummary::Finding finding = candidate.finding;
        if (candidate.waits) {
            // The item is rebuilt from the fields kept in the candidate. If urgency() comes to
            // depend on another field, it must be carried in Candidate and set here, or it is
            // judged by its default value.
            finding.urgency =
                counterparts.urgency(ScanItem{.id = QUuid(),
                                              .name = finding.name,
                                              .kind = candidate.kind,
                                              .status = finding.status,
                                              .updateSource = candidate.updateSource,
                                              .rosettaHelpers = candidate.rosettaHelpers,
                                              .bundleIdentifier = finding.bundleIdentifier});
        }
        // A waiting item that turns out not to need attention drops out here; it is not added to
        // the fully native ones either.
        if (needsAttention(finding.urgency))
            summary.needingAttention.append(std::move(finding));
    }
    summary.fullyNative = QStringList(m_fullyNative.cbegin(), m_fullyNative.cend());
    return summary;
}

std::optional<qsizetype> FleetRollup::add(const MachineSummary &summary, qsizetype file)
{
    // try_emplace leaves a known machine untouched, so firstFile stays that of its first summary.
    // The id -1 means that no finding has come from it yet.
    const auto [machine, isNew] = m_machines.try_emplace(summary.digest, Machine{file, -1});
    if (machine->second.id < 0 && !summary.needingAttention.isEmpty()) {
        machine->second.id = m_machinesNeedingAttention++;
        // Names lie end to end in one string, and the entry at index id marks where that name
        // ends: "alpha" and "bob" give "alphabob" with ends 5 and 8. One end must be added for
        // each new id to keep the two in step.
        if (m_names == MachineNames::listed) {
            m_nameText += summary.machine;
            m_nameEnds.push_back(m_nameText.size());
        }
    }
    const int id = machine->second.id;
    // May create an entry without machines, which takeRows skips unless a finding for the same key
    // arrives, before or after.
    for (const QString &key : summary.fullyNative)
        m_entries[key].nativeVersionExists = true;
    for (const MachineSummary::Finding &finding : summary.needingAttention) {
        Entry &software = m_entries[finding.key];
        if (software.machines.empty() && software.name.isEmpty()) {
            software.name = finding.name;
            software.bundleIdentifier = finding.bundleIdentifier;
        }
        if (!software.vendor)
            software.vendor = finding.vendor;
        // The lowest raw value wins, and the status moves with it so that both describe the same
        // finding. This must run before the id is added below, since an empty list means that no
        // urgency has been set.
        if (software.machines.empty() || rawValue(finding.urgency) < rawValue(software.urgency)) {
            software.urgency = finding.urgency;
            software.status = finding.status;
        }
        // Catches repeats within one summary only. A second file of machine 0 after one of machine
        // 1 gives 0, 1, 0, which takeRows reduces.
        if (software.machines.empty() || software.machines.back() != id)
            software.machines.push_back(id);
        if (finding.version && !software.versions.contains(*finding.version))
            software.versions.append(*finding.version);
    }
    if (isNew)
        return std::nullopt;
    // The repeated summary has been merged by now; the result just tells the caller which file
    // came first.
    return machine->second.firstFile;
}

// Valid only for listed names and an id already given out. For "alphabob" with ends 5 and 8, id 1
// is the slice from 5 with length 3. The view points into m_nameText, so a later add() may
// invalidate it.
QStringView FleetRollup::machineName(int id) const
{
    const qsizetype start = id == 0 ? 0 : m_nameEnds[static_cast<size_t>(id) - 1];
    return QStringView(m_nameText).sliced(start, m_nameEnds[static_cast<size_t>(id)] - start);
}

QList<SoftwareRollup> FleetRollup::takeRows()
{
    // Each machine's place among the names, once, so that a row's machines are put in the
    // order of their names by numbers alone.
    std::vector<int> byName(m_nameEnds.size());
    std::iota(byName.begin(), byName.end(), 0);
    std::stable_sort(byName.begin(), byName.end(),
                     [this](int a, int b) { return machineName(a) < machineName(b); });
    // The inverse of byName: for the names beta, gamma, alpha, byName is 2, 0, 1 and place is 1,
    // 2, 0. Equal names keep the order of their ids through the stable sort.
    std::vector<int> place(byName.size());
    for (size_t index = 0; index < byName.size(); ++index)
        place[static_cast<size_t>(byName[index])] = static_cast<int>(index);
    byName = {};

    QList<SoftwareRollup> rows;
    for (Entry &software : m_entries) {
        if (software.machines.empty())
            continue;
        SoftwareRollup row;
        row.name = software.name;
        row.bundleIdentifier = software.bundleIdentifier;
        row.vendor = software.vendor;
        std::vector<int> ids = std::move(software.machines);
        // unique() removes only neighbours, so the ids are sorted first; the count is taken after
        // that, and each machine counts once.
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        row.machineCount = static_cast<qsizetype>(ids.size());
        if (m_names == MachineNames::listed) {
            std::sort(ids.begin(), ids.end(), [&place](int a, int b) {
                return place[static_cast<size_t>(a)] < place[static_cast<size_t>(b)];
            });
            ids.shrink_to_fit();
            row.machines = std::move(ids);
        }
        row.versions = software.versions;
        // Sorted as text, not by number: "10.0" comes before "9.0".
        row.versions.sort();
        row.status = software.status;
        row.urgency = software.urgency;
        row.nativeVersionExists = software.nativeVersionExists;
        rows.append(std::move(row));
    }
    m_entries.clear();
    // Most machines first: "beta" on 5 comes before "Alpha" on 3. The identifier decides between
    // rows equal in count and name.
    std::sort(rows.begin(), rows.end(), [](const SoftwareRollup &a, const SoftwareRollup &b) {
        if (a.machineCount != b.machineCount)
            return a.machineCount > b.machineCount;
        // By name as a reader looks one up, in every language alike; the exact text only
        // orders names that differ in case.
        if (const int byName = a.name.compare(b.name, Qt::CaseInsensitive))
            return byName < 0;
        if (a.name != b.name)
            return a.name < b.name;
        return a.bundleIdentifier.value_or(QString()) < b.bundleIdentifier.value_or(QString());
    });
    return rows;
}

} // namespace archvane::cli
