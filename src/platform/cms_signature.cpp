#include "platform/cms_signature.h"

#include "platform/ber_reader.h"

#include <functional>
#include <memory>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <QStringList>

namespace archvane {
namespace {

struct X509Free {
    void operator()(X509 *certificate) const { X509_free(certificate); }
};
struct NameFree {
    void operator()(X509_NAME *name) const { X509_NAME_free(name); }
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

// The certificate itself is decoded only when the subject names no common name: decoding
// its public key is by far the most expensive step of reading a signature.
std::optional<QString> subjectSummary(const X509_NAME *subject,
                                      const std::function<const X509 *()> &certificate)
{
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
    const X509 *decoded = certificate();
    if (auto email = decoded ? firstAltName(decoded, GEN_EMAIL) : std::nullopt)
        return email;
    if (subjectEmail)
        return subjectEmail;
    if (auto dns = decoded ? firstAltName(decoded, GEN_DNS) : std::nullopt)
        return dns;
    if (values.isEmpty())
        return std::nullopt;
    return values.join(QStringLiteral(", "));
}

// What identifies one certificate of the set, as encoded.
struct CertificateFields {
    QByteArrayView encoding;
    QByteArrayView issuer;       // Name, whole
    QByteArrayView serialNumber; // INTEGER contents
    QByteArrayView subject;      // Name, whole
    std::optional<QByteArrayView> subjectKeyIdentifier;
};

std::optional<QByteArrayView> subjectKeyIdentifier(const BerElement &extensions)
{
    // id-ce-subjectKeyIdentifier 2.5.29.14
    static const QByteArray kOid = QByteArray::fromHex("551d0e");
    BerReader list(extensions.contents);
    const auto sequence = list.nextIf(ber::kSequence);
    if (!sequence)
        return std::nullopt;
    BerReader entries(sequence->contents);
    while (const auto extension = entries.nextIf(ber::kSequence)) {
        BerReader fields(extension->contents);
        const auto oid = fields.nextIf(ber::kObjectIdentifier);
        if (!oid || oid->contents != QByteArrayView(kOid))
            continue;
        fields.nextIf(0x01); // critical
        const auto value = fields.nextIf(ber::kOctetString);
        if (!value)
            return std::nullopt;
        BerReader inner(value->contents);
        if (const auto keyId = inner.nextIf(ber::kOctetString))
            return keyId->contents;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<CertificateFields> certificateFields(const BerElement &certificate)
{
    BerReader outer(certificate.contents);
    const auto tbs = outer.nextIf(ber::kSequence);
    if (!tbs)
        return std::nullopt;
    BerReader fields(tbs->contents);
    fields.nextIf(ber::contextConstructed(0)); // version
    const auto serial = fields.nextIf(ber::kInteger);
    const auto algorithm = fields.nextIf(ber::kSequence);
    const auto issuer = fields.nextIf(ber::kSequence);
    const auto validity = fields.nextIf(ber::kSequence);
    const auto subject = fields.nextIf(ber::kSequence);
    const auto publicKey = fields.nextIf(ber::kSequence);
    if (!serial || !algorithm || !issuer || !validity || !subject || !publicKey)
        return std::nullopt;
    fields.nextIf(ber::contextPrimitive(1)); // issuerUniqueID
    fields.nextIf(ber::contextPrimitive(2)); // subjectUniqueID
    CertificateFields result{certificate.encoding, issuer->encoding, serial->contents,
                             subject->encoding, std::nullopt};
    if (const auto extensions = fields.nextIf(ber::contextConstructed(3)))
        result.subjectKeyIdentifier = subjectKeyIdentifier(*extensions);
    return result;
}

// The signer identifier of the first signer info matches this certificate.
bool isSigner(const BerElement &signerIdentifier, const CertificateFields &certificate)
{
    if (signerIdentifier.tag == ber::contextPrimitive(0))
        return certificate.subjectKeyIdentifier &&
               *certificate.subjectKeyIdentifier == signerIdentifier.contents;
    BerReader issuerAndSerial(signerIdentifier.contents);
    const auto issuer = issuerAndSerial.nextIf(ber::kSequence);
    const auto serial = issuerAndSerial.nextIf(ber::kInteger);
    return issuer && serial && issuer->encoding == certificate.issuer &&
           serial->contents == certificate.serialNumber;
}

const Error kNotSignedData{QStringLiteral("not a CMS SignedData structure")};

} // namespace

Result<std::optional<QString>> cmsSignerSubjectSummary(const QByteArray &der)
{
    // ContentInfo { contentType signedData, [0] SignedData { version, digestAlgorithms,
    // encapContentInfo, [0] certificates, [1] crls, signerInfos } }, read in place.
    static const QByteArray kSignedData = QByteArray::fromHex("2a864886f70d010702");
    BerReader top(der);
    const auto contentInfo = top.nextIf(ber::kSequence);
    if (!contentInfo)
        return kNotSignedData;
    BerReader info(contentInfo->contents);
    const auto type = info.nextIf(ber::kObjectIdentifier);
    const auto content = info.nextIf(ber::contextConstructed(0));
    if (!type || type->contents != QByteArrayView(kSignedData) || !content)
        return kNotSignedData;
    BerReader wrapper(content->contents);
    const auto signedData = wrapper.nextIf(ber::kSequence);
    if (!signedData)
        return kNotSignedData;
    BerReader fields(signedData->contents);
    const auto version = fields.nextIf(ber::kInteger);
    const auto digestAlgorithms = fields.nextIf(ber::kSet);
    const auto encapsulated = fields.nextIf(ber::kSequence);
    if (!version || !digestAlgorithms || !encapsulated)
        return kNotSignedData;
    const auto certificateSet = fields.nextIf(ber::contextConstructed(0));
    fields.nextIf(ber::contextConstructed(1)); // crls
    const auto signerInfos = fields.nextIf(ber::kSet);
    if (!signerInfos)
        return kNotSignedData;

    QList<CertificateFields> certificates;
    if (certificateSet) {
        BerReader set(certificateSet->contents);
        while (!set.atEnd()) {
            const auto element = set.next();
            if (!element)
                return kNotSignedData;
            if (element->tag != ber::kSequence)
                continue; // other certificate choices carry no X.509 certificate
            const auto certificate = certificateFields(*element);
            if (!certificate)
                return kNotSignedData;
            certificates.append(*certificate);
        }
    }
    if (certificates.isEmpty())
        return std::optional<QString>{};

    // The certificate set is sorted by length, so the signer is rarely the first.
    const CertificateFields *signer = &certificates.first();
    BerReader signers(signerInfos->contents);
    if (const auto firstSigner = signers.nextIf(ber::kSequence)) {
        BerReader signerFields(firstSigner->contents);
        signerFields.nextIf(ber::kInteger);
        if (const auto identifier = signerFields.next()) {
            for (const CertificateFields &candidate : certificates) {
                if (isSigner(*identifier, candidate)) {
                    signer = &candidate;
                    break;
                }
            }
        }
    }

    const auto *cursor = reinterpret_cast<const unsigned char *>(signer->subject.data());
    std::unique_ptr<X509_NAME, NameFree> subject(
        d2i_X509_NAME(nullptr, &cursor, static_cast<long>(signer->subject.size())));
    if (!subject)
        return kNotSignedData;
    std::unique_ptr<X509, X509Free> decoded;
    return subjectSummary(subject.get(), [&]() -> const X509 * {
        const auto *bytes = reinterpret_cast<const unsigned char *>(signer->encoding.data());
        decoded.reset(d2i_X509(nullptr, &bytes, static_cast<long>(signer->encoding.size())));
        return decoded.get();
    });
}

} // namespace archvane
