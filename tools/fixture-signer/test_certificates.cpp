/*
 * Builds a three-level certificate chain in memory and uses its leaf key to sign a byte array,
 * returning the detached signature as DER. Three new keys come first, then the certificates from
 * the root down, because each one needs the name, key identifier and private key of its issuer.
 * Lower steps report failure as null or false, and signDetached turns that into an error naming
 * the stage. No state is kept between calls, so signing the same content twice gives different
 * keys and signatures.
 */
#include "test_certificates.h"

#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace archvane::fixturesign {
namespace {

// Takes the OpenSSL free function as a template argument, so the deleter holds no data and the
// aliases below differ only in that function. unique_ptr does not call it for null.
template <auto Free> struct Deleter {
    template <typename T> void operator()(T *value) const { Free(value); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Deleter<X509_free>>;
using Cms = std::unique_ptr<CMS_ContentInfo, Deleter<CMS_ContentInfo_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO_free>>;

// Frees the stack but not the certificates in it, which belong to the Certificate objects in
// signDetached; freeing them here too would be a double free.
struct ChainFree {
    void operator()(STACK_OF(X509) * chain) const { sk_X509_free(chain); }
};

Key newKey() { return Key(EVP_EC_gen("P-256")); }

// The value uses OpenSSL's configuration syntax, such as "critical,CA:TRUE". The context supplies
// what some values are computed from: "hash" reads the certificate's own public key,
// "keyid:always" the issuer's subject key identifier.
bool addExtension(X509 *certificate, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension)
        return false;
    // X509_add_ext stores a copy, appended at the end by -1, so the extension made here is freed
    // whether or not adding worked.
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

// issuer null: self-signed. extensions: (nid, value) pairs after the key identifiers.
Certificate makeCertificate(const QList<SubjectAttribute> &subject, EVP_PKEY *key, X509 *issuer,
                            EVP_PKEY *issuerKey, long serial,
                            const QList<std::pair<int, QByteArray>> &extensions)
{
    Certificate certificate(X509_new());
    // The encoded version counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial);
    // Starting an hour in the past tolerates a verifier whose clock is slightly behind. The end is
    // 3650 days from now, without leap days.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 10L * 365 * 24 * 3600);
    X509_set_pubkey(certificate.get(), key);
    X509_NAME *name = X509_get_subject_name(certificate.get());
    for (const SubjectAttribute &attribute : subject) {
        const QByteArray value = attribute.value.toUtf8();
        // -1 and 0 append the entry as a separate name component, keeping the caller's order. An
        // unknown type or a value its type forbids, such as a three-letter C, fails here.
        if (X509_NAME_add_entry_by_txt(name, attribute.type.toUtf8().constData(), MBSTRING_UTF8,
                                       reinterpret_cast<const unsigned char *>(value.constData()),
                                       int(value.size()), -1, 0) != 1)
            return nullptr;
    }
    X509 *signer = issuer ? issuer : certificate.get();
    // For the root this copies the certificate's own subject, so it must follow the loop that
    // fills the subject.
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(signer));
    // The subject key identifier goes first: in a self-signed certificate the authority identifier
    // is read from it, and "always" makes a missing one an error.
    if (!addExtension(certificate.get(), signer, NID_subject_key_identifier, "hash") ||
        !addExtension(certificate.get(), signer, NID_authority_key_identifier, "keyid:always"))
        return nullptr;
    for (const auto &[nid, value] : extensions) {
        if (!addExtension(certificate.get(), signer, nid, value.constData()))
            return nullptr;
    }
    // Signing comes last because the signature covers all fields and extensions set above; a later
    // change would invalidate it.
    if (X509_sign(certificate.get(), issuer ? issuerKey : key, EVP_sha256()) == 0)
        return nullptr;
    return certificate;
}

// Joins the names in the form the extension parser expects: e-mail a@b and DNS name c give
// "email:a@b,DNS:c". The comma separates entries, so a name must not contain one. No names give an
// empty array, and signDetached then leaves the extension out.
QByteArray altNames(const LeafCertificate &leaf)
{
    QStringList names;
    for (const QString &email : leaf.emailAltNames)
        names.append(QStringLiteral("email:") + email);
    for (const QString &dns : leaf.dnsAltNames)
        names.append(QStringLiteral("DNS:") + dns);
    return names.join(QLatin1Char(',')).toUtf8();
}

} // namespace

Result<QByteArray> signDetached(const QByteArray &content, const LeafCertificate &leaf,
                                const CmsOptions &options)
{
    const Key rootKey = newKey();
    const Key intermediateKey = newKey();
    const Key leafKey = newKey();
    if (!rootKey || !intermediateKey || !leafKey)
        return Error{QStringLiteral("cannot make keys")};

    const QList<std::pair<int, QByteArray>> ca{{NID_basic_constraints, "critical,CA:TRUE"},
                                               {NID_key_usage, "critical,keyCertSign,cRLSign"}};
    const Certificate root =
        makeCertificate({{QStringLiteral("CN"), QStringLiteral("Fixture Root CA")},
                         {QStringLiteral("C"), QStringLiteral("US")}},
                        rootKey.get(), nullptr, nullptr, 1, ca);
    if (!root)
        return Error{QStringLiteral("cannot make the root certificate")};
    const Certificate intermediate = makeCertificate(
        {{QStringLiteral("CN"), QStringLiteral("Fixture Code Signing Certification Authority")},
         {QStringLiteral("C"), QStringLiteral("US")}},
        intermediateKey.get(), root.get(), rootKey.get(), 2, ca);
    if (!intermediate)
        return Error{QStringLiteral("cannot make the intermediate certificate")};
    QList<std::pair<int, QByteArray>> leafExtensions{{NID_basic_constraints, "critical,CA:FALSE"},
                                                     {NID_key_usage, "critical,digitalSignature"},
                                                     {NID_ext_key_usage, "critical,codeSigning"}};
    if (const QByteArray names = altNames(leaf); !names.isEmpty())
        leafExtensions.append({NID_subject_alt_name, names});
    const Certificate leafCertificate = makeCertificate(
        leaf.subject, leafKey.get(), intermediate.get(), intermediateKey.get(), 3, leafExtensions);
    if (!leafCertificate)
        return Error{
            QStringLiteral("cannot make the leaf certificate (check the subject attributes)")};

    std::unique_ptr<STACK_OF(X509), ChainFree> chain(sk_X509_new_null());
    // Pushing does not take a reference. The chain is declared after both certificates, so it is
    // destroyed before them.
    sk_X509_push(chain.get(), intermediate.get());
    sk_X509_push(chain.get(), root.get());
    // The BIO reads the caller's bytes in place, without a copy.
    Bio input(BIO_new_mem_buf(content.constData(), int(content.size())));
    // CMS_BINARY keeps the content byte for byte; without it OpenSSL would convert line endings as
    // for text, and the digest would not match binary data.
    unsigned int flags = CMS_DETACHED | CMS_BINARY | CMS_NOSMIMECAP;
    if (options.signerByKeyId)
        flags |= CMS_USE_KEYID;
    // CMS_NOCERTS drops only the signer's certificate; those in chain are still added.
    if (options.omitLeaf)
        flags |= CMS_NOCERTS;
    const Cms cms(CMS_sign(leafCertificate.get(), leafKey.get(), chain.get(), input.get(), flags));
    if (!cms)
        return Error{QStringLiteral("cannot make the CMS signature")};
    // A null pointer makes OpenSSL allocate the buffer, which is freed after QByteArray has copied
    // it.
    unsigned char *der = nullptr;
    const int length = i2d_CMS_ContentInfo(cms.get(), &der);
    if (length <= 0)
        return Error{QStringLiteral("cannot encode the CMS signature")};
    QByteArray bytes(reinterpret_cast<const char *>(der), length);
    OPENSSL_free(der);
    return bytes;
}

} // namespace archvane::fixturesign
