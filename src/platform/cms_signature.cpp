#include "platform/cms_signature.h"

#include <memory>
#include <openssl/cms.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <QStringList>

namespace archvane {
namespace {

struct CmsFree {
    void operator()(CMS_ContentInfo *cms) const { CMS_ContentInfo_free(cms); }
};
struct CertStackFree {
    void operator()(STACK_OF(X509) * certs) const { sk_X509_pop_free(certs, X509_free); }
};
struct NamesFree {
    void operator()(GENERAL_NAMES *names) const { GENERAL_NAMES_free(names); }
};

QString asn1Text(const ASN1_STRING *value)
{
    unsigned char *utf8 = nullptr;
    const int length = ASN1_STRING_to_UTF8(&utf8, value);
    if (length < 0)
        return {};
    QString text = QString::fromUtf8(reinterpret_cast<const char *>(utf8), length);
    OPENSSL_free(utf8);
    return text;
}

// CN over OU over O over anything else.
int attributeRank(int nid)
{
    switch (nid) {
    case NID_commonName:
        return 3;
    case NID_organizationalUnitName:
        return 2;
    case NID_organizationName:
        return 1;
    default:
        return 0;
    }
}

std::optional<QString> firstAltName(const X509 *certificate, int type)
{
    std::unique_ptr<GENERAL_NAMES, NamesFree> names(static_cast<GENERAL_NAMES *>(
        X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr)));
    if (!names)
        return std::nullopt;
    for (int i = 0; i < sk_GENERAL_NAME_num(names.get()); ++i) {
        const GENERAL_NAME *name = sk_GENERAL_NAME_value(names.get(), i);
        int nameType = 0;
        const auto *value =
            static_cast<const ASN1_STRING *>(GENERAL_NAME_get0_value(name, &nameType));
        if (nameType == type && value)
            return asn1Text(value);
    }
    return std::nullopt;
}

std::optional<QString> subjectSummary(const X509 *certificate)
{
    const X509_NAME *subject = X509_get_subject_name(certificate);
    if (!subject)
        return std::nullopt;

    // Values of the best-ranked attribute type, the last one first. Among the other
    // attributes the first type met counts.
    int bestRank = -1;
    int bestNid = NID_undef;
    QStringList values;
    std::optional<QString> description;
    std::optional<QString> subjectEmail;
    for (int i = 0; i < X509_NAME_entry_count(subject); ++i) {
        const X509_NAME_ENTRY *entry = X509_NAME_get_entry(subject, i);
        const int nid = OBJ_obj2nid(X509_NAME_ENTRY_get_object(entry));
        const QString text = asn1Text(X509_NAME_ENTRY_get_data(entry));
        if (nid == NID_description && !description)
            description = text;
        if (nid == NID_pkcs9_emailAddress && !subjectEmail)
            subjectEmail = text;
        const int rank = attributeRank(nid);
        if (rank > bestRank) {
            bestRank = rank;
            bestNid = nid;
            values.clear();
        }
        if (nid == bestNid)
            values.prepend(text);
    }

    if (bestNid == NID_commonName) {
        QString summary = values.join(QStringLiteral(", "));
        if (description)
            summary += QStringLiteral(" (") + *description + QLatin1Char(')');
        return summary;
    }
    if (auto email = firstAltName(certificate, GEN_EMAIL))
        return email;
    if (subjectEmail)
        return subjectEmail;
    if (auto dns = firstAltName(certificate, GEN_DNS))
        return dns;
    if (values.isEmpty())
        return std::nullopt;
    return values.join(QStringLiteral(", "));
}

} // namespace

Result<std::optional<QString>> cmsSignerSubjectSummary(const QByteArray &der)
{
    const auto *cursor = reinterpret_cast<const unsigned char *>(der.constData());
    std::unique_ptr<CMS_ContentInfo, CmsFree> cms(
        d2i_CMS_ContentInfo(nullptr, &cursor, der.size()));
    if (!cms || OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed)
        return Error{QStringLiteral("not a CMS SignedData structure")};

    std::unique_ptr<STACK_OF(X509), CertStackFree> certificates(CMS_get1_certs(cms.get()));
    if (!certificates || sk_X509_num(certificates.get()) == 0)
        return std::optional<QString>{};

    // The certificate set is sorted by length, so the signer is rarely the first.
    X509 *signer = nullptr;
    if (STACK_OF(CMS_SignerInfo) *signerInfos = CMS_get0_SignerInfos(cms.get());
        signerInfos && sk_CMS_SignerInfo_num(signerInfos) > 0) {
        CMS_SignerInfo *info = sk_CMS_SignerInfo_value(signerInfos, 0);
        for (int i = 0; i < sk_X509_num(certificates.get()) && !signer; ++i) {
            X509 *candidate = sk_X509_value(certificates.get(), i);
            if (CMS_SignerInfo_cert_cmp(info, candidate) == 0)
                signer = candidate;
        }
    }
    if (!signer)
        signer = sk_X509_value(certificates.get(), 0);
    return subjectSummary(signer);
}

} // namespace archvane
