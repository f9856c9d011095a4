#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace archvane::fixturesign {

// One attribute of a certificate subject, by its OpenSSL short name ("CN", "OU", "UID", …).
struct SubjectAttribute {
    QString type;
    QString value;
};

struct LeafCertificate {
    QList<SubjectAttribute> subject;
    QStringList emailAltNames; // subject alternative names
    QStringList dnsAltNames;
};

struct CmsOptions {
    bool signerByKeyId = false; // subject key identifier instead of issuer and serial number
    bool omitLeaf = false;      // only the CA certificates go into the certificate set
};

// A fresh root CA → intermediate CA → leaf (code signing) chain, and a detached CMS
// SignedData (DER) over content made with the leaf's key.
Result<QByteArray> signDetached(const QByteArray &content, const LeafCertificate &leaf,
                                const CmsOptions &options);

} // namespace archvane::fixturesign
