/*
 * Asks a store lookup service for an app's version and turns the answer into an update verdict.
 * lookupAppStoreVersion() builds the address and sends the request; the answer then passes through
 * storeLookupResult(), which has storeVersion() read the body and compares the result with the
 * installed version.
 */
#include "updates/app_store_lookup.h"

#include "platform/query_value.h"
#include "updates/fetch_failure.h"
#include "updates/version_compare.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>

namespace archvane {

std::optional<QUrl> storeLookupURL(const QUrl &endpoint, const QString &bundleIdentifier)
{
    QString root = endpoint.toString(QUrl::FullyEncoded);
    // Trailing slashes go first, so a root with or without them gives a single slash before
    // "lookup".
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    const QUrl url(root + QStringLiteral("/lookup?bundleId=") + encodeQueryValue(bundleIdentifier) +
                       QStringLiteral("&country=de"),
                   QUrl::StrictMode);
    if (!isWebUrl(url))
        return std::nullopt;
    return url;
}

std::optional<QString> storeVersion(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue results = document.object().value(QLatin1String("results"));
    if (!results.isArray() || results.toArray().isEmpty())
        return std::nullopt;
    const QJsonArray list = results.toArray();
    // Every element must be an object, though only the first is read: one stray string or null
    // among the results rejects the whole answer.
    for (const QJsonValue &result : list) {
        if (!result.isObject())
            return std::nullopt;
    }
    // first() needs a non-empty list, which the check above ensures.
    const QJsonValue version = list.first().toObject().value(QLatin1String("version"));
    if (!version.isString())
        return std::nullopt;
    return version.toString();
}

UpdateCheckResult storeLookupResult(const HttpResponse &response,
                                    const std::optional<QString> &currentVersion)
{
    if (const std::optional<UpdateCheckResult> failure = fetchFailure(response))
        return *failure;
    const std::optional<QString> latest = storeVersion(response.body);
    if (!latest)
        return UpdateCheckResult::noFeed();
    // Tested after the store version, so an answer without one is noFeed even when the installed
    // version is unknown too.
    if (!currentVersion)
        return installedVersionUnknown();
    return isNewer(*latest, *currentVersion) ? UpdateCheckResult::updateAvailable(*latest)
                                             : UpdateCheckResult::upToDate(*latest);
}

void lookupAppStoreVersion(const std::optional<QString> &bundleIdentifier,
                           const std::optional<QString> &currentVersion, QObject *context,
                           std::function<void(UpdateCheckResult)> done, const QUrl &endpoint,
                           const RequestLimits &limits)
{
    const std::optional<QUrl> url =
        bundleIdentifier ? storeLookupURL(endpoint, *bundleIdentifier) : std::nullopt;
    if (!url) {
        // Answered like every other outcome: later, never inside this call.
        QMetaObject::invokeMethod(
            context, [done = std::move(done)] { done(UpdateCheckResult::noFeed()); },
            Qt::QueuedConnection);
        // The return must stay: below, url would be empty and done already moved away.
        return;
    }
    httpGet(*url, limits, context,
            [currentVersion, done = std::move(done)](const HttpResponse &response) {
                done(storeLookupResult(response, currentVersion));
            });
}

} // namespace archvane
