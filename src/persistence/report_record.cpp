/*
 * Converts a scan item to its flat stored form and back. Both directions go through the model's
 * serialised names: reportRecord writes them, and itemFromRecord looks them up again through
 * parsed, giving up at the first one it cannot resolve. The way back is not a full inverse, since
 * the two derived flags are written but not read, and the path is kept as the record has it.
 */
#include "persistence/report_record.h"

namespace archvane {
namespace {

template <typename Enum>
Result<Enum> parsed(std::optional<Enum> (*fromName)(QAnyStringView), const QString &name,
                    const char *field)
{
    if (const auto value = fromName(name))
        return *value;
    // Both arguments go into one arg call, so a "%1" or "%2" inside the stored name is left as
    // text and not replaced in turn.
    return Error{QStringLiteral("unknown %1 \"%2\"").arg(QLatin1String(field), name)};
}

} // namespace

ReportRecord reportRecord(const ScanItem &item, const ScanLocations &locations)
{
    ReportRecord record;
    record.name = item.name;
    record.kind = serializedName(item.kind);
    record.status = serializedName(item.status);
    for (CPUArch arch : item.architecture.architectures)
        record.architectures.append(serializedName(arch));
    // Counts list entries, not distinct ones: none or one gives false, two give true.
    record.isUniversal = item.architecture.architectures.size() >= 2;
    record.kernelCode = item.architecture.kernelCode;
    record.leftoverVersions = item.leftoverVersions;
    record.rosettaHelpers = item.rosettaHelpers;
    record.hasHiddenRosettaDependency = item.hasHiddenRosettaDependency();
    record.vendor = item.vendor;
    record.owner = item.owner;
    record.teamIdentifier = item.teamIdentifier;
    record.version = item.version;
    record.buildNumber = item.buildNumber;
    record.bundleIdentifier = item.bundleIdentifier;
    record.category = item.categoryDescription;
    record.updateSource = serializedName(item.updateSource);
    record.updateResult = item.updateResult.displayText();
    record.sizeBytes = item.sizeOnDisk;
    record.path = locations.onSystem(item.path);
    record.damage = item.damage;
    return record;
}

// Kind, status and update source are resolved before the architectures, so a record with several
// unknown names reports the first in that order.
Result<ScanItem> itemFromRecord(const ReportRecord &record)
{
    const auto kind = parsed(&itemKindFromSerialized, record.kind, "kind");
    if (!kind)
        return kind.error();
    const auto status = parsed(&compatibilityStatusFromSerialized, record.status, "status");
    if (!status)
        return status.error();
    const auto source = parsed(&updateSourceFromSerialized, record.updateSource, "updateSource");
    if (!source)
        return source.error();
    // An item read back has no id; the default one would draw on the system's random source,
    // the costliest part of reading a report.
    ScanItem item{.id = QUuid()};
    for (const QString &name : record.architectures) {
        const auto arch = parsed(&cpuArchFromSerialized, name, "architecture");
        if (!arch)
            return arch.error();
        item.architecture.architectures.append(*arch);
    }
    // The record has no member for this, so it is inferred: one architecture name gives true, an
    // empty list false, whatever the item held when it was written.
    item.architecture.isMachO = !item.architecture.architectures.isEmpty();
    item.architecture.kernelCode = record.kernelCode;
    item.leftoverVersions = record.leftoverVersions;
    item.name = record.name;
    item.path = record.path;
    item.kind = *kind;
    item.status = *status;
    item.rosettaHelpers = record.rosettaHelpers;
    item.bundleIdentifier = record.bundleIdentifier;
    item.version = record.version;
    item.buildNumber = record.buildNumber;
    item.vendor = record.vendor;
    item.owner = record.owner;
    item.teamIdentifier = record.teamIdentifier;
    item.categoryDescription = record.category;
    item.sizeOnDisk = record.sizeBytes;
    item.damage = record.damage;
    item.updateSource = *source;
    return item;
}

} // namespace archvane
