/*
 * Answers whether a detached CMS signature was made by a certificate that chains to a given set of
 * roots, using OpenSSL. fromDer fills one certificate store, which copies of the object then
 * share; verifiesSignature first checks the signature over the content and then, as a separate
 * step, builds the signer's chain against that store. A failure at either step gives false, with
 * no reason reported.
 */
#include "platform/certificate_trust.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

namespace archvane {
namespace {

template <auto Free> struct Deleter {
    template <typename T> void operator()(T *object) const { Free(object); }
};
using X509Ptr = std::unique_ptr<X509, Deleter<X509_free>>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, Deleter<CMS_ContentInfo_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO_free>>;
using ContextPtr = std::unique_ptr<X509_STORE_CTX, Deleter<X509_STORE_CTX_free>>;

// A list that owns its certificates, and one that only points at them.
struct CertificatesFree {
    void operator()(STACK_OF(X509) * certificates) const
    {
        sk_X509_pop_free(certificates, X509_free);
    }
};
struct ListFree {
    void operator()(STACK_OF(X509) * certificates) const { sk_X509_free(certificates); }
};
using CertificatesPtr = std::unique_ptr<STACK_OF(X509), CertificatesFree>;
using SignersPtr = std::unique_ptr<STACK_OF(X509), ListFree>;

} // namespace

// Owns the OpenSSL store; copying is off because two owners would free it twice.
struct CertificateTrust::Store {
    Store() = default;
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;
    ~Store() { X509_STORE_free(store); }
    X509_STORE *store = X509_STORE_new();
};

Result<CertificateTrust> CertificateTrust::fromDer(const QList<QByteArray> &roots)
{
    auto store = std::make_shared<Store>();
    if (!store->store)
        return Error{QStringLiteral("no certificate store")};
    for (qsizetype i = 0; i < roots.size(); ++i) {
        const QByteArray &der = roots.at(i);
        // d2i_X509 advances the pointer it is given, hence a local one.
        const auto *bytes = reinterpret_cast<const unsigned char *>(der.constData());
        const X509Ptr root(d2i_X509(nullptr, &bytes, static_cast<long>(der.size())));
        // The store takes its own reference, so root may release its own at the end of the round.
        if (!root || X509_STORE_add_cert(store->store, root.get()) != 1)
            return Error{QStringLiteral("root certificate %1 does not parse").arg(i + 1)};
    }
    return CertificateTrust(std::move(store));
}

bool CertificateTrust::verifiesSignature(const QByteArray &cms,
                                         const QByteArray &signedContent) const
{
    const BioPtr input(BIO_new_mem_buf(cms.constData(), static_cast<int>(cms.size())));
    const CmsPtr signedData(input ? d2i_CMS_bio(input.get(), nullptr) : nullptr);
    const BioPtr content(
        BIO_new_mem_buf(signedContent.constData(), static_cast<int>(signedContent.size())));
    if (!signedData || !content)
        return false;
    // First the signature over the content, with the signer's own certificate; the chain of
    // that certificate is checked here below, against our roots only.
    if (CMS_verify(signedData.get(), nullptr, nullptr, content.get(), nullptr,
                   CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) != 1)
        return false;
    // The signer list is available only after a successful CMS_verify. Its certificates belong to
    // signedData, so just the list is freed, while CMS_get1_certs returns references that have to
    // be released.
    const SignersPtr signers(CMS_get0_signers(signedData.get()));
    const CertificatesPtr certificates(CMS_get1_certs(signedData.get()));
    if (!signers || sk_X509_num(signers.get()) != 1)
        return false;
    const ContextPtr context(X509_STORE_CTX_new());
    // The certificates from the message serve as untrusted links for building the chain; trust
    // comes from the store. The context is declared after what it points at, so it is destroyed
    // first.
    if (!context || X509_STORE_CTX_init(context.get(), m_store->store,
                                        sk_X509_value(signers.get(), 0), certificates.get()) != 1)
        return false;
    // Set after the init call, which creates the parameters that hold these flags.
    X509_STORE_CTX_set_flags(context.get(),
                             X509_V_FLAG_NO_CHECK_TIME | X509_V_FLAG_IGNORE_CRITICAL);
    // Errors can come back as negative values, so the result is compared with 1 and not just
    // tested for non-zero.
    return X509_verify_cert(context.get()) == 1;
}

} // namespace archvane
