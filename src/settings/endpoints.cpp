#include "settings/endpoints.h"

#include "platform/http_client.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSettings>

#include <optional>

namespace archvane {
namespace {

const QString kStoreOption = QStringLiteral("--store-endpoint");
const QString kMakerOption = QStringLiteral("--maker-site");
const QString kStoreKey = QStringLiteral("storeLookupEndpoint");
const QString kMakerKey = QStringLiteral("makerSite");

struct Overrides {
    QMutex mutex;
    std::optional<QUrl> storeLookup;
    std::optional<QUrl> makerSite;
};

Overrides &overrides()
{
    static Overrides instance;
    return instance;
}

QUrl storedOr(const QSettings &settings, const QString &key, const QUrl &fallback)
{
    const QUrl stored(settings.value(key).toString(), QUrl::StrictMode);
    return isWebUrl(stored) ? stored : fallback;
}

} // namespace

Endpoints defaultEndpoints()
{
    return {QUrl(QStringLiteral("https://itunes.apple.com")),
            QUrl(QStringLiteral("https://quillmere.de"))};
}

Endpoints currentEndpoints()
{
    const Endpoints defaults = defaultEndpoints();
    const QSettings settings;
    Endpoints result{storedOr(settings, kStoreKey, defaults.storeLookup),
                     storedOr(settings, kMakerKey, defaults.makerSite)};
    Overrides &o = overrides();
    QMutexLocker lock(&o.mutex);
    if (o.storeLookup)
        result.storeLookup = *o.storeLookup;
    if (o.makerSite)
        result.makerSite = *o.makerSite;
    return result;
}

Result<QStringList> takeEndpointOptions(const QStringList &arguments)
{
    QStringList remaining;
    std::optional<QUrl> store;
    std::optional<QUrl> maker;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument != kStoreOption && argument != kMakerOption) {
            remaining.append(argument);
            continue;
        }
        if (i + 1 >= arguments.size())
            return Error{QStringLiteral("%1 needs a URL").arg(argument)};
        const QUrl url(arguments[++i], QUrl::StrictMode);
        if (!isWebUrl(url))
            return Error{QStringLiteral("%1: not an http(s) URL: %2").arg(argument, arguments[i])};
        (argument == kStoreOption ? store : maker) = url;
    }
    Overrides &o = overrides();
    QMutexLocker lock(&o.mutex);
    if (store)
        o.storeLookup = store;
    if (maker)
        o.makerSite = maker;
    return remaining;
}

QString endpointOptionsUsage()
{
    const Endpoints defaults = defaultEndpoints();
    return QStringLiteral("  --store-endpoint URL  root of the store lookup service (default %1)\n"
                          "  --maker-site URL      root of the maker's web site (default %2)\n")
        .arg(defaults.storeLookup.toString(), defaults.makerSite.toString());
}

} // namespace archvane
