#pragma once

#include <QAnyStringView>
#include <QList>
#include <QString>

#include <optional>

namespace archvane {

// A CPU architecture that a Mach-O slice can declare. The order is the list order.
enum class CPUArch : quint8 { arm64, arm64e, x86_64, i386, ppc, ppc64, arm, unknown };

QList<CPUArch> allCPUArchs();
QString serializedName(CPUArch arch);
std::optional<CPUArch> cpuArchFromSerialized(QAnyStringView name);
// Maps a Mach-O cputype / cpusubtype pair (capability bits of the subtype ignored).
CPUArch cpuArchFromMachO(quint32 cpuType, quint32 cpuSubtype);

enum class CompatibilityStatus : quint8 { native, needsRosetta, incompatible, unknown };

QList<CompatibilityStatus> allCompatibilityStatuses();
QString serializedName(CompatibilityStatus status);
std::optional<CompatibilityStatus> compatibilityStatusFromSerialized(QAnyStringView name);
CompatibilityStatus deriveStatus(const QList<CPUArch> &architectures, bool isMachO);
// An equal list met before on this thread, or this one: the executables of a machine carry a
// handful of slice combinations, so thousands of reports can share a few lists.
QList<CPUArch> sharedArchitectureList(QList<CPUArch> architectures);
// "Nativ", "Benötigt Rosetta", … in the start-up language.
QString displayLabel(CompatibilityStatus status);

// The result of analysing one executable.
struct ArchitectureReport {
    QList<CPUArch> architectures;
    bool isMachO = false;
    // A kernel extension: Rosetta translates no kernel code, so without an Apple Silicon
    // slice it cannot load at all.
    bool kernelCode = false;
    // Object files and debug symbols only: code that is never loaded as a program. Such a
    // file makes no item, so a stored item never has it.
    bool neverRuns = false;

    static ArchitectureReport notMachO() { return {}; }
    CompatibilityStatus status() const;
    // "x86_64 + arm64", "keine Slices", or "—" for a file that is not Mach-O.
    QString summaryText() const;

    bool operator==(const ArchitectureReport &) const = default;
};

size_t qHash(const ArchitectureReport &report, size_t seed = 0);

} // namespace archvane
