#include "scan/code_signature.h"

#include "platform/cms_signature.h"
#include "platform/file_system.h"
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

bool summaryIsApple(const QString &summary)
{
    if (!summary.contains(QLatin1String("Apple")))
        return false;
    for (const char *marker : kAppleSigningMarkers) {
        if (summary.contains(QLatin1String(marker)))
            return true;
    }
    return false;
}

} // namespace

SigningInfo readSigningInfo(const ReadOnlyFile &file)
{
    const auto signature = readEmbeddedSignature(file);
    if (!signature)
        return {};

    SigningInfo info;
    info.isSigned = true; // a code directory always carries an identifier
    info.identifier = signature->identifier;
    info.teamIdentifier = signature->teamIdentifier;
    if (!signature->isAdHoc() && !signature->cms.isEmpty()) {
        const auto summary = cmsSignerSubjectSummary(signature->cms);
        if (!summary)
            return {}; // a signature blob that does not parse is malformed input
        info.certificateSummary = *summary;
        if (info.certificateSummary)
            info.vendor = vendorFromCertificateSummary(*info.certificateSummary);
    }
    return info;
}

std::optional<QString> vendorFromCertificateSummary(const QString &summary)
{
    if (summary.isEmpty())
        return std::nullopt;
    for (const char *prefix : kDeveloperPrefixes) {
        if (!summary.startsWith(QLatin1String(prefix)))
            continue;
        QString rest = summary.mid(qsizetype(qstrlen(prefix)));
        if (const qsizetype cut = rest.lastIndexOf(QLatin1String(" (")); cut >= 0)
            rest.truncate(cut);
        return trimSpacesAndTabs(rest);
    }
    if (summary.contains(QLatin1String("Apple")))
        return QStringLiteral("Apple");
    return summary;
}

std::optional<QString> vendorFromBundleIdentifier(const QString &identifier)
{
    const QStringList pieces = identifier.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return std::nullopt;
    return capitalizeWords(pieces.at(1));
}

bool isApple(const SigningInfo &info)
{
    return info.certificateSummary && summaryIsApple(*info.certificateSummary);
}

UpdateSource determineUpdateSource(const QString &bundle, const QVariantMap &info, bool isSigned,
                                   bool isApple)
{
    const auto existsBelow = [&](const char *relative) {
        return fs::exists(bundle + QLatin1Char('/') + QLatin1String(relative));
    };
    if (existsBelow("Contents/_MASReceipt/receipt") || existsBelow("_MASReceipt/receipt"))
        return UpdateSource::macAppStore;
    if (info.value(QStringLiteral("SUFeedURL")).typeId() == QMetaType::QString ||
        existsBelow("Contents/Frameworks/Sparkle.framework"))
        return UpdateSource::sparkle;
    if (isApple)
        return UpdateSource::macAppStore;
    if (isSigned)
        return UpdateSource::developerID;
    return UpdateSource::unsigned_;
}

} // namespace archvane
