/*
 * Translates Mach-O CPU codes into architectures and derives from an executable's slices whether
 * it runs on Apple Silicon natively, through Rosetta or not at all. The slice list is the input to
 * everything else: deriveStatus judges it alone, and ArchitectureReport::status then corrects that
 * verdict for kernel code. Serialized names are fixed identifiers, while displayLabel gives
 * localized text for people.
 */
#include "model/architecture.h"

#include "platform/enum_names.h"
#include "platform/strings.h"

#include <QHashFunctions>

namespace archvane {
namespace {

constexpr auto kArchNames =
    makeEnumNames<CPUArch>(std::pair{CPUArch::arm64, "arm64"}, std::pair{CPUArch::arm64e, "arm64e"},
                           std::pair{CPUArch::x86_64, "x86_64"}, std::pair{CPUArch::i386, "i386"},
                           std::pair{CPUArch::ppc, "ppc"}, std::pair{CPUArch::ppc64, "ppc64"},
                           std::pair{CPUArch::arm, "arm"}, std::pair{CPUArch::unknown, "unknown"});

constexpr auto kStatusNames =
    makeEnumNames<CompatibilityStatus>(std::pair{CompatibilityStatus::native, "native"},
                                       std::pair{CompatibilityStatus::needsRosetta, "needsRosetta"},
                                       std::pair{CompatibilityStatus::incompatible, "incompatible"},
                                       std::pair{CompatibilityStatus::unknown, "unknown"});

constexpr quint32 kCpuTypeX86 = 7;
constexpr quint32 kCpuTypeArm = 12;
constexpr quint32 kCpuTypePowerPC = 18;
// A flag added to the 32-bit family code: x86 is 7, x86_64 is 0x01000007.
constexpr quint32 kCpuArchABI64 = 0x01000000;
constexpr quint32 kCpuSubtypeArm64e = 2;

} // namespace

QList<CPUArch> allCPUArchs() { return kArchNames.all(); }

QString serializedName(CPUArch arch) { return kArchNames.nameOf(arch); }

std::optional<CPUArch> cpuArchFromSerialized(QAnyStringView name)
{
    return kArchNames.valueOf(name);
}

CPUArch cpuArchFromMachO(quint32 cpuType, quint32 cpuSubtype)
{
    switch (cpuType) {
    case kCpuTypeX86:
        return CPUArch::i386;
    case kCpuTypeArm:
        return CPUArch::arm;
    case kCpuTypePowerPC:
        return CPUArch::ppc;
    case kCpuTypeX86 | kCpuArchABI64:
        return CPUArch::x86_64;
    case kCpuTypePowerPC | kCpuArchABI64:
        return CPUArch::ppc64;
    case kCpuTypeArm | kCpuArchABI64:
        // The top byte of the subtype holds capability bits, so it is masked off before comparing:
        // 0x80000002 becomes 2 and is still arm64e. Other arm64 subtypes count as plain arm64.
        return (cpuSubtype & 0x00FFFFFF) == kCpuSubtypeArm64e ? CPUArch::arm64e : CPUArch::arm64;
    default:
        return CPUArch::unknown;
    }
}

QList<CompatibilityStatus> allCompatibilityStatuses() { return kStatusNames.all(); }

QString serializedName(CompatibilityStatus status) { return kStatusNames.nameOf(status); }

std::optional<CompatibilityStatus> compatibilityStatusFromSerialized(QAnyStringView name)
{
    return kStatusNames.valueOf(name);
}

QList<CPUArch> sharedArchitectureList(QList<CPUArch> architectures)
{
    // Bounded, so that a hostile file of a million combinations keeps no more than this.
    constexpr qsizetype kKept = 32;
    // One list per thread, so no lock is needed; equal lists on different threads are not shared
    // with each other.
    thread_local QList<QList<CPUArch>> kept;
    if (architectures.isEmpty())
        return architectures; // holds no block
    for (const QList<CPUArch> &list : std::as_const(kept)) {
        // Returning the kept list shares its block through Qt's implicit sharing, and the caller's
        // own copy is released.
        if (list == architectures)
            return list;
    }
    // Once 32 lists are kept, a new combination is returned unshared. The result is equal either
    // way, so only memory use differs.
    if (kept.size() < kKept)
        kept.append(architectures);
    return architectures;
}

CompatibilityStatus deriveStatus(const QList<CPUArch> &architectures, bool isMachO)
{
    if (!isMachO || architectures.isEmpty())
        return CompatibilityStatus::unknown;
    // The order of these tests decides universal files: x86_64 with arm64 is native, because the
    // arm64 slice is looked for before the Intel one.
    if (architectures.contains(CPUArch::arm64) || architectures.contains(CPUArch::arm64e))
        return CompatibilityStatus::native;
    if (architectures.contains(CPUArch::x86_64))
        return CompatibilityStatus::needsRosetta;
    // Reached by lists such as i386 or ppc alone, and also by a list that holds just unknown
    // slices; unknown status is kept for files without any slice list.
    return CompatibilityStatus::incompatible;
}

QString displayLabel(CompatibilityStatus status)
{
    switch (status) {
    case CompatibilityStatus::native:
        return localized("Nativ");
    case CompatibilityStatus::needsRosetta:
        return localized("Benötigt Rosetta");
    case CompatibilityStatus::incompatible:
        return localized("Nicht lauffähig");
    case CompatibilityStatus::unknown:
        break;
    }
    return localized("Unbekannt");
}

CompatibilityStatus ArchitectureReport::status() const
{
    // A kernel extension with x86_64 alone goes from needsRosetta to incompatible; with an arm64
    // slice it stays native.
    const CompatibilityStatus status = deriveStatus(architectures, isMachO);
    return kernelCode && status == CompatibilityStatus::needsRosetta
               ? CompatibilityStatus::incompatible
               : status;
}

QString ArchitectureReport::summaryText() const
{
    // Tested before the empty list, since a report for a file that is not Mach-O has no
    // architectures either.
    if (!isMachO)
        return QStringLiteral("\u2014");
    if (architectures.isEmpty())
        return QStringLiteral("keine Slices");
    QStringList names;
    for (CPUArch arch : architectures)
        names.append(serializedName(arch));
    return names.join(QStringLiteral(" + "));
}

// Covers the same fields as the defaulted comparison, so equal reports hash alike. Slice order
// counts in both: arm64 + x86_64 and x86_64 + arm64 are different reports.
size_t qHash(const ArchitectureReport &report, size_t seed)
{
    QtPrivate::QHashCombine combine;
    for (CPUArch arch : report.architectures)
        seed = combine(seed, static_cast<int>(arch));
    seed = combine(seed, report.kernelCode);
    seed = combine(seed, report.neverRuns);
    return combine(seed, report.isMachO);
}

} // namespace archvane
