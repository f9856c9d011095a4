/*
 * Joins fixed address prefixes with one encoded search value and parses the result, so that
 * callers get a valid address or nothing.
 */
#include "coordinator/action_urls.h"

#include "platform/query_value.h"

#include <QStringList>

namespace archvane {
namespace {

std::optional<QUrl> urlFromText(const QString &text)
{
    // StrictMode rejects malformed text, where the default mode would try to repair it.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace

std::optional<QUrl> appStoreSearchUrl(const ScanItem &item)
{
#ifdef Q_OS_MACOS
    const QString base = QStringLiteral("macappstore://apps.apple.com/search?term=");
#else
    const QString base = QStringLiteral("https://apps.apple.com/search?term=");
#endif
    return urlFromText(base + encodeQueryValue(item.name));
}

std::optional<QUrl> nativeVersionSearchUrl(const ScanItem &item)
{
    QStringList words;
    if (item.vendor)
        words << *item.vendor;
    // Vendor "Example" and name "Demo" give "Example Demo Apple Silicon macOS"; the joining spaces
    // are encoded with the rest.
    words << item.name << QStringLiteral("Apple Silicon") << QStringLiteral("macOS");
    return urlFromText(QStringLiteral("https://duckduckgo.com/?q=") +
                       encodeQueryValue(words.join(QLatin1Char(' '))));
}

std::optional<QUrl> fullDiskAccessSettingsUrl()
{
    return urlFromText(
        QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles"));
}

} // namespace archvane
