#pragma once

#include "platform/certificate_trust.h"

#include <QByteArray>
#include <QList>

namespace archvane {

// Apple's public root certificates, DER, as compiled in from resources/certificates.
QList<QByteArray> appleRootCertificates();

// The trust that decides whether a signature is Apple's own; made once, on first use.
const CertificateTrust &appleRootTrust();

} // namespace archvane
