/*
 * Reads the code signature embedded in a Mach-O file and extracts its identity fields.
 * readEmbeddedSignature locates the signature's byte range and reads it in one piece;
 * parseSignatureSuperBlob checks the layout of the blobs inside, then takes out the code directory
 * and the optional CMS wrapper. Numbers are big-endian and are read without bounds checks, so each
 * range must be checked before its fields are read.
 */
#include "scan/embedded_signature.h"

#include "scan/macho_reader.h"

#include <QList>
#include <QtEndian>

#include <algorithm>
#include <utility>

namespace archvane {
namespace {

constexpr quint32 kSuperBlobMagic = 0xFADE0CC0;
constexpr quint32 kCodeDirectoryMagic = 0xFADE0C02;
constexpr quint32 kBlobWrapperMagic = 0xFADE0B01;
constexpr quint32 kSlotCodeDirectory = 0;
constexpr quint32 kSlotSignature = 0x10000;
// Magic, total length and entry count, four bytes each; an index entry is a type and an offset, a
// blob header a magic and a length.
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
// The team offset takes bytes 48 to 51, so a directory that carries it has at least 52.
constexpr quint32 kCdSizeWithTeam = 52;

// The caller must make sure that at + 4 does not exceed the size; the position need not be
// aligned.
quint32 be32(const QByteArray &bytes, qint64 at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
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
    // The terminator must lie inside the blob, so a string cut off by its end is refused rather
    // than shortened.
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
    // The first size check covers only the fields up to byte 44; this one must come before the
    // team offset is read at 48.
    if (static_cast<quint32>(blob.size()) < fixedSize)
        return std::nullopt;
    const auto identifier = blobString(blob, be32(blob, kCdIdentOffset), fixedSize);
    if (!identifier)
        return std::nullopt;
    signature.identifier = *identifier;
    if (hasTeamField) {
        // Offset 0 means that no team is given and is accepted; any other offset must lead to a
        // valid string, or the whole directory is refused.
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
    // The stated length may be smaller than the input, and what follows it is ignored. From here
    // on length is the bound, not the size of bytes.
    if (length < kSuperBlobHeaderSize || length > static_cast<quint64>(bytes.size()))
        return std::nullopt;
    // Computed in 64 bits, as a large count would wrap around in 32. Two entries end at 12 + 2 * 8
    // = 28, the lowest offset a blob may then have.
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
    // Sorted as a copy, so that slot below still searches in index order, where the first entry of
    // a type wins.
    QList<BlobRange> byOffset = blobs;
    std::sort(byOffset.begin(), byOffset.end(),
              [](const BlobRange &a, const BlobRange &b) { return a.offset < b.offset; });
    // Once sorted, comparing neighbours is enough. Blobs may touch: one at 28 with length 100
    // allows the next at 128.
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
    signature->codeDirectory = *directory;
    // The signature slot may be absent, which leaves cms empty, but a blob with the wrong magic
    // there voids the result.
    if (const auto wrapper = slot(kSlotSignature)) {
        if (be32(*wrapper, 0) != kBlobWrapperMagic)
            return std::nullopt;
        signature->cms = wrapper->mid(kBlobHeaderSize);
    }
    return signature;
}

std::optional<EmbeddedSignature> readEmbeddedSignature(const ReadOnlyFile &file)
{
    const auto slices = readMachOSlices(file);
    if (!slices)
        return std::nullopt;
    const auto region = findCodeSignature(file, preferredSlice(*slices));
    if (!region || !*region)
        return std::nullopt;
    const FileRange &range = **region;
    // Checked before reading, so that a size taken from the file cannot ask for more than
    // kMaxSignatureSize bytes.
    if (range.size < kSuperBlobHeaderSize || range.size > kMaxSignatureSize)
        return std::nullopt;
    const auto bytes = file.readExactly(range.offset, range.size);
    if (!bytes)
        return std::nullopt;
    return parseSignatureSuperBlob(*bytes);
}

} // namespace archvane
