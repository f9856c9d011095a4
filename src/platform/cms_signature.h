#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace archvane {

// What the certificate set of a detached CMS SignedData (DER or BER) tells of its signer.
struct CmsSigner {
    std::optional<QString> subjectSummary; // nothing when the subject gives none
    QByteArray certificate;                // DER; empty when the set holds no certificate
    QList<QByteArray> otherCertificates;   // the rest of the set, DER, in set order
};

// The signer is found through its signer info (issuer and serial number, or subject key
// identifier); without a match the first certificate stands in. A certificate of the set
// that does not parse is passed over, so a damaged set still gives what it holds; an
// error only when the data is no SignedData at all.
Result<CmsSigner> readCmsSigner(const QByteArray &der);

} // namespace archvane
