#pragma once

#include "model/update_source.h"
#include "platform/read_only_file.h"
#include "scan/apple_roots.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace archvane {

// What the embedded code signature of a bundle or executable says about its maker. The
// signature is read, not validated; only a summary that claims Apple has its CMS signature
// and certificate chain checked. A signature that cannot be found gives the empty value;
// damaged certificate data still leaves what the code directory says.
struct SigningInfo {
    bool isSigned = false;
    std::optional<QString> identifier;         // of the primary code directory
    std::optional<QString> teamIdentifier;     // recorded in the code directory
    std::optional<QString> certificateSummary; // subject summary of the signer's certificate
    std::optional<QString> vendor;             // vendorFromCertificateSummary of that summary
    // The signer signed the code directory and chains to one of Apple's roots; checked
    // only when the summary claims Apple (names Apple's signing identities, or mentions
    // Apple without a developer prefix).
    bool chainsToAppleRoot = false;

    bool operator==(const SigningInfo &) const = default;
};

// The signature of an executable (for a bundle: of its main executable). For a universal
// file the slice a native process on Apple Silicon would run is read: arm64, else arm64e,
// else x86_64, else the first.
SigningInfo readSigningInfo(const ReadOnlyFile &file,
                            const CertificateTrust &appleRoots = appleRootTrust());

// "Developer ID Application: Example Corp (TEAMID)" gives "Example Corp" (nothing when no
// name follows the prefix); any other summary mentioning Apple, and Apple's platform signing
// identity "Software Signing", give "Apple" when the signature chains to Apple's roots; the
// rest is the vendor unchanged.
std::optional<QString> vendorFromCertificateSummary(const QString &summary, bool chainsToAppleRoot);
// The second dot-separated piece, word-capitalised: "com.example.editor" gives "Example".
std::optional<QString> vendorFromBundleIdentifier(const QString &identifier);
// The signer's certificate is one of Apple's own signing identities (those naming Apple, and
// "Software Signing", which names no maker) and it chains to Apple's roots.
bool isApple(const SigningInfo &info);

// Mac App Store receipt, then Sparkle feed or framework, then Apple's own, signed, unsigned.
// existsInBundle answers whether anything is at a path relative to the bundle.
using BundleMarkerTest = std::function<bool(const char *relative)>;
UpdateSource determineUpdateSource(const BundleMarkerTest &existsInBundle, const QVariantMap &info,
                                   bool isSigned, bool isApple);

} // namespace archvane
