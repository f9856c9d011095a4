#pragma once

#include "platform/result.h"
#include "test_certificates.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace archvane::fixturesign {

struct SignOptions {
    QString identifier;
    std::optional<QString> team; // written only from code-directory version 0x20200
    quint32 version = 0x20400;   // of the code directory
    quint32 flags = 0;           // of the code directory
    bool adHoc = false;          // flag 0x2, empty requirements, empty CMS wrapper
    LeafCertificate leaf;        // used unless adHoc
    CmsOptions cms;
    std::optional<QString> arch; // of a universal file: sign only this slice
};

struct SignedFile {
    QByteArray bytes;
    QByteArray cms; // of the last slice signed; empty for ad-hoc signatures
};

// Replaces the signature of a linker-built Mach-O file (64-bit little-endian, with
// LC_CODE_SIGNATURE at the end of __LINKEDIT), thin or universal.
Result<SignedFile> signMachO(const QByteArray &input, const SignOptions &options);

} // namespace archvane::fixturesign
