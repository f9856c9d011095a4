/*
 * Extracts the signer's certificate, the remaining certificates and a readable subject from a CMS
 * SignedData structure; it checks no signature. readCmsSigner descends through nested BerReaders
 * to the certificate set, notes each certificate's fields as views, matches them with the first
 * signer info through isSigner and turns the chosen subject into text. The views point into the
 * input, so they are used within that call and the results are copied out. OpenSSL decodes the
 * certificate only when the subject has no common name and its alternative names may be needed.
 */
#include "platform/cms_signature.h"

#include "platform/ber_reader.h"

#include <QStringList>

#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <functional>
#include <memory>

namespace archvane {
namespace {

struct X509Free {
    void operator()(X509 *certificate) const { X509_free(certificate); }
};
struct NamesFree {
    void operator()(GENERAL_NAMES *names) const { GENERAL_NAMES_free(names); }
};

QString asn1Text(const ASN1_STRING *value)
{
    // OpenSSL allocates this buffer on success and the caller frees it. A negative length means
    // the conversion failed, which gives an empty text here.
    unsigned char *utf8 = nullptr;
    const int length = ASN1_STRING_to_UTF8(&utf8, value);
    if (length < 0)
        return {};
    QString text = QString::fromUtf8(reinterpret_cast<const char *>(utf8), length);
    OPENSSL_free(utf8);
    return text;
}

// Attribute types of a certificate subject, as their encoded object identifiers.
const QByteArray kCommonName = QByteArray::fromHex("550403");
const QByteArray kOrganizationalUnit = QByteArray::fromHex("55040b");
const QByteArray kOrganization = QByteArray::fromHex("55040a");
const QByteArray kDescription = QByteArray::fromHex("55040d");
const QByteArray kEmailAddress = QByteArray::fromHex("2a864886f70d010901");

// CN over OU over O over anything else.
int attributeRank(QByteArrayView type)
{
    // The constants hold the bare identifier contents, without tag and length, so they compare
    // directly with the contents of an object identifier element.
    if (type == QByteArrayView(kCommonName))
        return 3;
    if (type == QByteArrayView(kOrganizationalUnit))
        return 2;
    if (type == QByteArrayView(kOrganization))
        return 1;
    // Description and e-mail address land here too; subjectSummary picks those two out separately,
    // whatever their rank.
    return 0;
}

// The text of a directory string as its type encodes it; other types give no text.
QString directoryText(const BerElement &value)
{
    const QByteArrayView bytes = value.contents;
    switch (value.tag) {
    case 0x0C: // UTF8String
        return QString::fromUtf8(bytes);
    case 0x13: // PrintableString
    case 0x16: // IA5String
    case 0x1A: // VisibleString
    case 0x14: // T61String, read as Latin-1 like the certificate tools do
        return QString::fromLatin1(bytes);
    case 0x1E: { // BMPString: UTF-16, big-endian
        QString text;
        // Each octet goes through quint8 because char may be signed, and a sign-extended low octet
        // would overwrite the high one. The octets 00 41 give "A"; an odd octet at the end is
        // ignored.
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
            text.append(QChar(static_cast<char16_t>((static_cast<quint8>(bytes[i]) << 8) |
                                                    static_cast<quint8>(bytes[i + 1]))));
        return text;
    }
    case 0x1C: { // UniversalString: UCS-4, big-endian
        QList<char32_t> codePoints;
        // Works in whole groups of four; one to three octets left over at the end are ignored.
        for (qsizetype i = 0; i + 3 < bytes.size(); i += 4)
            codePoints.append((static_cast<char32_t>(static_cast<quint8>(bytes[i])) << 24) |
                              (static_cast<quint8>(bytes[i + 1]) << 16) |
                              (static_cast<quint8>(bytes[i + 2]) << 8) |
                              static_cast<quint8>(bytes[i + 3]));
        return QString::fromUcs4(codePoints.constData(), codePoints.size());
    }
    default:
        return {};
    }
}

// The type is a view into the encoded name and is valid as long as that data; the text is a string
// of its own.
struct NameAttribute {
    QByteArrayView type;
    QString text;
};

// Name ::= SEQUENCE OF SET OF { type OID, value }, read in place (decoding it through the
// library also builds its canonical form, which costs more than the whole rest).
std::optional<QList<NameAttribute>> nameAttributes(QByteArrayView encoding)
{
    BerReader outer(encoding);
    const auto name = outer.nextIf(ber::kSequence);
    if (!name)
        return std::nullopt;
    QList<NameAttribute> attributes;
    BerReader relativeNames(name->contents);
    // The loop runs on atEnd() instead of on a successful nextIf, so an unexpected tag or damaged
    // element rejects the whole name and is not mistaken for the end of the list. An empty name
    // gives an empty list, which is not a failure.
    while (!relativeNames.atEnd()) {
        const auto set = relativeNames.nextIf(ber::kSet);
        if (!set)
            return std::nullopt;
        BerReader entries(set->contents);
        while (!entries.atEnd()) {
            const auto entry = entries.nextIf(ber::kSequence);
            if (!entry)
                return std::nullopt;
            BerReader fields(entry->contents);
            const auto type = fields.nextIf(ber::kObjectIdentifier);
            const auto value = fields.next();
            // Further fields of the entry are not looked at. A value of a string type that
            // directoryText does not know still counts as an attribute, with an empty text.
            if (!type || !value)
                return std::nullopt;
            attributes.append({type->contents, directoryText(*value)});
        }
    }
    return attributes;
}

std::optional<QString> firstAltName(const X509 *certificate, int type)
{
    // This returns a decoded structure that the caller owns, or null when the extension is missing
    // or does not decode.
    std::unique_ptr<GENERAL_NAMES, NamesFree> names(static_cast<GENERAL_NAMES *>(
        X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr)));
    if (!names)
        return std::nullopt;
    for (int i = 0; i < sk_GENERAL_NAME_num(names.get()); ++i) {
        const GENERAL_NAME *name = sk_GENERAL_NAME_value(names.get(), i);
        int nameType = 0;
        // What the pointer refers to depends on nameType, so it is used as a string only after the
        // type has matched. The type asked for must therefore be one stored as a string, as
        // GEN_EMAIL and GEN_DNS are.
        const auto *value =
            static_cast<const ASN1_STRING *>(GENERAL_NAME_get0_value(name, &nameType));
        if (nameType == type && value)
            return asn1Text(value);
    }
    return std::nullopt;
}

// The certificate itself is decoded only when the subject names no common name: decoding
// its public key is by far the most expensive step of reading a signature.
std::optional<QString> subjectSummary(const QList<NameAttribute> &subject,
                                      const std::function<const X509 *()> &certificate)
{
    // Values of the best-ranked attribute type, the last one first. Among the other
    // attributes the first type met counts.
    int bestRank = -1;
    QByteArrayView bestType;
    QStringList values;
    std::optional<QString> description;
    std::optional<QString> subjectEmail;
    for (const NameAttribute &attribute : subject) {
        if (attribute.type == QByteArrayView(kDescription) && !description)
            description = attribute.text;
        if (attribute.type == QByteArrayView(kEmailAddress) && !subjectEmail)
            subjectEmail = attribute.text;
        // Starting from -1, the first attribute wins whatever its rank. A later one takes over
        // only with a higher rank; an equal rank with another type leaves the list alone. CN=A,
        // OU=X, CN=B collects A, skips X and puts B in front, giving "B, A".
        const int rank = attributeRank(attribute.type);
        if (rank > bestRank) {
            bestRank = rank;
            bestType = attribute.type;
            values.clear();
        }
        if (attribute.type == bestType)
            values.prepend(attribute.text);
    }

    if (bestRank == 3) { // common name
        // With the values "B, A" and a description D the result reads "B, A (D)".
        QString summary = values.join(QStringLiteral(", "));
        if (description)
            summary += QStringLiteral(" (") + *description + QLatin1Char(')');
        return summary;
    }
    // Without a common name the order is: e-mail from the alternative names, e-mail from the
    // subject, DNS name from the alternative names, then the values collected above. When the
    // certificate does not decode, both alternative name steps are skipped.
    const X509 *decoded = certificate();
    if (auto email = decoded ? firstAltName(decoded, GEN_EMAIL) : std::nullopt)
        return email;
    if (subjectEmail)
        return subjectEmail;
    if (auto dns = decoded ? firstAltName(decoded, GEN_DNS) : std::nullopt)
        return dns;
    // Empty only when the subject has no attributes, since the first one met adds its value.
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
    // Ends at the first element that is no sequence, or at damaged data; both count as having no
    // key identifier.
    while (const auto extension = entries.nextIf(ber::kSequence)) {
        BerReader fields(extension->contents);
        const auto oid = fields.nextIf(ber::kObjectIdentifier);
        if (!oid || oid->contents != QByteArrayView(kOid))
            continue;
        // Optional, and nextIf consumes nothing when it is absent, so the value is found either
        // way.
        fields.nextIf(0x01); // critical
        const auto value = fields.nextIf(ber::kOctetString);
        if (!value)
            return std::nullopt;
        // The extension value is an octet string whose contents are themselves an encoded octet
        // string; the inner contents are the identifier.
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
    // Several of these fields share the sequence tag and are told apart by position alone. The
    // ones not used later still have to be read, to move the reader on to the next.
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
    // Issuer and subject keep their whole encoding, the serial number just its contents; isSigner
    // compares them in the same form.
    CertificateFields result{certificate.encoding, issuer->encoding, serial->contents,
                             subject->encoding, std::nullopt};
    if (const auto extensions = fields.nextIf(ber::contextConstructed(3)))
        result.subjectKeyIdentifier = subjectKeyIdentifier(*extensions);
    return result;
}

// The signer identifier of the first signer info matches this certificate.
bool isSigner(const BerElement &signerIdentifier, const CertificateFields &certificate)
{
    // The context tag replaces the octet string's own tag, so the contents are the key identifier
    // itself.
    if (signerIdentifier.tag == ber::contextPrimitive(0))
        return certificate.subjectKeyIdentifier &&
               *certificate.subjectKeyIdentifier == signerIdentifier.contents;
    BerReader issuerAndSerial(signerIdentifier.contents);
    const auto issuer = issuerAndSerial.nextIf(ber::kSequence);
    const auto serial = issuerAndSerial.nextIf(ber::kInteger);
    // Names are compared octet by octet, so the same issuer written with another string type does
    // not match.
    return issuer && serial && issuer->encoding == certificate.issuer &&
           serial->contents == certificate.serialNumber;
}

const Error kNotSignedData{QStringLiteral("not a CMS SignedData structure")};

} // namespace

Result<CmsSigner> readCmsSigner(const QByteArray &der)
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
    // These three are mandatory and their absence is an error; the certificates and signer infos
    // read next may be missing.
    if (!version || !digestAlgorithms || !encapsulated)
        return kNotSignedData;
    const auto certificateSet = fields.nextIf(ber::contextConstructed(0));
    fields.nextIf(ber::contextConstructed(1)); // crls
    const auto signerInfos = fields.nextIf(ber::kSet);

