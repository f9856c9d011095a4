#include "platform/cms_signature.h"
#include "platform/file_system.h"
#include "scan/bundle_inspector.h"
#include "scan/code_signature.h"
#include "support/bundle_builder.h"
#include "support/fixture_signing.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace archvane {
namespace {

using test::BundleBuilder;
using test::TempDir;

const QStringList kIdentity{u"--identifier"_qs, u"com.example.tool"_qs, u"--team"_qs,
                            u"TEAMID1234"_qs};

TEST(CertificateSignatureTest, LeafSubjectsGiveSummaryVendorAndApple)
{
    const struct {
        QStringList subject; // tool arguments for the leaf
        QString summary;
        std::optional<QString> vendor;
        bool apple;
    } cases[] = {
        {{u"--common-name"_qs, u"Developer ID Application: Example Corp (TEAMID1234)"_qs},
         u"Developer ID Application: Example Corp (TEAMID1234)"_qs,
         u"Example Corp"_qs,
         false},
        {{u"--common-name"_qs, u"Apple Development: Jane Roe (TEAMID1234)"_qs},
         u"Apple Development: Jane Roe (TEAMID1234)"_qs,
         u"Jane Roe"_qs,
         false},
        // A self-made chain: the summary claims Apple, the chain does not lead to Apple.
        {{u"--common-name"_qs, u"Apple Mac OS Application Signing"_qs},
         u"Apple Mac OS Application Signing"_qs,
         u"Apple Mac OS Application Signing"_qs,
         false},
        {{u"--common-name"_qs, u"Software Signing"_qs},
         u"Software Signing"_qs,
         u"Software Signing"_qs,
         false},
        {{u"--common-name"_qs, u"Developer ID Application: A (B) Inc (TEAMID1234)"_qs},
         u"Developer ID Application: A (B) Inc (TEAMID1234)"_qs,
         u"A (B) Inc"_qs,
         false},
        // Without a common name: OU beats O; then e-mail, DNS name and the last-first join.
        {{u"--subject"_qs, u"/O=Example Org/OU=TEAMID1234/C=US"_qs},
         u"TEAMID1234"_qs,
         u"TEAMID1234"_qs,
         false},
        {{u"--subject"_qs, u"/OU=Unit/C=US"_qs, u"--email"_qs, u"dev@example.com"_qs},
         u"dev@example.com"_qs,
         u"dev@example.com"_qs,
         false},
        {{u"--subject"_qs, u"/O=Org/emailAddress=subject@example.com"_qs},
         u"subject@example.com"_qs,
         u"subject@example.com"_qs,
         false},
        {{u"--subject"_qs, u"/O=Org/C=US"_qs, u"--dns"_qs, u"example.com"_qs},
         u"example.com"_qs,
         u"example.com"_qs,
         false},
        {{u"--subject"_qs, u"/O=First Org/O=Second Org/C=US"_qs},
         u"Second Org, First Org"_qs,
         u"Second Org, First Org"_qs,
         false},
        {{u"--subject"_qs, u"/C=US/L=Berlin"_qs}, u"US"_qs, u"US"_qs, false},
        // With a common name: its values (last first), and the description in parentheses.
        {{u"--subject"_qs, u"/CN=Alpha/CN=Beta/OU=X"_qs, u"--email"_qs, u"a@example.com"_qs},
         u"Beta, Alpha"_qs,
         u"Beta, Alpha"_qs,
         false},
        {{u"--subject"_qs, u"/CN=Example Tool/description=Nightly"_qs},
         u"Example Tool (Nightly)"_qs,
         u"Example Tool (Nightly)"_qs,
         false},
    };
    TempDir dir;
    for (const auto &c : cases) {
        const QString file = test::signFixture(dir, u"tool"_qs, u"arm64"_qs, kIdentity + c.subject);
        const SigningInfo info = test::signingInfoOf(file);
        SCOPED_TRACE(c.summary.toStdString());
        EXPECT_TRUE(info.isSigned);
        EXPECT_EQ(info.identifier, u"com.example.tool"_qs);
        EXPECT_EQ(info.teamIdentifier, u"TEAMID1234"_qs);
        EXPECT_EQ(info.certificateSummary, c.summary);
        EXPECT_EQ(info.vendor, c.vendor);
        EXPECT_EQ(isApple(info), c.apple);
    }
}

TEST(CertificateSignatureTest, SignerIsFoundWhereverItSits)
{
    TempDir dir;
    const QString cms = dir.file(u"cms.der"_qs);
    const QString leaf = u"Developer ID Application: Example Corp (TEAMID1234)"_qs;
    test::signFixture(dir, u"tool"_qs, u"arm64"_qs,
                      test::developerIdArguments() + QStringList{u"--cms-output"_qs, cms});
    // The certificate set is sorted by length: the root comes before the leaf.
    const QByteArray der = *test::readFile(cms);
    ASSERT_GT(der.indexOf(leaf.toUtf8()), der.indexOf("Fixture Root CA"));
    EXPECT_EQ(readCmsSigner(der)->subjectSummary, leaf);

    // Named by subject key identifier instead of issuer and serial number.
    const QString byKeyId =
        test::signFixture(dir, u"keyid"_qs, u"arm64"_qs,
                          test::developerIdArguments() + QStringList{u"--signer-key-id"_qs});
    EXPECT_EQ(test::signingInfoOf(byKeyId).certificateSummary, leaf);

    // Without the leaf in the set the first certificate stands in.
    const QString noLeaf =
        test::signFixture(dir, u"noleaf"_qs, u"arm64"_qs,
                          test::developerIdArguments() + QStringList{u"--omit-leaf"_qs});
    const SigningInfo info = test::signingInfoOf(noLeaf);
    EXPECT_EQ(info.certificateSummary, u"Fixture Root CA"_qs);
    EXPECT_EQ(info.teamIdentifier, u"TEAMID1234"_qs);

    EXPECT_FALSE(readCmsSigner("garbage").ok());
    EXPECT_FALSE(readCmsSigner(QByteArray()).ok());
    EXPECT_FALSE(readCmsSigner(der.left(der.size() / 2)).ok());
}

TEST(CertificateSignatureTest, AdHocAndOldDirectories)
{
    TempDir dir;
    // A codesign-style ad-hoc signature: requirements and an empty wrapper, no certificates.
    const QString adHoc = test::signFixture(dir, u"adhoc"_qs, u"arm64"_qs,
                                            {u"--identifier"_qs, u"adhoc-tool"_qs, u"--adhoc"_qs});
    const SigningInfo adHocInfo = test::signingInfoOf(adHoc);
    EXPECT_TRUE(adHocInfo.isSigned);
    EXPECT_EQ(adHocInfo.identifier, u"adhoc-tool"_qs);
    EXPECT_FALSE(adHocInfo.teamIdentifier || adHocInfo.certificateSummary || adHocInfo.vendor);

    // Version 0x20100 has no team field: a team given to the signer is not written or read.
    const QString old = test::signFixture(dir, u"old"_qs, u"arm64"_qs,
                                          test::developerIdArguments() +
                                              QStringList{u"--version"_qs, u"0x20100"_qs});
    const SigningInfo oldInfo = test::signingInfoOf(old);
    EXPECT_EQ(oldInfo.identifier, u"com.example.editor"_qs);
    EXPECT_FALSE(oldInfo.teamIdentifier.has_value());
    EXPECT_EQ(oldInfo.vendor, u"Example Corp"_qs);

    // The ad-hoc flag alone means no certificate is looked at, whatever the wrapper holds.
    const QString flagged =
        test::signFixture(dir, u"flagged"_qs, u"arm64"_qs,
                          test::developerIdArguments() + QStringList{u"--flags"_qs, u"0x2"_qs});
    const SigningInfo flaggedInfo = test::signingInfoOf(flagged);
    EXPECT_TRUE(flaggedInfo.isSigned);
    EXPECT_FALSE(flaggedInfo.certificateSummary.has_value());
    EXPECT_EQ(flaggedInfo.teamIdentifier, u"TEAMID1234"_qs);
}

TEST(CertificateSignatureTest, UniversalFileIsReadAtTheNativeSlice)
{
    TempDir dir;
    // Slices with different identifiers: arm64 wins over the first (x86_64) slice.
    const QString once = test::signFixture(
        dir, u"once"_qs, u"universal-x86_64-adhoc-arm64"_qs,
        {u"--identifier"_qs, u"intel"_qs, u"--adhoc"_qs, u"--arch"_qs, u"x86_64"_qs});
    const QString both = test::signFile(once, dir.file(u"both"_qs),
                                        test::developerIdArguments(u"native"_qs) +
                                            QStringList{u"--arch"_qs, u"arm64"_qs});
    const SigningInfo info = test::signingInfoOf(both);
    EXPECT_EQ(info.identifier, u"native"_qs);
    EXPECT_EQ(info.vendor, u"Example Corp"_qs);
    EXPECT_EQ(test::signingInfoOf(once).identifier,
              u"arm64"_qs); // the linker's own arm64 signature

    // Without an arm64 slice, x86_64 wins over a first i386 slice.
    EXPECT_EQ(test::signingInfoOf(test::fixturePath(u"universal-i386-x86_64-adhoc"_qs)).identifier,
              u"x86_64-adhoc"_qs);
}

// Damaged certificate data leaves what the code directory says (signed, identifier, team) and
// whatever the certificates still give; a signature that cannot be found gives nothing.
TEST(CertificateSignatureTest, DamagedCertificatesKeepWhatTheCodeDirectorySays)
{
    TempDir dir;
    const QString cms = dir.file(u"cms.der"_qs);
    const QString file =
        test::signFixture(dir, u"tool"_qs, u"arm64"_qs,
                          test::developerIdArguments() + QStringList{u"--cms-output"_qs, cms});
    const QByteArray bytes = *test::readFile(file);
    const QByteArray der = *test::readFile(cms);
    const qsizetype at = bytes.indexOf(der);
    ASSERT_GT(at, 0);
    const SigningInfo whole = test::signingInfoOf(file);
    ASSERT_EQ(whole.vendor, u"Example Corp"_qs);
    SigningInfo directoryOnly;
    directoryOnly.isSigned = true;
    directoryOnly.identifier = u"com.example.editor"_qs;
    directoryOnly.teamIdentifier = u"TEAMID1234"_qs;

    QByteArray garbled = bytes;
    garbled.replace(at, 16, QByteArray(16, '\x55'));
    // The first certificate of the set (the root, the shortest) made unreadable: the tag of
    // its version field becomes another, every length stays as it was.
    QByteArray oneCertificate = bytes;
    const qsizetype version = bytes.indexOf(QByteArray::fromHex("a003020102"), at);
    ASSERT_GT(version, at);
    oneCertificate[version] = '\x05';
    const struct {
        const char *name;
        QByteArray bytes;
        SigningInfo info;
    } cases[] = {
        {"the CMS header garbled", garbled, directoryOnly},
        {"one certificate unreadable", oneCertificate, whole},
        {"the signature cut off", bytes.left(at + der.size() / 2), SigningInfo{}},
        {"the header alone", bytes.left(40), SigningInfo{}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(test::signingInfoOf(dir.write(QString::fromUtf8(c.name), c.bytes)), c.info);
    }
}

TEST(CertificateSignatureTest, BundlesReportVendorTeamAndUpdateSourceFromTheSignature)
{
    TempDir dir;
    const struct {
        QString name;
        QString commonName;
        bool receipt;
        QString vendor;
        UpdateSource source;
    } cases[] = {
        // The signature beats the bundle identifier (org.other.app).
        {u"Editor"_qs, u"Developer ID Application: Example Corp (TEAMID1234)"_qs, false,
         u"Example Corp"_qs, UpdateSource::developerID},
        // Self-made certificates with Apple's words: not Apple's, not the store's.
        {u"Mail"_qs, u"Apple Mac OS Application Signing"_qs, false,
         u"Apple Mac OS Application Signing"_qs, UpdateSource::developerID},
        {u"Games"_qs, u"Big Apple Games Software Signing"_qs, false,
         u"Big Apple Games Software Signing"_qs, UpdateSource::developerID},
        {u"Plain"_qs, u"Software Signing"_qs, false, u"Software Signing"_qs,
         UpdateSource::developerID},
        // No name after the prefix: the bundle identifier names the vendor.
        {u"Nameless"_qs, u"Developer ID Application: "_qs, false, u"Other"_qs,
         UpdateSource::developerID},
        {u"Store"_qs, u"Developer ID Application: Example Corp (TEAMID1234)"_qs, true,
         u"Example Corp"_qs, UpdateSource::macAppStore},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        BundleBuilder bundle(dir, c.name + u".app"_qs);
        bundle.infoPlist(
            {{u"CFBundleExecutable"_qs, c.name}, {u"CFBundleIdentifier"_qs, u"org.other.app"_qs}});
        test::signFixture(dir, c.name + u".app/Contents/MacOS/"_qs + c.name, u"arm64"_qs,
                          {u"--identifier"_qs, u"com.example."_qs + c.name, u"--team"_qs,
                           u"TEAMID1234"_qs, u"--common-name"_qs, c.commonName});
        if (c.receipt)
            bundle.write(u"Contents/_MASReceipt/receipt"_qs, "receipt");
        const ScanItem item = inspectBundle(bundle.path(), ItemKind::application);
        EXPECT_EQ(item.vendor, c.vendor);
        EXPECT_EQ(item.teamIdentifier, u"TEAMID1234"_qs);
        EXPECT_EQ(item.updateSource, c.source);
    }
}

} // namespace
} // namespace archvane
