#pragma once

#include "platform/http_client.h"
#include "platform/result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QObject;

namespace archvane {

// One of the maker's other applications, as the welcome sheet lists it; identified by url.
struct QuillmereApp {
    QString name;
    QString tagline;                // one line, shown under the name
    QString url;                    // the application's web page
    std::optional<QString> iconURL; // JSON key "icon"

    bool operator==(const QuillmereApp &) const = default;
};
size_t qHash(const QuillmereApp &app, size_t seed = 0);

inline constexpr RequestLimits kCatalogueLimits{std::chrono::seconds(8), std::chrono::seconds(16),
                                                4LL * 1024 * 1024};

// The catalogue file on a maker site: its path /apps.json.
QUrl catalogueURL(const QUrl &makerSite);

// A JSON array of entries with "name", "tagline" and "url" text and an optional (or null)
// "icon" text; other keys are ignored. One unusable entry fails the whole catalogue.
Result<QList<QuillmereApp>> decodeCatalogue(const QByteArray &json);

// Loads the catalogue: the decoded list; an empty list for an error status or a body that
// does not decode; an error with the reason when the transfer fails. done runs in the
// thread of context, never once context is gone.
void fetchCatalogue(const QUrl &makerSite, QObject *context,
                    std::function<void(Result<QList<QuillmereApp>>)> done,
                    const RequestLimits &limits = kCatalogueLimits);

// The eight entries built into the program, on the configured maker site, in display order.
QList<QuillmereApp> builtInApps();

// What the welcome sheet shows: the fetched list when it has an entry, else the built-in one.
QList<QuillmereApp> shownApps(const Result<QList<QuillmereApp>> &fetched);

} // namespace archvane
