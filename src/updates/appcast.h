#pragma once

#include "model/update_check_result.h"
#include "platform/http_client.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QObject;

namespace archvane {

// The version facts of one feed item.
struct AppcastEntry {
    std::optional<QString> version;      // sparkle:version (the build number)
    std::optional<QString> shortVersion; // sparkle:shortVersionString (the marketing version)

    bool operator==(const AppcastEntry &) const = default;
};

// Handler for the events of a streaming XML parser over one feed; used once. Names are
// compared as written, prefix included, so only the "sparkle" prefix is recognised.
class AppcastParser {
public:
    void startElement(const QString &name, const QMap<QString, QString> &attributes);
    void characters(const QString &text);
    void endElement(const QString &name);

    const QList<AppcastEntry> &entries() const { return m_entries; }

private:
    QList<AppcastEntry> m_entries;
    std::optional<AppcastEntry> m_current;
    QString m_currentText;
};

// The newest item of a feed (by build number, else marketing version; the earlier of equal
// ones), or nothing for malformed XML, elements nested more than 256 deep, or a feed
// without a completed item.
std::optional<AppcastEntry> latestEntry(const QByteArray &feed);

inline constexpr RequestLimits kAppcastLimits{std::chrono::seconds(15), std::chrono::seconds(60),
                                              64LL * 1024 * 1024};

// Fetches the feed and compares its newest item with the installed copy. Always ends in
// upToDate, updateAvailable or failed (transport text, "HTTP <code>", "Appcast nicht lesbar",
// "Installierte Version unbekannt" for a copy without version and build).
void checkAppcast(const QUrl &feedURL, const std::optional<QString> &currentVersion,
                  const std::optional<QString> &currentBuild, QObject *context,
                  std::function<void(UpdateCheckResult)> done,
                  const RequestLimits &limits = kAppcastLimits);

// The verdict on a fetched answer, without the transfer.
UpdateCheckResult appcastResult(const HttpResponse &response,
                                const std::optional<QString> &currentVersion,
                                const std::optional<QString> &currentBuild);

} // namespace archvane
