#pragma once

#include "model/update_source.h"
#include "platform/read_only_file.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace archvane {

// What the embedded code signature of a bundle or executable says about its maker.
// The signature is read, never validated. Every failure gives the empty value.
struct SigningInfo {
    bool isSigned = false;
    std::optional<QString> identifier;         // of the primary code directory
    std::optional<QString> teamIdentifier;     // recorded in the code directory
    std::optional<QString> certificateSummary; // subject summary of the signer's certificate
    std::optional<QString> vendor;             // vendorFromCertificateSummary of that summary

    bool operator==(const SigningInfo &) const = default;
};

// The signature of an executable (for a bundle: of its main executable). For a universal
// file the slice a native process on Apple Silicon would run is read: arm64, else arm64e,
// else x86_64, else the first.
SigningInfo readSigningInfo(const ReadOnlyFile &file);

// "Developer ID Application: Example Corp (TEAMID)" gives "Example Corp"; any other
// summary mentioning Apple gives "Apple"; the rest is the vendor unchanged.
std::optional<QString> vendorFromCertificateSummary(const QString &summary);
// The second dot-separated piece, word-capitalised: "com.example.editor" gives "Example".
std::optional<QString> vendorFromBundleIdentifier(const QString &identifier);
// The signer's certificate is one of Apple's own signing identities.
bool isApple(const SigningInfo &info);

// Mac App Store receipt, then Sparkle feed or framework, then Apple's own, signed, unsigned.
UpdateSource determineUpdateSource(const QString &bundle, const QVariantMap &info, bool isSigned,
                                   bool isApple);

} // namespace archvane
