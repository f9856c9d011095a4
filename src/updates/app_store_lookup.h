#pragma once

#include "model/update_check_result.h"
#include "platform/http_client.h"
#include "settings/endpoints.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QObject;

namespace archvane {

inline constexpr RequestLimits kStoreLookupLimits{std::chrono::seconds(15), 4LL * 1024 * 1024};

// The lookup address for a bundle identifier, written into the query as stored (not
// percent-encoded) with the German storefront; nothing when that text is no valid URL.
std::optional<QUrl> storeLookupURL(const QUrl &endpoint, const QString &bundleIdentifier);

// The store's version of an app from a lookup answer: results[0].version, if the body is
// a JSON object whose "results" is a non-empty array of objects.
std::optional<QString> storeVersion(const QByteArray &body);

// Asks the store for the current version of an app and compares it with the installed one.
// Ends in noFeed (no identifier, no usable answer; the HTTP status is not looked at),
// failed (transport text), upToDate or updateAvailable.
void lookupAppStoreVersion(const std::optional<QString> &bundleIdentifier,
                           const std::optional<QString> &currentVersion, QObject *context,
                           std::function<void(UpdateCheckResult)> done,
                           const QUrl &endpoint = currentEndpoints().storeLookup,
                           const RequestLimits &limits = kStoreLookupLimits);

} // namespace archvane
