#include "scan/apple_roots.h"

#include <QFile>

namespace archvane {

QList<QByteArray> appleRootCertificates()
{
    QList<QByteArray> roots;
    QFile file(QStringLiteral(":/certificates/apple-root-ca.cer"));
    if (file.open(QIODevice::ReadOnly))
        roots.append(file.readAll()); // compiled in, so of a known size
    return roots;
}

const CertificateTrust &appleRootTrust()
{
    // Without the roots (a broken build) nothing counts as Apple's.
    static const CertificateTrust trust = [] {
        auto loaded = CertificateTrust::fromDer(appleRootCertificates());
        return loaded ? std::move(loaded).value() : CertificateTrust::fromDer({}).value();
    }();
    return trust;
}

} // namespace archvane
