#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QList>

#include <memory>

namespace archvane {

// A set of trusted root certificates and the one question asked of it: was this content
// signed by a certificate that chains up to one of them? Copies share the set; asking from
// several threads at once is safe.
class CertificateTrust {
public:
    // The roots, DER-encoded; an error when one of them does not parse.
    static Result<CertificateTrust> fromDer(const QList<QByteArray> &roots);

    // True when the CMS SignedData (DER or BER) holds its signer's valid signature over
    // signedContent (detached), and the signer's certificate chains to one of the roots through
    // the certificates of the set, every link's signature checked. Validity dates and unknown
    // critical extensions are not looked at: this tells who signed, not whether the
    // signing identity was still valid (signatures outlive their certificates).
    bool verifiesSignature(const QByteArray &cms, const QByteArray &signedContent) const;

private:
    struct Store;
    explicit CertificateTrust(std::shared_ptr<const Store> store) : m_store(std::move(store)) {}

    std::shared_ptr<const Store> m_store;
};

} // namespace archvane
