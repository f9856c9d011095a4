#include "scan/macho_reader.h"

#include "platform/read_only_file.h"
#include "scan/macho_format.h"

#include <QtEndian>

#include <array>

namespace archvane {
namespace {

using namespace macho;

quint32 bigEndian(const QByteArray &bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

quint32 littleEndian(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

ArchitectureReport readThin(const ReadOnlyFile &file)
{
    const auto header = file.readExactly(0, 12);
    if (!header)
        return ArchitectureReport::notMachO();
    const bool bigEndianHeader = (bigEndian(*header, 0) & ~1u) == kMachOMagic;
    const quint32 cpuType = bigEndianHeader ? bigEndian(*header, 4) : littleEndian(*header, 4);
    const quint32 subtype = bigEndianHeader ? bigEndian(*header, 8) : littleEndian(*header, 8);
    return {{cpuArchFromMachO(cpuType, subtype)}, true};
}

ArchitectureReport readUniversal(const ReadOnlyFile &file, qint64 entrySize)
{
    const auto count = file.readExactly(4, 4);
    if (!count)
        return ArchitectureReport::notMachO();
    const quint32 entries = bigEndian(*count, 0);
    if (entries == 0 || entries > kMaxFatEntries)
        return ArchitectureReport::notMachO();

    QList<CPUArch> architectures;
    qint64 offset = 8;
    for (quint32 i = 0; i < entries; ++i, offset += entrySize) {
        // Entries read before a short or failed read still count.
        const auto entry = file.readExactly(offset, entrySize);
        if (!entry)
            break;
        const quint32 cpuType = bigEndian(*entry, 0);
        const quint32 subtype = bigEndian(*entry, 4) & 0x00FFFFFF;
        const CPUArch arch = cpuArchFromMachO(cpuType, subtype);
        if (!architectures.contains(arch))
            architectures.append(arch);
    }
    if (architectures.isEmpty())
        return ArchitectureReport::notMachO();
    return {architectures, true};
}

} // namespace

bool hasMachOMagic(const QString &path)
{
    const auto file = ReadOnlyFile::open(path);
    if (!file)
        return false;
    const auto magic = file->readExactly(0, 4);
    if (!magic)
        return false;
    static constexpr std::array<quint32, 6> kMagics{kFatMagic,     kFatMagic64, kMachOMagic,
                                                    kMachOMagic64, kMachOCigam, kMachOCigam64};
    const quint32 be = bigEndian(*magic, 0);
    const quint32 le = littleEndian(*magic, 0);
    for (quint32 candidate : kMagics) {
        if (be == candidate || le == candidate)
            return true;
    }
    return false;
}

ArchitectureReport analyzeExecutable(const QString &path)
{
    const auto file = ReadOnlyFile::open(path);
    if (!file)
        return ArchitectureReport::notMachO();
    const auto magic = file->readExactly(0, 4);
    if (!magic)
        return ArchitectureReport::notMachO();
    const quint32 be = bigEndian(*magic, 0);
    const quint32 le = littleEndian(*magic, 0);

    if ((be & ~1u) == kFatMagic)
        return readUniversal(*file, be == kFatMagic64 ? 32 : 20);
    if ((be & ~1u) == kMachOMagic || (le & ~1u) == kMachOMagic ||
        (be | 0x01000000u) == kMachOCigam64 || (le | 0x01000000u) == kMachOCigam64)
        return readThin(*file);
    return ArchitectureReport::notMachO();
}

} // namespace archvane
