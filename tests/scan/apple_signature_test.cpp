#include "platform/certificate_trust.h"
#include "platform/cms_signature.h"
#include "platform/read_only_file.h"
#include "scan/apple_roots.h"
#include "scan/code_signature.h"
#include "scan/embedded_signature.h"
#include "support/fixture_signing.h"
#include "support/temp_dir.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace archvane {
namespace {

using test::TempDir;

// SHA-256 of resources/certificates/apple-root-ca.cer, as its README records it.
const QByteArray kAppleRootCaFingerprint =
    "b0b1730ecbc7ff4505142c49f1295e6eda6bcaed7e2c68c5be91b5a11001f024";

// The arm64 signature of a real Developer ID signed program (tests/scan/data).
EmbeddedSignature realDeveloperIdSignature()
{
    const auto bytes =
        test::readFile(QStringLiteral(ARCHVANE_SOURCE_DIR) +
                       QStringLiteral("/tests/scan/data/developer-id-signature.bin"));
    EXPECT_TRUE(bytes);
    const auto signature = parseSignatureSuperBlob(bytes.value_or(QByteArray()));
    EXPECT_TRUE(signature);
    return signature.value_or(EmbeddedSignature{});
}

// A fixture signed with a leaf of this common name, and the throw-away root of its chain.
struct FixtureSignature {
    QString file;
    EmbeddedSignature signature;
    QByteArray root;
    QByteArray intermediate;
};

FixtureSignature signedFixture(const TempDir &dir, const QString &name, const QString &commonName,
                               const QStringList &extra = {})
{
    FixtureSignature fixture;
    fixture.file =
        test::signFixture(dir, name, u"arm64"_qs,
                          QStringList{u"--identifier"_qs, u"com.example."_qs + name, u"--team"_qs,
                                      u"TEAMID1234"_qs, u"--common-name"_qs, commonName} +
                              extra);
    const auto file = ReadOnlyFile::open(fixture.file);
    const auto signature = file ? readEmbeddedSignature(*file) : std::nullopt;
    EXPECT_TRUE(signature);
    fixture.signature = signature.value_or(EmbeddedSignature{});
    const auto signer = readCmsSigner(fixture.signature.cms);
    EXPECT_TRUE(signer.ok());
    // Which certificate is which, by the names each holds: the root names only itself, the
    // intermediate itself and the root, the leaf the intermediate as its issuer.
    QList<QByteArray> certificates = signer.ok() ? signer->otherCertificates : QList<QByteArray>();
    certificates.append(signer.ok() ? signer->certificate : QByteArray());
    for (const QByteArray &certificate : certificates) {
        const bool namesRoot = certificate.contains("Fixture Root CA");
        const bool namesIntermediate =
            certificate.contains("Fixture Code Signing Certification Authority");
        if (namesRoot && !namesIntermediate)
            fixture.root = certificate;
        else if (namesRoot)
            fixture.intermediate = certificate;
    }
    return fixture;
}

CertificateTrust trusting(const QList<QByteArray> &roots)
{
    auto trust = CertificateTrust::fromDer(roots);
    EXPECT_TRUE(trust.ok());
    return trust.ok() ? std::move(trust).value() : appleRootTrust();
}

TEST(AppleRootsTest, TheShippedRootLoadsAndMatchesItsRecordedFingerprint)
{
    const QList<QByteArray> roots = appleRootCertificates();
    ASSERT_EQ(roots.size(), 1);
    EXPECT_EQ(QCryptographicHash::hash(roots.first(), QCryptographicHash::Sha256).toHex(),
              kAppleRootCaFingerprint);
    EXPECT_TRUE(CertificateTrust::fromDer(roots).ok());
    EXPECT_FALSE(CertificateTrust::fromDer({QByteArray("not a certificate")}).ok());
}

// The verifier on throw-away chains from the fixture signer, with their roots given as the
// trusted set, and on a real Developer ID signature with Apple's root.
TEST(CertificateTrustTest, TrustsASignatureOnlyWhenItsSignerChainsToAGivenRoot)
{
    TempDir dir;
    const FixtureSignature one =
        signedFixture(dir, u"one"_qs, u"Apple Mac OS Application Signing"_qs);
    const FixtureSignature other = signedFixture(dir, u"other"_qs, u"Software Signing"_qs);
    const FixtureSignature keyId =
        signedFixture(dir, u"keyid"_qs, u"Software Signing"_qs, {u"--signer-key-id"_qs});
    const FixtureSignature noLeaf =
        signedFixture(dir, u"noleaf"_qs, u"Software Signing"_qs, {u"--omit-leaf"_qs});
    ASSERT_FALSE(one.root.isEmpty() || one.intermediate.isEmpty() || other.root.isEmpty());
    const EmbeddedSignature real = realDeveloperIdSignature();
    QByteArray changed = one.signature.codeDirectory;
    changed[changed.size() - 1] = static_cast<char>(changed.back() ^ 1);

    struct Case {
        const char *name;
        CertificateTrust trust;
        QByteArray cms;
        QByteArray content;
        bool trusted;
    };
    const Case cases[] = {
        {"its own root", trusting({one.root}), one.signature.cms, one.signature.codeDirectory,
         true},
        {"among other roots", trusting({other.root, one.root}), one.signature.cms,
         one.signature.codeDirectory, true},
        {"signer named by key identifier", trusting({keyId.root}), keyId.signature.cms,
         keyId.signature.codeDirectory, true},
        {"another chain's root", trusting({other.root}), one.signature.cms,
         one.signature.codeDirectory, false},
        {"the intermediate alone", trusting({one.intermediate}), one.signature.cms,
         one.signature.codeDirectory, false},
        {"Apple's roots", appleRootTrust(), one.signature.cms, one.signature.codeDirectory, false},
        {"no roots", trusting({}), one.signature.cms, one.signature.codeDirectory, false},
        {"changed content", trusting({one.root}), one.signature.cms, changed, false},
        {"no signer certificate in the set", trusting({noLeaf.root}), noLeaf.signature.cms,
         noLeaf.signature.codeDirectory, false},
        {"a real Developer ID signature", appleRootTrust(), real.cms, real.codeDirectory, true},
        {"its certificates over other content", appleRootTrust(), real.cms,
         one.signature.codeDirectory, false},
        {"no CMS at all", appleRootTrust(), QByteArray("garbage"), real.codeDirectory, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.trust.verifiesSignature(c.cms, c.content), c.trusted);
    }
}

// Vendor "Apple" and the store channel need a signature that chains to Apple's roots: a
// self-made certificate with an Apple-like name gets neither. The real roots cannot sign a
// test fixture, so the positive rows give the fixture's own throw-away root as Apple's.
TEST(CertificateSignatureTest, AppleOnlyForSignaturesThatChainToAppleRoots)
{
    TempDir dir;
    struct Case {
        QString commonName;
        bool trustItsRoot; // its throw-away root stands in for Apple's
        std::optional<QString> vendor;
        bool apple;
        bool chains; // checked (only where vendor or channel depend on it) and chaining
    };
    const Case cases[] = {
        {u"Big Apple Games Software Signing"_qs, false, u"Big Apple Games Software Signing"_qs,
         false, false},
        {u"Apple Mac OS Application Signing"_qs, false, u"Apple Mac OS Application Signing"_qs,
         false, false},
        {u"Apple Mac OS Application Signing"_qs, true, u"Apple"_qs, true, true},
        {u"Apple Root CA"_qs, true, u"Apple"_qs, false, true}, // Apple's, but no signing marker
        // Apple's platform signing identity: the chain alone tells Apple's from a self-made one.
        {u"Software Signing"_qs, true, u"Apple"_qs, true, true},
        {u"Software Signing"_qs, false, u"Software Signing"_qs, false, false},
        // Not checked: nothing in it depends on the chain.
        {u"Apple Development: Jane Roe (TEAMID1234)"_qs, true, u"Jane Roe"_qs, false, false},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.commonName.toStdString() + (c.trustItsRoot ? " (trusted)" : ""));
        const FixtureSignature fixture =
            signedFixture(dir, u"tool%1"_qs.arg(index++), c.commonName);
        const auto file = ReadOnlyFile::open(fixture.file);
        ASSERT_TRUE(file);
        const SigningInfo info = c.trustItsRoot ? readSigningInfo(*file, trusting({fixture.root}))
                                                : readSigningInfo(*file);
        EXPECT_TRUE(info.isSigned);
        EXPECT_EQ(info.certificateSummary, c.commonName);
        EXPECT_EQ(info.vendor, c.vendor);
        EXPECT_EQ(isApple(info), c.apple);
        EXPECT_EQ(info.chainsToAppleRoot, c.chains);
        const auto noMarkers = [](const char *) { return false; };
        EXPECT_EQ(determineUpdateSource(noMarkers, {}, info.isSigned, isApple(info)),
                  c.apple ? UpdateSource::macAppStore : UpdateSource::developerID);
    }
}

} // namespace
} // namespace archvane
