/*
 * Signs a Mach-O file held in memory and returns the signed bytes along with the signature. A thin
 * file goes through signThin as a whole; a universal file is cut into slices, the chosen ones are
 * signed the same way, and the file is laid out again because slices change size. For each slice
 * the load commands are read into a Layout, a code directory with the page hashes is built and,
 * unless ad hoc, signed, and everything is packed into one blob after the code. The load command
 * for the signature must already exist, since it is only filled in.
 */
#include "fixture_signer.h"

#include "model/architecture.h"

#include <QCryptographicHash>
#include <QList>
#include <QtEndian>

namespace archvane::fixturesign {
namespace {

constexpr quint32 kMachOMagic64 = 0xFEEDFACF;
// Compared after a big-endian read, while the thin magic above is compared after a little-endian
// one.
constexpr quint32 kFatMagic = 0xCAFEBABE;
constexpr quint32 kCodeSignatureCommand = 0x1D;
constexpr quint32 kSegment64Command = 0x19;
// Written into the code directory as the page size, so the hashing loop must use pages of exactly
// this size.
constexpr quint32 kPageShift = 12;
constexpr quint32 kPageSize = 1u << kPageShift;
constexpr quint32 kHashSize = 32;    // SHA-256
constexpr quint32 kSpecialSlots = 2; // info (1) and requirements (2)

// Does no bounds check, like the helpers below; the bytes from the offset on must lie inside the
// array.
quint32 le32(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}
quint64 le64(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint64>(bytes.constData() + at);
}
void putLE32(QByteArray &bytes, qsizetype at, quint32 value)
{
    qToLittleEndian<quint32>(value, bytes.data() + at);
}
void putLE64(QByteArray &bytes, qsizetype at, quint64 value)
{
    qToLittleEndian<quint64>(value, bytes.data() + at);
}
QByteArray be32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(value, bytes.data());
    return bytes;
}
void putBE32(QByteArray &bytes, qsizetype at, quint32 value)
{
    qToBigEndian<quint32>(value, bytes.data() + at);
}
void putBE64(QByteArray &bytes, qsizetype at, quint64 value)
{
    qToBigEndian<quint64>(value, bytes.data() + at);
}
// Integer division drops the remainder: 0x4001 aligned to 0x4000 gives 0x8000, while 0x4000 stays.
// The alignment must not be zero.
quint64 alignUp(quint64 value, quint64 alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// The fixed part of a code directory of this version.
quint32 fixedSize(quint32 version)
{
    // Tested from the newest version down, since a newer version also meets every older condition.
    if (version >= 0x20500)
        return 96;
    // 88 bytes end just after the last eight-byte field that codeDirectory writes at offset 80.
    if (version >= 0x20400)
        return 88;
    if (version >= 0x20300)
        return 64;
    // 52 bytes end just after the four-byte team offset at 48, so older versions have no room for
    // a team.
    if (version >= 0x20200)
        return 52;
    if (version >= 0x20100)
        return 48;
    return 44;
}

// What signing needs to know from the load commands. Offsets count from the start of the slice,
// not of a universal file, and -1 means not found.
struct Layout {
    qsizetype signatureCommand = -1; // offset of LC_CODE_SIGNATURE
    qsizetype linkEdit = -1;         // offset of the __LINKEDIT segment command
    quint64 textFileOffset = 0;
    quint64 textFileSize = 0;
    bool executable = false;
};

Result<Layout> readLayout(const QByteArray &macho)
{
    if (macho.size() < 32 || le32(macho, 0) != kMachOMagic64)
        return Error{QStringLiteral("not a 64-bit little-endian Mach-O file")};
    Layout layout;
    layout.executable = le32(macho, 12) == 2; // MH_EXECUTE
    const quint32 count = le32(macho, 16);
    const quint32 size = le32(macho, 20);
    // Added in 64 bits, so a size close to 2^32 can't wrap round and pass the test.
    if (32 + qint64(size) > macho.size())
        return Error{QStringLiteral("load commands past the end of the file")};
    qsizetype at = 32;
    for (quint32 i = 0; i < count; ++i) {
        const quint32 cmd = le32(macho, at);
        const quint32 cmdSize = le32(macho, at + 4);
        // A command holds at least its type and size, eight bytes. A size of 0 would also leave
        // the loop standing on the same command.
        if (cmdSize < 8 || at + cmdSize > 32 + qsizetype(size))
            return Error{QStringLiteral("malformed load commands")};
        if (cmd == kCodeSignatureCommand)
            layout.signatureCommand = at;
        if (cmd == kSegment64Command) {
            const QByteArray name = macho.mid(at + 8, 16);
            if (name.startsWith("__LINKEDIT"))
                layout.linkEdit = at;
            if (name.startsWith("__TEXT\0")) {
                layout.textFileOffset = le64(macho, at + 40);
                layout.textFileSize = le64(macho, at + 48);
            }
        }
        at += cmdSize;
    }
    // Adding a command would mean moving other content, so its absence is an error.
    if (layout.signatureCommand < 0)
        return Error{QStringLiteral("no LC_CODE_SIGNATURE (link with -adhoc_codesign)")};
    if (layout.linkEdit < 0)
        return Error{QStringLiteral("no __LINKEDIT segment")};
    return layout;
}

// Three words of four bytes: magic, total length 12 and a count of 0.
QByteArray emptyRequirements() { return be32(0xFADE0C01) + be32(12) + be32(0); }

// Lays out the fixed part, identifier, team, special hashes and page hashes in that order. The
// code must already hold its final load commands, because the page hashes cover them.
QByteArray codeDirectory(const QByteArray &code, const Layout &layout, const SignOptions &options,
                         const QByteArray &requirements)
{
    const quint32 version = options.version;
    const quint32 fixed = fixedSize(version);
    // A team given for an older version is left out without an error.
    const bool withTeam = options.team && version >= 0x20200;
    const QByteArray identifier = options.identifier.toUtf8() + '\0';
    const QByteArray team = withTeam ? options.team->toUtf8() + '\0' : QByteArray();
    // Rounds up, so a started page gets its own hash: 4097 bytes need two slots.
    const quint32 codeSlots = quint32((code.size() + kPageSize - 1) / kPageSize);
    // Points at the first page hash, past the special ones. For version 0x20400, an identifier of
    // 5 characters and no team this is 88 + 6 + 64 = 158, where the 6 includes the closing NUL.
    const quint32 hashOffset =
        fixed + quint32(identifier.size() + team.size()) + kSpecialSlots * kHashSize;

    QByteArray blob(fixed, '\0');
    putBE32(blob, 0, 0xFADE0C02);
    putBE32(blob, 8, version);
    putBE32(blob, 12, options.flags | (options.adHoc ? 0x2u : 0u));
    putBE32(blob, 16, hashOffset);
    putBE32(blob, 20, fixed);
    putBE32(blob, 24, kSpecialSlots);
    putBE32(blob, 28, codeSlots);
    putBE32(blob, 32, quint32(code.size()));
    blob[36] = char(kHashSize);
    blob[37] = 2; // SHA-256
    blob[39] = char(kPageShift);
    if (withTeam)
        putBE32(blob, 48, fixed + quint32(identifier.size()));
    if (version >= 0x20400) {
        putBE64(blob, 64, layout.textFileOffset);
        putBE64(blob, 72, layout.textFileSize);
        putBE64(blob, 80, layout.executable ? 1 : 0); // main binary
    }
    blob += identifier + team;
    // Special slots count backwards from hashOffset: slot 1 lies 32 bytes before it and slot 2
    // lies 64 bytes before it, so 2 must be written first.
    blob += sha256(requirements);        // special slot 2
    blob += QByteArray(kHashSize, '\0'); // special slot 1: no Info.plist
    // The last page is hashed at its real length, without padding: 5000 bytes give hashes over
    // 4096 and 904 bytes.
    for (quint32 page = 0; page < codeSlots; ++page)
        blob += sha256(code.mid(qsizetype(page) * kPageSize, kPageSize));
    // The length is known only now, and it must be set before the directory is signed.
    putBE32(blob, 4, quint32(blob.size()));
    return blob;
}

// Offsets count from the start of the whole blob. With three slots the header and index take 12 +
// 8 * 3 = 36 bytes, so the first blob begins at 36 and each further one follows directly.
QByteArray superBlob(const QList<std::pair<quint32, QByteArray>> &slots)
{
    const quint32 start = 12 + 8 * quint32(slots.size());
    QByteArray index;
    QByteArray body;
    for (const auto &[type, blob] : slots) {
        index += be32(type) + be32(start + quint32(body.size()));
        body += blob;
    }
    return be32(0xFADE0CC0) + be32(start + quint32(body.size())) + be32(quint32(slots.size())) +
           index + body;
}

Result<SignedFile> signThin(const QByteArray &input, const SignOptions &options)
{
    const auto layout = readLayout(input);
    if (!layout)
        return layout.error();
    // Everything from this offset on is dropped, so an existing signature is replaced and not
    // extended.
    const quint32 dataOffset = le32(input, layout->signatureCommand + 8);
    if (dataOffset > input.size())
        return Error{QStringLiteral("signature offset past the end of the file")};
    const quint64 linkEditFileOffset = le64(input, layout->linkEdit + 40);

    // The code directory hashes the load commands, which hold the signature's size:
    // settle the size first, growing it until the signature fits.
    QByteArray code = input.left(dataOffset);
    // Zero makes the first pass a mere measurement; the test below can't accept it.
    quint32 reserved = 0;
    for (int attempt = 0; attempt < 8; ++attempt) {
        putLE32(code, layout->signatureCommand + 12, reserved);
        const quint64 end = quint64(dataOffset) + reserved;
        putLE64(code, layout->linkEdit + 32, alignUp(end - linkEditFileOffset, 0x4000)); // vmsize
        putLE64(code, layout->linkEdit + 48, end - linkEditFileOffset);                  // filesize

        const QByteArray requirements = emptyRequirements();
        const QByteArray directory = codeDirectory(code, *layout, options, requirements);
        QByteArray cms;
        // Ad hoc signing leaves the signature empty, and the wrapper then consists of its
        // eight-byte header alone.
        if (!options.adHoc) {
            auto signature = signDetached(directory, options.leaf, options.cms);
            if (!signature)
                return signature.error();
            cms = *signature;
        }
        const QByteArray wrapper = be32(0xFADE0B01) + be32(quint32(8 + cms.size())) + cms;
        const QByteArray blob = superBlob({{0, directory}, {2, requirements}, {0x10000, wrapper}});
        // Zeros fill the rest of the reserved space, so the file ends exactly where the load
        // commands say. A blob of 1000 bytes leads to alignUp(1064, 16) = 1072 reserved bytes, and
        // the next pass adds 72 zeros if the size stays the same.
        if (quint32(blob.size()) <= reserved && reserved > 0) {
            QByteArray bytes = code + blob;
            bytes.append(QByteArray(reserved - blob.size(), '\0'));
            return SignedFile{bytes, cms};
        }
        // The 64 spare bytes let the signature grow a little in the next pass without needing
        // another one.
        reserved = quint32(alignUp(blob.size() + 64, 16));
    }
    return Error{QStringLiteral("the signature size does not settle")};
}

} // namespace

// Input without the universal magic counts as thin, and signThin then rejects whatever is not
// Mach-O. Header fields of a universal file are big-endian, unlike those inside the slices.
Result<SignedFile> signMachO(const QByteArray &input, const SignOptions &options)
{
    if (input.size() < 8 || qFromBigEndian<quint32>(input.constData()) != kFatMagic) {
        if (options.arch)
            return Error{QStringLiteral("--arch needs a universal file")};
        return signThin(input, options);
    }
    const quint32 count = qFromBigEndian<quint32>(input.constData() + 4);
    // Each entry takes 20 bytes after the eight-byte header. The product is formed in 64 bits, so
    // a huge count can't wrap and pass.
    if (count == 0 || 8 + qint64(count) * 20 > input.size())
        return Error{QStringLiteral("malformed universal header")};

    struct Entry {
        QByteArray header; // 20 bytes
        QByteArray slice;
    };
    QList<Entry> entries;
    SignedFile result;
    bool signedAny = false;
    for (quint32 i = 0; i < count; ++i) {
        Entry entry{input.mid(8 + qsizetype(i) * 20, 20), {}};
        const quint32 offset = qFromBigEndian<quint32>(entry.header.constData() + 8);
        const quint32 size = qFromBigEndian<quint32>(entry.header.constData() + 12);
        if (qint64(offset) + size > input.size())
            return Error{QStringLiteral("slice past the end of the file")};
        entry.slice = input.mid(offset, size);
        const CPUArch arch =
            cpuArchFromMachO(qFromBigEndian<quint32>(entry.header.constData()),
                             qFromBigEndian<quint32>(entry.header.constData() + 4));
        // Without a chosen architecture every slice is signed. Otherwise the others keep their
        // bytes, though their place in the file may change.
        if (!options.arch || *options.arch == serializedName(arch)) {
            auto signedSlice = signThin(entry.slice, options);
            if (!signedSlice)
                return Error{serializedName(arch) + QStringLiteral(" slice: ") +
                             signedSlice.error().message};
            entry.slice = signedSlice->bytes;
            // With several signed slices, the signature of the last one is what the caller gets.
            result.cms = signedSlice->cms;
            signedAny = true;
        }
        entries.append(entry);
    }
    // Reached only when an architecture was asked for, since otherwise each slice has been signed
    // or has ended in an error.
    if (!signedAny)
        return Error{QStringLiteral("no slice of that architecture")};

    // Lay the slices out again, each at its own alignment.
    QByteArray output = input.left(8);
    // Tracks the position in the finished file, starting after the entry table: 8 + 2 * 20 = 48
    // for two slices.
    quint64 offset = 8 + quint64(count) * 20;
    QByteArray body;
    for (Entry &entry : entries) {
        const quint32 align = qFromBigEndian<quint32>(entry.header.constData() + 16);
        // The field is an exponent, capped at 15. With 14 the first of two slices starts at 16384,
        // after 16336 bytes of padding.
        const quint64 start = alignUp(offset, quint64(1) << qMin(align, 15u));
        // The entry gets its new offset and size before it is copied to the output; the remaining
        // fields stay as read.
        qToBigEndian<quint32>(quint32(start), entry.header.data() + 8);
        qToBigEndian<quint32>(quint32(entry.slice.size()), entry.header.data() + 12);
        output += entry.header;
        body.append(QByteArray(qsizetype(start - offset), '\0'));
        body += entry.slice;
        offset = start + entry.slice.size();
    }
    // Headers and slices were collected separately, so the table is complete before the first
    // padding byte.
    result.bytes = output + body;
    return result;
}

} // namespace archvane::fixturesign
