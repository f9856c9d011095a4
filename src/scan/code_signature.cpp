#include "scan/code_signature.h"

#include "platform/cms_signature.h"
#include "scan/embedded_signature.h"
#include "scan/word_capitalization.h"

#include <array>

namespace archvane {
namespace {

constexpr std::array kDeveloperPrefixes{
    "Developer ID Application: ", "Apple Development: ", "Apple Distribution: ",
    "3rd Party Mac Developer Application: ", "Mac Developer: "};
constexpr std::array kAppleSigningMarkers{"Software Signing", "Mac OS Application Signing",
                                          "Apple Worldwide"};
// The summary of Apple's platform signing identity (macOS's own apps and programs): it names
// no maker, so only the chain to Apple's roots tells Apple's from a self-made one.
constexpr QLatin1StringView kApplePlatformSigning("Software Signing");

QString trimSpacesAndTabs(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// The developer prefix the summary begins with, first match in list order.
const char *developerPrefix(const QString &summary)
{
    for (const char *prefix : kDeveloperPrefixes) {
        if (summary.startsWith(QLatin1String(prefix)))
            return prefix;
    }
    return nullptr;
}

bool summaryIsApple(const QString &summary)
{
    if (summary == kApplePlatformSigning)
        return true;
    if (!summary.contains(QLatin1String("Apple")))
        return false;
    for (const char *marker : kAppleSigningMarkers) {
        if (summary.contains(QLatin1String(marker)))
            return true;
    }
    return false;
}

// Whether the summary's vendor or update channel depends on the chain to Apple's roots.
bool claimsApple(const QString &summary)
{
    // "Apple Development: Example Corp (TEAMID)" mentions Apple but has a developer prefix and no
    // marker, so it is no claim and costs no chain check.
    return summaryIsApple(summary) ||
           (!developerPrefix(summary) && summary.contains(QLatin1String("Apple")));
}

} // namespace

SigningInfo readSigningInfo(const ReadOnlyFile &file, const CertificateTrust &appleRoots)
{
    const auto signature = readEmbeddedSignature(file);
    if (!signature)
        return {};

    SigningInfo info;
    info.isSigned = true; // a code directory always carries an identifier
    info.identifier = signature->identifier;
    info.teamIdentifier = signature->teamIdentifier;
    // An ad hoc signature names no signer. The item is still signed and keeps its identifiers, but
    // gets no summary or vendor.
    if (signature->isAdHoc() || signature->cms.isEmpty())
        return info;
    // Damaged certificate data leaves the code directory's word and what the data still holds.
    const auto signer = readCmsSigner(signature->cms);
    if (!signer || !signer->subjectSummary)
        return info;
    info.certificateSummary = signer->subjectSummary;
    // Only a summary that claims Apple is worth the cost of checking signature and chain
    // (about 200 times that of reading the certificates).
    if (claimsApple(*info.certificateSummary))
        info.chainsToAppleRoot =
            appleRoots.verifiesSignature(signature->cms, signature->codeDirectory);
    info.vendor = vendorFromCertificateSummary(*info.certificateSummary, info.chainsToAppleRoot);
    return info;
}

std::optional<QString> vendorFromCertificateSummary(const QString &summary, bool chainsToAppleRoot)
{
    if (summary.isEmpty())
        return std::nullopt;
    if (const char *prefix = developerPrefix(summary)) {
        QString rest = summary.mid(qsizetype(qstrlen(prefix)));
        if (const qsizetype cut = rest.lastIndexOf(QLatin1String(" (")); cut >= 0)
            rest.truncate(cut);
        rest = trimSpacesAndTabs(rest);
        if (rest.isEmpty())
            return std::nullopt; // no name: the bundle identifier may still give one
        return rest;
    }
    if (chainsToAppleRoot &&
        (summary == kApplePlatformSigning || summary.contains(QLatin1String("Apple"))))
        return QStringLiteral("Apple");
    return summary;
}

std::optional<QString> vendorFromBundleIdentifier(const QString &identifier)
{
    // Empty pieces are dropped before counting, so "com..example" still gives "example" as the
    // second piece, while "editor" alone gives no vendor.
    const QStringList pieces = identifier.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return std::nullopt;
    return capitalizeWords(pieces.at(1));
}

bool isApple(const SigningInfo &info)
{
    return info.chainsToAppleRoot && info.certificateSummary &&
           summaryIsApple(*info.certificateSummary);
}

UpdateSource determineUpdateSource(const BundleMarkerTest &existsBelow, const QVariantMap &info,
                                   bool isSigned, bool isApple)
{
    if (existsBelow("Contents/_MASReceipt/receipt") || existsBelow("_MASReceipt/receipt"))
        return UpdateSource::macAppStore;
    // A feed entry that is not a string does not count, but the framework in the bundle is then
    // still looked for.
    if (info.value(QStringLiteral("SUFeedURL")).typeId() == QMetaType::QString ||
        existsBelow("Contents/Frameworks/Sparkle.framework"))
        return UpdateSource::sparkle;
    // Reached only without a receipt or Sparkle, so Apple's own programs without a receipt are put
    // under the App Store as well.
    if (isApple)
        return UpdateSource::macAppStore;
    if (isSigned)
        return UpdateSource::developerID;
    return UpdateSource::unsigned_;
}

} // namespace archvane
