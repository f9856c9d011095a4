#include "scan/embedded_signature.h"

#include "model/architecture.h"
#include "platform/read_only_file.h"
#include "scan/macho_format.h"

#include <QList>
#include <QtEndian>

#include <algorithm>
#include <utility>

namespace archvane {
namespace {

using namespace macho;

constexpr quint32 kLoadCommandCodeSignature = 0x1D;
// Load commands beyond this are not plausible; it bounds the one read of them.
constexpr quint32 kMaxLoadCommandsSize = 16 * 1024 * 1024;

constexpr quint32 kSuperBlobMagic = 0xFADE0CC0;
constexpr quint32 kCodeDirectoryMagic = 0xFADE0C02;
constexpr quint32 kBlobWrapperMagic = 0xFADE0B01;
constexpr quint32 kSlotCodeDirectory = 0;
constexpr quint32 kSlotSignature = 0x10000;
constexpr quint32 kSuperBlobHeaderSize = 12;
constexpr quint32 kIndexEntrySize = 8;
constexpr quint32 kBlobHeaderSize = 8;

// Code directory field offsets and the fixed sizes that carry them.
constexpr quint32 kCdVersion = 8;
constexpr quint32 kCdFlags = 12;
constexpr quint32 kCdIdentOffset = 20;
constexpr quint32 kCdTeamOffset = 48;
constexpr quint32 kCdBaseSize = 44;
constexpr quint32 kCdTeamVersion = 0x20200;
constexpr quint32 kCdSizeWithTeam = 52;

quint32 be32(const QByteArray &bytes, qint64 at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

struct Slice {
    qint64 offset = 0;
    qint64 size = 0;
};

// The slice a native process on Apple Silicon would run.
std::optional<Slice> preferredSlice(const ReadOnlyFile &file)
{
    const auto header = file.readExactly(0, 8);
    if (!header)
        return std::nullopt;
    const quint32 magic = be32(*header, 0);
    if (magic != kFatMagic && magic != kFatMagic64)
        return Slice{0, file.size()};

    const bool wide = magic == kFatMagic64;
    const quint32 count = be32(*header, 4);
    const qint64 entrySize = wide ? 32 : 20;
    if (count == 0 || count > kMaxFatEntries)
        return std::nullopt;
    const auto table = file.readExactly(8, count * entrySize);
    if (!table)
        return std::nullopt;

    QList<std::pair<CPUArch, Slice>> slices;
    for (quint32 i = 0; i < count; ++i) {
        const qint64 at = i * entrySize;
        const CPUArch arch = cpuArchFromMachO(be32(*table, at), be32(*table, at + 4));
        Slice slice;
        if (wide) {
            slice.offset =
                static_cast<qint64>(qFromBigEndian<quint64>(table->constData() + at + 8));
            slice.size = static_cast<qint64>(qFromBigEndian<quint64>(table->constData() + at + 16));
        } else {
            slice.offset = be32(*table, at + 8);
            slice.size = be32(*table, at + 12);
        }
        // Wide offsets past 2^63 turn negative here and are refused with the rest.
        if (slice.offset < 0 || slice.size <= 0 || slice.offset > file.size() ||
            slice.size > file.size() - slice.offset)
            return std::nullopt;
        slices.append({arch, slice});
    }
    for (CPUArch wanted : {CPUArch::arm64, CPUArch::arm64e, CPUArch::x86_64}) {
        for (const auto &[arch, slice] : slices) {
            if (arch == wanted)
                return slice;
        }
    }
    return slices.first().second;
}

// Where LC_CODE_SIGNATURE puts the signature, relative to the file.
std::optional<Slice> signatureRegion(const ReadOnlyFile &file, const Slice &slice)
{
    const auto magicBytes = file.readExactly(slice.offset, 4);
    if (!magicBytes)
        return std::nullopt;
    const quint32 magic = qFromLittleEndian<quint32>(magicBytes->constData());
    bool littleEndian = true;
    qint64 headerSize = 0;
    switch (magic) {
    case 0xFEEDFACE:
        headerSize = 28;
        break;
    case 0xFEEDFACF:
        headerSize = 32;
        break;
    case 0xCEFAEDFE:
        headerSize = 28;
        littleEndian = false;
        break;
    case 0xCFFAEDFE:
        headerSize = 32;
        littleEndian = false;
        break;
    default:
        return std::nullopt;
    }
    if (headerSize > slice.size)
        return std::nullopt;
    const auto header = file.readExactly(slice.offset, headerSize);
    if (!header)
        return std::nullopt;
    const auto u32 = [littleEndian](const QByteArray &bytes, qint64 at) {
        return littleEndian ? qFromLittleEndian<quint32>(bytes.constData() + at)
                            : qFromBigEndian<quint32>(bytes.constData() + at);
    };
    const quint32 commandCount = u32(*header, 16);
    const quint32 commandsSize = u32(*header, 20);
    if (commandsSize > kMaxLoadCommandsSize || commandsSize > slice.size - headerSize)
        return std::nullopt;
    const auto commands = file.readExactly(slice.offset + headerSize, commandsSize);
    if (!commands)
        return std::nullopt;

    // The whole command list must be sound, not just the part before the signature.
    std::optional<Slice> region;
    qint64 at = 0;
    for (quint32 i = 0; i < commandCount; ++i) {
        if (at + 8 > commandsSize)
            return std::nullopt;
        const quint32 cmd = u32(*commands, at);
        const quint32 cmdSize = u32(*commands, at + 4);
        if (cmdSize < 8 || cmdSize > commandsSize - at)
            return std::nullopt;
        if (cmd == kLoadCommandCodeSignature && !region) {
            if (cmdSize < 16)
                return std::nullopt;
            const qint64 dataOffset = u32(*commands, at + 8); // relative to the slice
            const qint64 dataSize = u32(*commands, at + 12);
            if (dataSize < kSuperBlobHeaderSize || dataSize > kMaxSignatureSize ||
                dataOffset > slice.size || dataSize > slice.size - dataOffset)
                return std::nullopt;
            region = Slice{slice.offset + dataOffset, dataSize};
        }
        at += cmdSize;
    }
    return region;
}

// A blob inside the super blob: its offset and length, checked against the super blob.
struct BlobRange {
    quint32 type = 0;
    quint32 offset = 0;
    quint32 length = 0;
};

// A NUL-terminated string at offset inside blob, not inside its fixed fields.
std::optional<QString> blobString(const QByteArray &blob, quint32 offset, quint32 fixedSize)
{
    if (offset < fixedSize || offset >= static_cast<quint32>(blob.size()))
        return std::nullopt;
    const qsizetype end = blob.indexOf('\0', offset);
    if (end < 0)
        return std::nullopt;
    return QString::fromUtf8(blob.constData() + offset, end - offset);
}

std::optional<EmbeddedSignature> parseCodeDirectory(const QByteArray &blob)
{
    if (blob.size() < kCdBaseSize || be32(blob, 0) != kCodeDirectoryMagic)
        return std::nullopt;
    EmbeddedSignature signature;
    signature.version = be32(blob, kCdVersion);
    signature.flags = be32(blob, kCdFlags);
    const bool hasTeamField = signature.version >= kCdTeamVersion;
    const quint32 fixedSize = hasTeamField ? kCdSizeWithTeam : kCdBaseSize;
    if (static_cast<quint32>(blob.size()) < fixedSize)
        return std::nullopt;
    const auto identifier = blobString(blob, be32(blob, kCdIdentOffset), fixedSize);
    if (!identifier)
        return std::nullopt;
    signature.identifier = *identifier;
    if (hasTeamField) {
        if (const quint32 teamOffset = be32(blob, kCdTeamOffset); teamOffset != 0) {
            signature.teamIdentifier = blobString(blob, teamOffset, fixedSize);
            if (!signature.teamIdentifier)
                return std::nullopt;
        }
    }
    return signature;
}

} // namespace

std::optional<EmbeddedSignature> parseSignatureSuperBlob(const QByteArray &bytes)
{
    if (bytes.size() < kSuperBlobHeaderSize || be32(bytes, 0) != kSuperBlobMagic)
        return std::nullopt;
    const quint32 length = be32(bytes, 4);
    const quint32 count = be32(bytes, 8);
    if (length < kSuperBlobHeaderSize || length > static_cast<quint64>(bytes.size()))
        return std::nullopt;
    const quint64 indexEnd = kSuperBlobHeaderSize + quint64(count) * kIndexEntrySize;
    if (indexEnd > length)
        return std::nullopt;

    QList<BlobRange> blobs;
    for (quint32 i = 0; i < count; ++i) {
        const quint32 at = kSuperBlobHeaderSize + i * kIndexEntrySize;
        BlobRange blob{be32(bytes, at), be32(bytes, at + 4), 0};
        // A blob must lie after the index (never back over it) and inside the super blob.
        if (blob.offset < indexEnd || quint64(blob.offset) + kBlobHeaderSize > length)
            return std::nullopt;
        blob.length = be32(bytes, blob.offset + 4);
        if (blob.length < kBlobHeaderSize || quint64(blob.offset) + blob.length > length)
            return std::nullopt;
        blobs.append(blob);
    }
    QList<BlobRange> byOffset = blobs;
    std::sort(byOffset.begin(), byOffset.end(),
              [](const BlobRange &a, const BlobRange &b) { return a.offset < b.offset; });
    for (qsizetype i = 1; i < byOffset.size(); ++i) {
        if (quint64(byOffset[i - 1].offset) + byOffset[i - 1].length > byOffset[i].offset)
            return std::nullopt;
    }

    const auto slot = [&](quint32 type) -> std::optional<QByteArray> {
        for (const BlobRange &blob : blobs) {
            if (blob.type == type)
                return bytes.mid(blob.offset, blob.length);
        }
        return std::nullopt;
    };
    const auto directory = slot(kSlotCodeDirectory);
    if (!directory)
        return std::nullopt;
    auto signature = parseCodeDirectory(*directory);
    if (!signature)
        return std::nullopt;
    if (const auto wrapper = slot(kSlotSignature)) {
        if (be32(*wrapper, 0) != kBlobWrapperMagic)
            return std::nullopt;
        signature->cms = wrapper->mid(kBlobHeaderSize);
    }
    return signature;
}

std::optional<EmbeddedSignature> readEmbeddedSignature(const QString &path)
{
    const auto file = ReadOnlyFile::open(path);
    if (!file)
        return std::nullopt;
    const auto slice = preferredSlice(*file);
    if (!slice)
        return std::nullopt;
    const auto region = signatureRegion(*file, *slice);
    if (!region)
        return std::nullopt;
    const auto bytes = file->readExactly(region->offset, region->size);
    if (!bytes)
        return std::nullopt;
    return parseSignatureSuperBlob(*bytes);
}

} // namespace archvane
