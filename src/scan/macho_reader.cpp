#include "scan/macho_reader.h"

#include "platform/strings.h"
#include "scan/macho_format.h"

#include <QtEndian>

#include <array>

namespace archvane {
namespace {

using namespace macho;

// Reads four bytes unchecked: callers must first make sure that at + 4 lies within bytes. The
// address need not be aligned.
quint32 bigEndian(const QByteArray &bytes, qint64 at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

quint32 littleEndian(const QByteArray &bytes, qint64 at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

QString hex(quint64 value) { return QLatin1String("0x") + QString::number(value, 16); }

Error malformed(const QString &message) { return Error{message}; }

QString entryName(const MachOTable &table, qsizetype index)
{
    return QLatin1String(table.wideEntries ? "fat_arch_64[" : "fat_arch[") +
           QString::number(index) + QLatin1Char(']');
}

// Whether the entry's slice lies inside a file of this size; the error naming it when not.
Result<void> checkSliceInsideFile(const MachOTable &table, qsizetype index, qint64 fileSize)
{
    const MachOSlice &slice = table.slices.at(index);
    if (slice.offset >= 0 && slice.size >= 0 && slice.offset <= fileSize &&
        slice.size <= fileSize - slice.offset)
        return {};
    return malformed(
        localized("%1 Offset %2 Größe %3 reicht über das Dateiende hinaus")
            .arg(entryName(table, index), hex(quint64(slice.offset)), hex(quint64(slice.size))));
}

bool isThinMagic(quint32 magic)
{
    return magic == kMachOMagic || magic == kMachOMagic64 || magic == kMachOCigam ||
           magic == kMachOCigam64;
}

// The first 16 bytes hold everything but the universal table: the magic, and either the
// thin header's CPU type, subtype and file type or the universal entry count.
constexpr qint64 kHeadSize = 16;
constexpr qint64 kThinHeadSize = 12; // without the file type

// The file type of a thin header whose first bytes are these; nothing when they end before.
std::optional<quint32> fileTypeIn(const QByteArray &header)
{
    if (header.size() < kFileTypeOffset + 4)
        return std::nullopt;
    // FE ED FA CE/CF in file order: a big-endian header.
    const bool big = (bigEndian(header, 0) & ~1u) == kMachOMagic;
    return big ? bigEndian(header, kFileTypeOffset) : littleEndian(header, kFileTypeOffset);
}

// The file type of a slice's header; nothing when the slice holds no readable thin header.
std::optional<quint32> fileTypeOf(const ReadOnlyFile &file, const MachOSlice &slice)
{
    if (slice.fileType)
        return slice.fileType;
    const auto header = slice.size >= kFileTypeOffset + 4
                            ? file.readExactly(slice.offset, kFileTypeOffset + 4)
                            : std::nullopt;
    if (!header || !isThinMagic(bigEndian(*header, 0)))
        return std::nullopt;
    return fileTypeIn(*header);
}

Result<MachOTable> readThin(const ReadOnlyFile &file, const QByteArray &head)
{
    if (head.size() < kThinHeadSize)
        return malformed(localized("mach_header reicht über das Dateiende hinaus"));
    // FE ED FA CE/CF in file order: a big-endian header.
    const bool big = (bigEndian(head, 0) & ~1u) == kMachOMagic;
    const quint32 cpuType = big ? bigEndian(head, 4) : littleEndian(head, 4);
    const quint32 subtype = big ? bigEndian(head, 8) : littleEndian(head, 8);
    MachOTable table;
    table.slices.append({cpuType, subtype, 0, file.size(), fileTypeIn(head)});
    return table;
}

Result<MachOTable> readUniversal(const ReadOnlyFile &file, const QByteArray &head, bool wide)
{
    if (head.size() < kFatHeaderSize)
        return malformed(localized("fat_header nfat_arch reicht über das Dateiende hinaus"));
    const quint32 count = bigEndian(head, 4);
    // Java class files begin with CA FE BA BE too, followed by their version, whose major
    // number (45 and up) sits where the entry count does: no universal table has that many.
    if (!wide && count >= kFirstJavaClassCount)
        return malformed(
            localized("fat_header nfat_arch %1 ist die Version einer Java-Klassendatei, "
                      "keine Zahl von Slices (Universal-Tabellen führen weniger "
                      "als %2)")
                .arg(count)
                .arg(kFirstJavaClassCount));
    if (count == 0 || count > kMaxFatEntries)
        return malformed(localized("fat_header nfat_arch %1 liegt nicht zwischen 1 und %2")
                             .arg(count)
                             .arg(kMaxFatEntries));
    MachOTable table;
    table.universal = true;
    table.wideEntries = wide;
    const qint64 entrySize = wide ? kFatArch64Size : kFatArchSize;
    const auto entries = file.readAt(kFatHeaderSize, count * entrySize);
    if (!entries)
        return malformed(localized("Tabelle fat_arch nicht lesbar"));
    const qint64 whole = entries->size() / entrySize;
    for (qint64 i = 0; i < whole; ++i) {
        const qint64 at = i * entrySize;
        MachOSlice slice{bigEndian(*entries, at), bigEndian(*entries, at + 4), 0, 0, {}};
        if (wide) {
            // Offsets and sizes past 2^63 turn negative and count as past the end.
            slice.offset =
                static_cast<qint64>(qFromBigEndian<quint64>(entries->constData() + at + 8));
            slice.size =
                static_cast<qint64>(qFromBigEndian<quint64>(entries->constData() + at + 16));
        } else {
            slice.offset = bigEndian(*entries, at + 8);
            slice.size = bigEndian(*entries, at + 12);
        }
        table.slices.append(slice);
    }
    if (whole < count) {
        Error broken =
            malformed(localized("%1 reicht über das Dateiende hinaus", entryName(table, whole)));
        if (whole == 0)
            return broken;
        table.breaksOff = std::move(broken);
    }
    return table;
}

} // namespace

Result<MachOTable> readMachOTable(const ReadOnlyFile &file)
{
    const auto head = file.readAt(0, kHeadSize);
    if (!head)
        return malformed(localized("Magic nicht lesbar"));
    if (head->size() < 4)
        return malformed(localized("Magic reicht über das Dateiende hinaus"));
    const quint32 be = bigEndian(*head, 0);
    const quint32 le = littleEndian(*head, 0);
    if (be == kFatMagic || be == kFatMagic64)
        return readUniversal(file, *head, be == kFatMagic64);
    if (isThinMagic(be))
        return readThin(file, *head);
    if (le == kFatMagic || le == kFatMagic64)
        return malformed(localized("Magic %1 ist ein Universal-Magic in falscher Byte-Reihenfolge "
                                   "(Universal-Header sind Big-Endian)")
                             .arg(hex(be)));
    return malformed(localized("Magic %1 ist kein Mach-O- oder Universal-Magic", hex(be)));
}

Result<QList<MachOSlice>> readMachOSlices(const ReadOnlyFile &file)
{
    auto table = readMachOTable(file);
    if (!table)
        return table.error();
    if (table->breaksOff)
        return *table->breaksOff;
    for (qsizetype i = 0; i < table->slices.size(); ++i) {
        if (table->slices.at(i).size == 0)
            return malformed(localized("%1 hat die Größe 0", entryName(*table, i)));
        if (const auto inside = checkSliceInsideFile(*table, i, file.size()); !inside)
            return inside.error();
    }
    return std::move(table->slices);
}

// Returns a reference into slices, so the list must outlive its use. The wanted architectures form
// the outer loop, which puts preference before table order: x86_64 followed by arm64 gives arm64.
const MachOSlice &preferredSlice(const QList<MachOSlice> &slices)
{
    for (CPUArch wanted : {CPUArch::arm64, CPUArch::arm64e, CPUArch::x86_64}) {
        for (const MachOSlice &slice : slices) {
            if (slice.arch() == wanted)
                return slice;
        }
    }
    return slices.first();
}

Result<std::optional<FileRange>> findCodeSignature(const ReadOnlyFile &file,
                                                   const MachOSlice &slice)
{
    // The header and, in most files, every load command behind it come in one read; the
    // commands past it are read a block at a time as the walk over them needs, so a
    // sizeofcmds that claims megabytes costs the commands that are there, not what it claims.
    constexpr qint64 kFirstRead = 8 * 1024;
    constexpr qint64 kBlock = 64 * 1024;
    const auto first = file.readAt(slice.offset, std::min(slice.size, kFirstRead));
    if (!first || first->size() < 4)
        return malformed(localized("mach_header reicht über das Slice-Ende hinaus"));
    // Read in file order as little-endian: FEEDFACx is a little-endian header.
    const quint32 magic = littleEndian(*first, 0);
    if (!isThinMagic(magic))
        return malformed(
            localized("mach_header-Magic %1 ist kein Mach-O-Magic", hex(bigEndian(*first, 0))));
    const bool little = magic == kMachOMagic || magic == kMachOMagic64;
    const qint64 headerSize =
        (magic == kMachOMagic64 || magic == kMachOCigam64) ? kMachHeader64Size : kMachHeaderSize;
    if (first->size() < headerSize)
        return malformed(localized("mach_header reicht über das Slice-Ende hinaus"));
    const auto u32 = [little](const QByteArray &bytes, qint64 at) {
        return little ? littleEndian(bytes, at) : bigEndian(bytes, at);
    };
    const quint32 commandCount = u32(*first, 16);
    const quint32 commandsSize = u32(*first, 20);
    if (commandsSize > kMaxLoadCommandsSize)
        return malformed(
            localized("mach_header sizeofcmds %1 ist größer als 16 MiB", hex(commandsSize)));
    if (commandsSize > slice.size - headerSize)
        return malformed(localized("mach_header sizeofcmds %1 reicht über das Slice-Ende hinaus",
                                   hex(commandsSize)));
    // Offsets in the block count from the first command; the first block starts with the
    // header. The walk reads no field past sizeofcmds, whatever the block holds beyond it.
    QByteArray block = *first;
    qint64 blockAt = -headerSize;
    const auto field = [&](qint64 at) -> std::optional<quint32> {
        if (at < blockAt || at + 4 > blockAt + block.size()) {
            auto bytes = file.readExactly(slice.offset + headerSize + at,
                                          std::min(kBlock, commandsSize - at));
            if (!bytes)
                return std::nullopt;
            block = std::move(*bytes);
            blockAt = at;
        }
        return u32(block, at - blockAt);
    };

    std::optional<FileRange> signature;
    qint64 at = 0;
    for (quint32 i = 0; i < commandCount; ++i) {
        const QString command = QString::number(i);
        if (at + kLoadCommandHeaderSize > commandsSize)
            return malformed(localized("Ladebefehl %1 reicht über sizeofcmds hinaus", command));
        const auto cmdField = field(at);
        const auto cmdSizeField = field(at + 4);
        if (!cmdField || !cmdSizeField)
            return malformed(localized("Ladebefehle nicht lesbar"));
        const quint32 cmd = *cmdField;
        const quint32 cmdSize = *cmdSizeField;
        if (cmdSize < kLoadCommandHeaderSize)
            return malformed(localized("Ladebefehl %1 cmdsize %2 ist kleiner als %3")
                                 .arg(command)
                                 .arg(cmdSize)
                                 .arg(kLoadCommandHeaderSize));
        if (cmdSize > commandsSize - at)
            return malformed(localized("Ladebefehl %1 cmdsize %2 reicht über sizeofcmds hinaus")
                                 .arg(command, hex(cmdSize)));
        if (cmd == kLoadCommandCodeSignature && !signature) {
            if (cmdSize < kCodeSignatureCommandSize)
                return malformed(localized("Ladebefehl %1 LC_CODE_SIGNATURE cmdsize %2 ist "
                                           "kleiner als %3")
                                     .arg(command)
                                     .arg(cmdSize)
                                     .arg(kCodeSignatureCommandSize));
            const auto offsetField = field(at + 8); // relative to the slice
            const auto sizeField = field(at + 12);
            if (!offsetField || !sizeField)
                return malformed(localized("Ladebefehle nicht lesbar"));
            const qint64 dataOffset = *offsetField;
            const qint64 dataSize = *sizeField;
            if (dataOffset > slice.size || dataSize > slice.size - dataOffset)
                return malformed(localized("Ladebefehl %1 LC_CODE_SIGNATURE dataoff %2 datasize "
                                           "%3 reicht über das Slice-Ende hinaus")
                                     .arg(command, hex(dataOffset), hex(dataSize)));
            signature = FileRange{slice.offset + dataOffset, dataSize};
        }
        at += cmdSize;
    }
    return signature;
}

bool hasMachOMagic(const ReadOnlyFile &file)
{
    // Asked of every file of every bundle: no allocation for four bytes.
    char magic[4];
    // fromRawData does not copy, which is fine because the other overload is done with the bytes
    // before magic leaves scope. A short read gives false.
    return file.readInto(0, magic, sizeof magic) == sizeof magic &&
           hasMachOMagic(QByteArray::fromRawData(magic, sizeof magic));
}

// True is only a hint: a Java class file or a swapped universal magic passes here and is then
// refused by readMachOTable.
bool hasMachOMagic(const QByteArray &firstBytes)
{
    if (firstBytes.size() < 4)
        return false;
    static constexpr std::array<quint32, 6> kMagics{kFatMagic,     kFatMagic64, kMachOMagic,
                                                    kMachOMagic64, kMachOCigam, kMachOCigam64};
    const quint32 be = bigEndian(firstBytes, 0);
    const quint32 le = littleEndian(firstBytes, 0);
    for (quint32 candidate : kMagics) {
        if (be == candidate || le == candidate)
            return true;
    }
    return false;
}

Result<ArchitectureReport> readArchitectures(const ReadOnlyFile &file)
{
    const auto table = readMachOTable(file);
    if (!table)
        return table.error();
    // An entry outside the file makes the file malformed: a universal file whose arm64
    // entry points past its end has no arm64 code to run.
    for (qsizetype i = 0; i < table->slices.size(); ++i) {
        if (const auto inside = checkSliceInsideFile(*table, i, file.size()); !inside)
            return inside.error();
    }
    ArchitectureReport report{{}, true};
    bool someSliceRuns = false;
    for (const MachOSlice &slice : table->slices) {
        if (const CPUArch arch = slice.arch(); !report.architectures.contains(arch))
            report.architectures.append(arch);
        // A header that cannot be read counts as code that runs: nothing is passed over on
        // a guess.
        const auto type = fileTypeOf(file, slice);
        someSliceRuns = someSliceRuns || (type != kFileTypeObject && type != kFileTypeDebugSymbols);
        report.kernelCode = report.kernelCode || type == kFileTypeKernelExtension;
    }
    report.neverRuns = !someSliceRuns;
    return report;
}

ArchitectureReport analyzeExecutable(const ReadOnlyFile &file)
{
    auto report = readArchitectures(file);
    return report ? std::move(*report) : ArchitectureReport::notMachO();
}

} // namespace archvane
