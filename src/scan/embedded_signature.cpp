/*
 * Reads the signature embedded in a Mach-O file into its identifier, team, flags, code directory
 * and CMS data. Both public functions end in parseSuperBlob, which sees the data through a read
 * callback, so bytes in memory and a region of an open file take the same checks. It goes from the
 * header to the index, then to each blob's header, and fetches the contents of the two blobs it
 * needs last. A failed check at any step gives nothing, not a partial signature.
 */
#include "scan/embedded_signature.h"

#include "scan/macho_reader.h"

#include <QList>
#include <QtEndian>

#include <algorithm>
#include <functional>
#include <utility>

namespace archvane {
namespace {

constexpr quint32 kSuperBlobMagic = 0xFADE0CC0;
constexpr quint32 kCodeDirectoryMagic = 0xFADE0C02;
constexpr quint32 kBlobWrapperMagic = 0xFADE0B01;
constexpr quint32 kSlotCodeDirectory = 0;
constexpr quint32 kSlotSignature = 0x10000;
// Three 32-bit fields: the magic at 0, the total length at 4 and the number of index entries at 8.
constexpr quint32 kSuperBlobHeaderSize = 12;
// A 32-bit slot type, then the blob's 32-bit offset from the start of the super blob.
constexpr quint32 kIndexEntrySize = 8;
constexpr quint32 kBlobHeaderSize = 8;

// Code directory field offsets and the fixed sizes that carry them.
constexpr quint32 kCdVersion = 8;
constexpr quint32 kCdFlags = 12;
constexpr quint32 kCdIdentOffset = 20;
constexpr quint32 kCdTeamOffset = 48;
constexpr quint32 kCdBaseSize = 44;
constexpr quint32 kCdTeamVersion = 0x20200;
// The team offset field starts at 48 and takes 4 bytes, so a directory that carries it has at
// least 52.
constexpr quint32 kCdSizeWithTeam = 52;

// Does no bounds check: the caller must have made sure that at + 4 bytes are there.
quint32 be32(const QByteArray &bytes, qint64 at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

// A blob inside the super blob: its offset and length, checked against the super blob.
struct BlobRange {
    quint32 type = 0;
    quint32 offset = 0;
    // Magic and length come from the blob's own header, not from the index, and stay 0 until that
    // has been read.
    quint32 magic = 0;
    quint32 length = 0;
};

// count bytes at offset of a super blob, asked for only inside it; nothing when they
// cannot be read.
using SignatureBytes = std::function<std::optional<QByteArray>(quint64 offset, quint64 count)>;

// A NUL-terminated string at offset inside blob, not inside its fixed fields.
std::optional<QString> blobString(const QByteArray &blob, quint32 offset, quint32 fixedSize)
{
    // The offset counts from the blob's start. With fixed fields of 52 bytes, 51 is refused and 52
    // is the first one accepted.
    if (offset < fixedSize || offset >= static_cast<quint32>(blob.size()))
        return std::nullopt;
    // The terminator must lie inside the blob, so an unterminated string is refused instead of
    // being read past the end.
    const qsizetype end = blob.indexOf('\0', offset);
    if (end < 0)
        return std::nullopt;
    return QString::fromUtf8(blob.constData() + offset, end - offset);
}

std::optional<EmbeddedSignature> parseCodeDirectory(const QByteArray &blob)
{
    // The size is tested first, since be32 reads unchecked; 44 bytes cover the magic, version,
    // flags and identifier offset.
    if (blob.size() < kCdBaseSize || be32(blob, 0) != kCodeDirectoryMagic)
        return std::nullopt;
    EmbeddedSignature signature;
    signature.version = be32(blob, kCdVersion);
    signature.flags = be32(blob, kCdFlags);
    // The version decides how long the fixed part is: 0x20100 needs 44 bytes, 0x20200 needs 52.
    // Hence the second size test before the team offset is read.
    const bool hasTeamField = signature.version >= kCdTeamVersion;
    const quint32 fixedSize = hasTeamField ? kCdSizeWithTeam : kCdBaseSize;
    if (static_cast<quint32>(blob.size()) < fixedSize)
        return std::nullopt;
    const auto identifier = blobString(blob, be32(blob, kCdIdentOffset), fixedSize);
    if (!identifier)
        return std::nullopt;
    signature.identifier = *identifier;
    if (hasTeamField) {
        // Offset 0 means that no team is named, which is valid; any other offset must lead to a
        // proper string or the whole directory is refused.
        if (const quint32 teamOffset = be32(blob, kCdTeamOffset); teamOffset != 0) {
            signature.teamIdentifier = blobString(blob, teamOffset, fixedSize);
            if (!signature.teamIdentifier)
                return std::nullopt;
        }
    }
    return signature;
}

// The super blob of size bytes whose parts read gives: each part is asked for only after
// what leads to it has been checked, so a header that claims megabytes costs its header.
std::optional<EmbeddedSignature> parseSuperBlob(quint64 size, const SignatureBytes &read)
{
    if (size < kSuperBlobHeaderSize)
        return std::nullopt;
    const auto header = read(0, kSuperBlobHeaderSize);
    if (!header || be32(*header, 0) != kSuperBlobMagic)
        return std::nullopt;
    const quint32 length = be32(*header, 4);
    const quint32 count = be32(*header, 8);
    // The claimed length may be smaller than the region, which leaves room for padding. Every
    // later bound is taken from length, not from size.
    if (length < kSuperBlobHeaderSize || length > size)
        return std::nullopt;
    // Computed in 64 bits, so a huge count cannot wrap round to a small index. Two entries end at
    // 12 + 2 * 8 = 28.
    const quint64 indexEnd = kSuperBlobHeaderSize + quint64(count) * kIndexEntrySize;
    if (indexEnd > length)
        return std::nullopt;
    const auto index = read(kSuperBlobHeaderSize, indexEnd - kSuperBlobHeaderSize);
    if (!index)
        return std::nullopt;

    QList<BlobRange> blobs;
    for (quint32 i = 0; i < count; ++i) {
        const quint32 at = i * kIndexEntrySize;
        // Filled in the order the fields are declared: type, offset, magic.
        BlobRange blob{be32(*index, at), be32(*index, at + 4), 0};
        // A blob must lie after the index (never back over it) and inside the super blob.
        if (blob.offset < indexEnd || quint64(blob.offset) + kBlobHeaderSize > length)
            return std::nullopt;
        const auto blobHeader = read(blob.offset, kBlobHeaderSize);
        if (!blobHeader)
            return std::nullopt;
        blob.magic = be32(*blobHeader, 0);
        blob.length = be32(*blobHeader, 4);
        // The sum is taken in 64 bits, as two large 32-bit values could wrap and pass.
        if (blob.length < kBlobHeaderSize || quint64(blob.offset) + blob.length > length)
            return std::nullopt;
        blobs.append(blob);
    }
    // A copy is sorted because the lookup by slot below relies on the index order of blobs.
    QList<BlobRange> byOffset = blobs;
    std::sort(byOffset.begin(), byOffset.end(),
              [](const BlobRange &a, const BlobRange &b) { return a.offset < b.offset; });
    // Once sorted, comparing neighbours is enough to rule out any overlap. A blob at 28 of length
    // 20 ends at 48, so the next may start at 48 but not at 47; two entries with the same offset
    // are refused.
    for (qsizetype i = 1; i < byOffset.size(); ++i) {
        if (quint64(byOffset[i - 1].offset) + byOffset[i - 1].length > byOffset[i].offset)
            return std::nullopt;
    }

    // The first entry of a type wins if several carry it. The pointer leads into blobs, which must
    // not change while it is in use.
    const auto slot = [&](quint32 type) -> const BlobRange * {
        const auto found =
            std::find_if(blobs.cbegin(), blobs.cend(),
                         [type](const BlobRange &blob) { return blob.type == type; });
        return found == blobs.cend() ? nullptr : &*found;
    };
    // A blob is read only when its magic is the one its slot needs.
    const BlobRange *directoryBlob = slot(kSlotCodeDirectory);
    if (!directoryBlob || directoryBlob->magic != kCodeDirectoryMagic)
        return std::nullopt;
    // The wrapper is optional: without one cms stays empty, but one with the wrong magic makes the
    // signature malformed.
    const BlobRange *wrapperBlob = slot(kSlotSignature);
    if (wrapperBlob && wrapperBlob->magic != kBlobWrapperMagic)
        return std::nullopt;
    const auto directory = read(directoryBlob->offset, directoryBlob->length);
    if (!directory)
        return std::nullopt;
    auto signature = parseCodeDirectory(*directory);
    if (!signature)
        return std::nullopt;
    signature->codeDirectory = *directory;
    if (wrapperBlob) {
        const auto wrapper = read(wrapperBlob->offset, wrapperBlob->length);
        if (!wrapper)
            return std::nullopt;
        // Drops the wrapper's own magic and length; a wrapper of just 8 bytes leaves cms empty.
        signature->cms = wrapper->mid(kBlobHeaderSize);
    }
    return signature;
}

} // namespace

std::optional<EmbeddedSignature> parseSignatureSuperBlob(const QByteArray &bytes)
{
    return parseSuperBlob(quint64(bytes.size()), [&bytes](quint64 offset, quint64 count) {
        // mid would shorten a range that runs past the end, but parseSuperBlob asks only for
        // ranges inside the length it has checked against the size.
        return std::optional(bytes.mid(qsizetype(offset), qsizetype(count)));
    });
}

std::optional<EmbeddedSignature> readEmbeddedSignature(const ReadOnlyFile &file)
{
    const auto slices = readMachOSlices(file);
    if (!slices)
        return std::nullopt;
    const auto region = findCodeSignature(file, preferredSlice(*slices));
    // The outer optional is empty when the search fails, the inner one when there is no signature;
    // both end as nothing.
    if (!region || !*region)
        return std::nullopt;
    const FileRange &range = **region;
    if (range.size < kSuperBlobHeaderSize || range.size > kMaxSignatureSize)
        return std::nullopt;
    return parseSuperBlob(quint64(range.size), [&](quint64 offset, quint64 count) {
        // Offsets in the super blob count from the start of the signature region, so the region's
        // place in the file is added.
        return file.readExactly(range.offset + qint64(offset), qint64(count));
    });
}

} // namespace archvane
