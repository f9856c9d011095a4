#pragma once

#include <QString>
#include <QUrl>

namespace archvane {

// The maker's fixed web links, all on the maker's web site over HTTPS.
struct FixedLinks {
    QUrl settingsWebSite; // "Alle Apps entdecken" in the settings window
    QUrl welcomeWebSite;  // the web-site link of the welcome sheet
    QUrl terms;           // /agb
    QUrl privacy;         // /datenschutz
    QUrl imprint;         // /impressum
    QUrl withdrawal;      // /widerruf
    QUrl help;            // /help
    QString supportEmail;
    QUrl supportMail; // mailto: the support address
};

// Builds the links on the given site. A site that does not give valid links is a
// programming error: the program stops, as it would on a broken built-in constant.
FixedLinks fixedLinksFor(const QUrl &makerSite);

// The links of this run, built once from the maker-site setting (see endpoints.h).
const FixedLinks &fixedLinks();

} // namespace archvane
