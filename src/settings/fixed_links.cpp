/*
 * Derives the maker's page links and support address from the root of the web site. A link that
 * turns out invalid ends the program.
 */
#include "settings/fixed_links.h"

#include "settings/endpoints.h"

#include <QtGlobal>

namespace archvane {
namespace {

QUrl linkFrom(const QString &text, bool needsHost)
{
    const QUrl url(text, QUrl::StrictMode);
    // A mailto link has no host, so its caller turns that test off.
    if (!url.isValid() || url.isRelative() || (needsHost && url.host().isEmpty()))
        qFatal("archvane: the fixed link \"%s\" is no valid URL", qPrintable(text));
    return url;
}

} // namespace

FixedLinks fixedLinksFor(const QUrl &makerSite)
{
    const auto page = [&](const char *path) {
        return linkFrom(makerSite.resolved(QUrl(QLatin1String(path))).toString(), true);
    };
    QString host = makerSite.host();
    if (host.startsWith(QLatin1String("www.")))
        host = host.mid(4);
    const QString email = QStringLiteral("support@") + host;
    return FixedLinks{
        .settingsWebSite = page("/"),
        .welcomeWebSite = page("/"),
        .terms = page("/agb"),
        .privacy = page("/datenschutz"),
        .imprint = page("/impressum"),
        .withdrawal = page("/widerruf"),
        .help = page("/help"),
        .supportEmail = email,
        .supportMail = linkFrom(QStringLiteral("mailto:") + email, false),
    };
}

const FixedLinks &fixedLinks()
{
    // Built once at the first call; an endpoint override made later no longer changes these links.
    static const FixedLinks links = fixedLinksFor(currentEndpoints().makerSite);
    return links;
}

} // namespace archvane
