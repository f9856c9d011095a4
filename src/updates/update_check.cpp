/*
 * Chooses by an item's update source who answers its check and hands done to one of them: the
 * store lookup, the appcast check or the queued noFeed answer at the end.
 */
#include "updates/update_check.h"

#include "platform/http_client.h"
#include "updates/app_store_lookup.h"
#include "updates/appcast.h"

#include <QObject>
#include <QUrl>

namespace archvane {

std::optional<QUrl> sparkleFeed(const ScanItem &item)
{
    if (!item.sparkleFeedURL)
        return std::nullopt;
    // A feed on any other scheme (a local file, a data URL) is not asked at all.
    const QUrl url(*item.sparkleFeedURL, QUrl::StrictMode);
    // Strict parsing leaves malformed text as an invalid URL instead of repairing it.
    if (!isWebUrl(url))
        return std::nullopt;
    return url;
}

bool offersUpdateCheck(const ScanItem &item)
{
    return item.updateSource == UpdateSource::macAppStore ||
           item.updateSource == UpdateSource::sparkle;
}

void checkForUpdate(const ScanItem &item, QObject *context,
                    std::function<void(UpdateCheckResult)> done)
{
    switch (item.updateSource) {
    case UpdateSource::macAppStore:
        lookupAppStoreVersion(item.bundleIdentifier, item.version, context, std::move(done));
        return;
    case UpdateSource::sparkle:
        // Without a usable feed done has not been moved yet, so the noFeed answer below can still
        // take it.
        if (const std::optional<QUrl> feed = sparkleFeed(item)) {
            checkAppcast(*feed, item.version, item.buildNumber, context, std::move(done));
            return;
        }
        break;
    case UpdateSource::developerID:
    case UpdateSource::unsigned_:
    case UpdateSource::homebrew: // brew itself knows its formulae's versions
    case UpdateSource::unknown:
        break;
    }
    // Queued, so done runs from the event loop of context's thread, and Qt drops the call if
    // context is destroyed first.
    QMetaObject::invokeMethod(
        context, [done = std::move(done)] { done(UpdateCheckResult::noFeed()); },
        Qt::QueuedConnection);
}

} // namespace archvane