    // Certificates up to a break in the set's encoding; one that is no certificate is
    // passed over.
    QList<CertificateFields> certificates;
    if (certificateSet) {
        BerReader set(certificateSet->contents);
        // next() gives nothing at the end and at damaged data alike, so the certificates read
        // before a break are kept.
        while (const auto element = set.next()) {
            if (element->tag != ber::kSequence)
                continue; // other certificate choices carry no X.509 certificate
            if (const auto certificate = certificateFields(*element))
                certificates.append(*certificate);
        }
    }
    if (certificates.isEmpty())
        return CmsSigner{};

    // The certificate set is sorted by length, so the signer is rarely the first.
    qsizetype signer = 0;
    // Without signer infos the reader starts at its end, nothing matches and index 0 stays chosen.
    BerReader signers(signerInfos ? signerInfos->contents : QByteArrayView());
    if (const auto firstSigner = signers.nextIf(ber::kSequence)) {
        BerReader signerFields(firstSigner->contents);
        signerFields.nextIf(ber::kInteger);
        // Read without asking for a tag, because the identifier comes in two forms that isSigner
        // tells apart.
        if (const auto identifier = signerFields.next()) {
            for (qsizetype i = 0; i < certificates.size(); ++i) {
                if (isSigner(*identifier, certificates.at(i))) {
                    signer = i;
                    break;
                }
            }
        }
    }

    CmsSigner result;
    const CertificateFields &fieldsOfSigner = certificates.at(signer);
    // Copied because the result may outlive the input that the views refer to.
    result.certificate = fieldsOfSigner.encoding.toByteArray();
    for (qsizetype i = 0; i < certificates.size(); ++i) {
        if (i != signer)
            result.otherCertificates.append(certificates.at(i).encoding.toByteArray());
    }
    if (const auto subject = nameAttributes(fieldsOfSigner.subject)) {
        // Declared outside the lambda so that the pointer it returns stays valid until
        // subjectSummary is done with it.
        std::unique_ptr<X509, X509Free> decoded;
        result.subjectSummary = subjectSummary(*subject, [&]() -> const X509 * {
            const auto *bytes =
                reinterpret_cast<const unsigned char *>(result.certificate.constData());
            decoded.reset(d2i_X509(nullptr, &bytes, static_cast<long>(result.certificate.size())));
            return decoded.get();
        });
    }
    // A subject that does not parse leaves the summary empty, while the certificates are still
    // returned.
    return result;
}

} // namespace archvane
