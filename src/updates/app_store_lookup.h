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

inline constexpr RequestLimits kStoreLookupLimits{std::chrono::seconds(15),
                                                  std::chrono::seconds(60), 4LL * 1024 * 1024};

// The lookup address for a bundle identifier, encoded as one query value, with the German
// storefront; nothing when that text is no valid http(s) URL.
std::optional<QUrl> storeLookupURL(const QUrl &endpoint, const QString &bundleIdentifier);

// The store's version of an app from a lookup answer: results[0].version, if the body is
// a JSON object whose "results" is a non-empty array of objects.
std::optional<QString> storeVersion(const QByteArray &body);

// The verdict on a fetched lookup answer, without the transfer: failed for a transport
// failure or an error status ("HTTP <code>"), noFeed for a body without a store version,
// failed when there is no installed version to compare, else upToDate or updateAvailable.
UpdateCheckResult storeLookupResult(const HttpResponse &response,
                                    const std::optional<QString> &currentVersion);

// Asks the store for the current version of an app and compares it with the installed one.
// Ends in noFeed (no identifier, no usable answer), failed, upToDate or updateAvailable.
void lookupAppStoreVersion(const std::optional<QString> &bundleIdentifier,
                           const std::optional<QString> &currentVersion, QObject *context,
                           std::function<void(UpdateCheckResult)> done,
                           const QUrl &endpoint = currentEndpoints().storeLookup,
                           const RequestLimits &limits = kStoreLookupLimits);

} // namespace archvane
