#pragma once

#include "platform/read_only_file.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace archvane {

// The parts of an embedded code signature that say who signed it.
struct EmbeddedSignature {
    QString identifier;                    // of the primary code directory
    std::optional<QString> teamIdentifier; // only code directories from version 0x20200 carry it
    quint32 version = 0;
    quint32 flags = 0;
    QByteArray cms;           // DER SignedData; empty for ad-hoc signatures and an empty wrapper
    QByteArray codeDirectory; // the slot-0 blob, which the CMS signs

    bool isAdHoc() const { return (flags & kAdHocFlag) != 0; }
    static constexpr quint32 kAdHocFlag = 0x2;

    bool operator==(const EmbeddedSignature &) const = default;
};

// Signature regions above this size are not read.
inline constexpr qint64 kMaxSignatureSize = 64 * 1024 * 1024;

// Parses a signature super blob. Every index entry and blob is checked against the
// super blob; entries that point back into the index or overlap each other, and
// anything truncated, make the whole signature malformed: nothing.
std::optional<EmbeddedSignature> parseSignatureSuperBlob(const QByteArray &bytes);

// Finds LC_CODE_SIGNATURE in the Mach-O file (for a universal file: in the slice a native
// process would run, see preferredSlice) and parses the signature it points to. Nothing
// for unsigned, malformed or unreadable files.
std::optional<EmbeddedSignature> readEmbeddedSignature(const ReadOnlyFile &file);

} // namespace archvane
