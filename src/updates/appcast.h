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
// Finished items are not kept: each is compared with the newest so far as it ends (by build
// number, else marketing version; the earlier of equal ones stays), so a feed of millions
// of items costs no more than one.
class AppcastParser {
public:
    void startElement(const QString &name, const QMap<QString, QString> &attributes);
    void characters(QStringView text);
    void endElement(const QString &name);

    // The newest finished item so far.
    const std::optional<AppcastEntry> &newest() const { return m_newest; }

private:
    std::optional<AppcastEntry> m_newest;
    std::optional<AppcastEntry> m_current;
    QString m_currentText;
};

// The newest item of a feed (by build number, else marketing version; the earlier of equal
// ones), or nothing for malformed XML, elements nested more than 256 deep, a start tag or
// text of more than 1 MiB, or a feed without a completed item.
std::optional<AppcastEntry> latestEntry(const QByteArray &feed);

// Real feeds, release notes and all, stay far below 1 MiB; eight checks at once then hold at
// most 64 MiB of answers.
inline constexpr RequestLimits kAppcastLimits{std::chrono::seconds(15), std::chrono::seconds(60),
                                              8LL * 1024 * 1024};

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
