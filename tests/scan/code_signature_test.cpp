/*
 * Pins down how signing facts become a vendor name, an Apple verdict and an update source, mostly
 * with tables of inputs and expected results. The vendor and Apple tests feed strings and flags
 * straight into the functions, so they need no file or certificate. The update source test builds
 * small bundles in a temporary folder, because receipts and frameworks are looked up on disk. The
 * last test reads fixture executables and compares the whole record or single fields. A failing
 * table row prints its summary, identifier or name, so it can be found again.
 */
#include "scan/code_signature.h"

#include "platform/file_system.h"
#include "support/bundle_builder.h"
#include "support/fixture_signing.h"
#include "support/temp_dir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace archvane {
namespace {

using test::BundleBuilder;
using test::TempDir;

// The rows expect a known prefix to be cut from the front and the team in parentheses from the
// end, with the rest trimmed. For "Mac Developer: Dev\t (X)" the prefix goes, the last " (" leaves
// "Dev\t", and trimming gives "Dev". Prefixes are matched with case, so the lower-case row comes
// back whole.
TEST(VendorTest, FromCertificateSummary)
{
    const struct {
        QString summary;
        // Matters just for summaries that can be Apple's own: it turns "Software Signing" into
        // "Apple", but leaves "Software Signing Inc" and a developer's name as they are.
        bool chainsToApple;
        // No value means that nobody is named, which callers can tell from an empty name.
        std::optional<QString> vendor;
    } cases[] = {
        {u"Developer ID Application: Example Corp (TEAMID)"_qs, false, u"Example Corp"_qs},
        {u"Apple Development: Jane Roe (TEAMID)"_qs, true, u"Jane Roe"_qs},
        {u"Apple Distribution: Example GmbH (X)"_qs, false, u"Example GmbH"_qs},
        {u"3rd Party Mac Developer Application: Old Corp (X)"_qs, false, u"Old Corp"_qs},
        {u"Mac Developer: Dev\t (X)"_qs, false, u"Dev"_qs},
        {u"Developer ID Application: A (B) Inc (TEAMID)"_qs, false,
         u"A (B) Inc"_qs}, // last " (" cuts
        {u"Developer ID Application:  No Team \t"_qs, false, u"No Team"_qs},
        // No name after the prefix: no vendor, so the bundle identifier's rule applies.
        {u"Developer ID Application: "_qs, false, std::nullopt},
        {u"Developer ID Application:  \t (TEAMID)"_qs, false, std::nullopt},
        // "Apple" only for a signature that chains to Apple's roots.
        {u"Apple Mac OS Application Signing"_qs, true, u"Apple"_qs},
        {u"Apple Mac OS Application Signing"_qs, false, u"Apple Mac OS Application Signing"_qs},
        {u"Big Apple Games Software Signing"_qs, false, u"Big Apple Games Software Signing"_qs},
        // Apple's platform signing identity names no maker: the chain tells.
        {u"Software Signing"_qs, true, u"Apple"_qs},
        {u"Software Signing"_qs, false, u"Software Signing"_qs},
        {u"Software Signing Inc"_qs, true, u"Software Signing Inc"_qs},
        {u"Some Company"_qs, false, u"Some Company"_qs},
        {u"developer id application: lower (X)"_qs, false,
         u"developer id application: lower (X)"_qs},
        {QString(), true, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vendorFromCertificateSummary(c.summary, c.chainsToApple), c.vendor)
            << c.summary.toStdString() << (c.chainsToApple ? " (chains to Apple)" : "");
}

// The second piece between dots names the vendor, with the first letter of each word raised and
// the others lowered. "..org..big tools.x" leaves org, big tools and x, hence "Big Tools"; "com."
// leaves a single piece and so no vendor.
TEST(VendorTest, FromBundleIdentifier)
{
    const struct {
        QString identifier;
        std::optional<QString> vendor;
    } cases[] = {
        {u"com.example.editor"_qs, u"Example"_qs},
        {u"net.MyTools.app"_qs, u"Mytools"_qs},
        {u"..org..big tools.x"_qs, u"Big Tools"_qs}, // empty pieces dropped
        {u"localapp"_qs, std::nullopt},
        {u"com."_qs, std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vendorFromBundleIdentifier(c.identifier), c.vendor) << c.identifier.toStdString();
}

// The chain flag is needed but not enough. With it set, "Our Software Signing" still fails for
// lack of the word Apple, and "Apple Development: ..." for lack of a signing marker; the bare
// "Software Signing" passes as an exception.
TEST(IsAppleTest, NeedsAppleASigningMarkerAndAChainToApplesRoots)
{
    const struct {
        // No value is a signature without a certificate, which must not count as Apple's even with
        // the chain flag set.
        std::optional<QString> summary;
        bool chainsToApple;
        bool apple;
    } cases[] = {
        {u"Apple Mac OS Application Signing"_qs, true, true},
        {u"Apple Software Signing"_qs, true, true},
        {u"Apple Worldwide Developer Relations Certification Authority"_qs, true, true},
        {u"Apple Mac OS Application Signing"_qs, false, false},
        {u"Big Apple Games Software Signing"_qs, false, false},
        {u"Software Signing"_qs, true, true},
        {u"Software Signing"_qs, false, false},
        {u"Our Software Signing"_qs, true, false},
        {u"Apple Development: Jane Roe (TEAMID)"_qs, true, false},
        {u"apple software signing"_qs, true, false}, // case-sensitive
        {std::nullopt, true, false},
    };
    for (const auto &c : cases) {
        // The fields not set here keep their defaults, so a verdict that also needed an identifier
        // or a team would fail the rows that expect true.
        SigningInfo info;
        info.isSigned = true;
        info.certificateSummary = c.summary;
        info.chainsToAppleRoot = c.chainsToApple;
        EXPECT_EQ(isApple(info), c.apple) << c.summary.value_or(u"(none)"_qs).toStdString();
    }
}

TEST(UpdateSourceTest, FirstMarkerWins)
{
    TempDir dir;
    const QVariantMap feed{{u"SUFeedURL"_qs, u"https://example.com/appcast.xml"_qs}};
    // The key is present but holds a number, so it must not count as a feed; its row falls through
    // to the signature.
    const QVariantMap numericFeed{{u"SUFeedURL"_qs, 7}};
    const QString receipt =
        BundleBuilder(dir, u"Store.app"_qs).write(u"Contents/_MASReceipt/receipt"_qs, "r").path();
    // Has its receipt directly in the bundle instead of in Contents; both places must count.
    const QString topReceipt =
        BundleBuilder(dir, u"Flat.app"_qs).write(u"_MASReceipt/receipt"_qs, "r").path();
    const QString sparkle = BundleBuilder(dir, u"Sparkle.app"_qs)
                                .mkdir(u"Contents/Frameworks/Sparkle.framework"_qs)
                                .path();
    // Its row passes the feed as well, so the receipt has to win over two signs of Sparkle at
    // once.
    const QString both = BundleBuilder(dir, u"Both.app"_qs)
                             .write(u"Contents/_MASReceipt/receipt"_qs, "r")
                             .mkdir(u"Contents/Frameworks/Sparkle.framework"_qs)
                             .path();
    // Has neither receipt nor framework, so its rows are decided by the property list and the two
    // signature flags. The "feed" row is Apple's own and still gives sparkle, which puts Sparkle
    // ahead of the Apple check.
    const QString plain = BundleBuilder(dir, u"Plain.app"_qs).path();

    const struct {
        const char *name;
        QString bundle;
        QVariantMap info;
        bool isSigned;
        bool apple;
        UpdateSource expected;
    } cases[] = {
        {"receipt, whatever the signature", receipt, {}, false, false, UpdateSource::macAppStore},
        {"receipt at the top", topReceipt, {}, true, false, UpdateSource::macAppStore},
        {"receipt beats Sparkle", both, feed, true, false, UpdateSource::macAppStore},
        {"feed", plain, feed, true, true, UpdateSource::sparkle},
        {"framework without feed", sparkle, {}, false, false, UpdateSource::sparkle},
        {"feed that is not text", plain, numericFeed, true, false, UpdateSource::developerID},
        {"Apple's own", plain, {}, true, true, UpdateSource::macAppStore},
        {"signed", plain, {}, true, false, UpdateSource::developerID},
        {"unsigned", plain, {}, false, false, UpdateSource::unsigned_},
    };
    for (const auto &c : cases) {
        // The function under test sees the bundle through this callback alone and asks for paths
        // relative to it, so every row can answer for its own folder.
        const auto existsInBundle = [&c](const char *relative) {
            return fs::exists(c.bundle + u'/' + QLatin1String(relative));
        };
        EXPECT_EQ(determineUpdateSource(existsInBundle, c.info, c.isSigned, c.apple), c.expected)
            << c.name;
    }
}

// A file without a readable signature is no error: the unsigned executable, the script and the
// missing path all give the same default record, so the record cannot tell these cases apart.
TEST(ReadSigningInfoTest, ToolchainFiles)
{
    // The linker signs arm64 output ad hoc: signed, an identifier, no team, no certificate.
    const SigningInfo adHoc = test::signingInfoOf(test::fixturePath(u"arm64"_qs));
    EXPECT_TRUE(adHoc.isSigned);
    EXPECT_EQ(adHoc.identifier, u"arm64"_qs);
    EXPECT_FALSE(adHoc.teamIdentifier || adHoc.certificateSummary || adHoc.vendor);
    EXPECT_FALSE(isApple(adHoc));

    EXPECT_EQ(test::signingInfoOf(test::fixturePath(u"x86_64"_qs)), SigningInfo{});
    // The identifier has to come from the arm64 slice, although x86_64 stands first in the
    // fixture's name.
    EXPECT_EQ(test::signingInfoOf(test::fixturePath(u"universal-x86_64-arm64"_qs)).identifier,
              u"arm64"_qs);

    TempDir dir;
    EXPECT_EQ(test::signingInfoOf(dir.write(u"script"_qs, "#!/bin/sh\n")), SigningInfo{});
    EXPECT_EQ(test::signingInfoOf(dir.file(u"missing"_qs)), SigningInfo{});
}

} // namespace
} // namespace archvane
