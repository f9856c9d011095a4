#pragma once

#include "model/architecture.h"
#include "platform/read_only_file.h"
#include "platform/result.h"

#include <QList>

#include <optional>

namespace archvane {

// The one reader of Mach-O structure, on an open file. Its errors name the field at fault
// ("fat_arch[2] offset 0x4000 size 0x1000 extends past end of file"), so a broken file can
// be told from one that is no Mach-O file at all; they are in the start-up language, the
// field names as the format spells them.

// One architecture's code inside a file: a thin file is one slice spanning the whole
// file, a universal file has one per entry of its table.
struct MachOSlice {
    quint32 cpuType = 0;
    quint32 cpuSubtype = 0; // as stored, capability bits included
    qint64 offset = 0;      // from the start of the file
    qint64 size = 0;
    std::optional<quint32> fileType; // of a thin file's header, as read with it

    CPUArch arch() const { return cpuArchFromMachO(cpuType, cpuSubtype); }
    bool operator==(const MachOSlice &) const = default;
};

// What the first bytes of a file declare: its slices, in table order.
struct MachOTable {
    bool universal = false;
    bool wideEntries = false; // a universal table of 64-bit entries (fat_arch_64)
    QList<MachOSlice> slices; // never empty
    // Set when a universal table breaks off after some entries: the entries before the
    // break stand (they are all an architecture list needs), and this says where it broke.
    std::optional<Error> breaksOff;
};

// The magic, then the thin header or the universal table. Slice offsets and sizes are
// taken as they stand; readMachOSlices checks them.
Result<MachOTable> readMachOTable(const ReadOnlyFile &file);

// The slices of a file whose table is whole and whose every slice lies inside the file:
// what reading a slice's contents needs.
Result<QList<MachOSlice>> readMachOSlices(const ReadOnlyFile &file);

// The slice a native process on Apple Silicon would run: arm64, else arm64e, else x86_64,
// else the first. slices must not be empty.
const MachOSlice &preferredSlice(const QList<MachOSlice> &slices);

struct FileRange {
    qint64 offset = 0;
    qint64 size = 0;
    bool operator==(const FileRange &) const = default;
};

// Where the slice's LC_CODE_SIGNATURE puts the signature, in file offsets; nothing when
// the slice has none. The whole load command list must be sound, not just the part
// before the signature.
Result<std::optional<FileRange>> findCodeSignature(const ReadOnlyFile &file,
                                                   const MachOSlice &slice);

// Cheap pre-test: do the first four bytes look like any Mach-O or universal magic, in
// either byte order? Reads at most 4 bytes.
bool hasMachOMagic(const ReadOnlyFile &file);
// The same test on the first bytes of a file already read.
bool hasMachOMagic(const QByteArray &firstBytes);

// The architectures the header (or the universal table) lists, each once, in table
// order, and what the slices' file types say of the code (kernel code, never run); or why
// the file is not a Mach-O file this reader understands.
Result<ArchitectureReport> readArchitectures(const ReadOnlyFile &file);
// Never fails: anything unreadable or unrecognised gives ArchitectureReport::notMachO().
ArchitectureReport analyzeExecutable(const ReadOnlyFile &file);

} // namespace archvane
