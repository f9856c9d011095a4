/*
 * Decides which web roots the programs use, from three layers: built-in defaults, stored settings
 * and the overrides of this run. EndpointOptions feeds the top layer: its options are added to a
 * parser, the parser runs, and read() then passes the values to overrideEndpoints.
 * currentEndpoints works out its answer afresh at each call, so it sees an override from the
 * moment read() has succeeded. The overrides are shared between threads and guarded by a mutex.
 */
#include "settings/endpoints.h"

#include "platform/http_client.h"
#include "platform/strings.h"
#include "platform/terminal.h"
#include "settings/preferences.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>

#include <optional>
#include <utility>

namespace archvane {
namespace {

const QString kStoreKey = QStringLiteral("storeLookupEndpoint");
const QString kMakerKey = QStringLiteral("makerSite");

struct Overrides {
    QMutex mutex;
    std::optional<QUrl> storeLookup;
    std::optional<QUrl> makerSite;
};

// Built at the first call, which C++ makes thread-safe, so there is no dependence on the order in
// which globals are initialised.
Overrides &overrides()
{
    static Overrides instance;
    return instance;
}

QUrl storedOr(const QSettings &settings, const QString &key, const QUrl &fallback)
{
    // An absent key gives an empty URL. Whatever isWebUrl turns down falls back silently, whereas
    // a bad option value is reported by read().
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
    // The store goes by the names set on QCoreApplication, so these must be in place before the
    // call for the user's setting to be found.
    const auto settings =
        openSettings(QCoreApplication::organizationName(), QCoreApplication::applicationName());
    Endpoints result{storedOr(*settings, kStoreKey, defaults.storeLookup),
                     storedOr(*settings, kMakerKey, defaults.makerSite)};
    Overrides &o = overrides();
    // Taken after the settings are read, so file access does not hold up other threads; both
    // overrides are then read under one lock and belong together.
    QMutexLocker lock(&o.mutex);
    if (o.storeLookup)
        result.storeLookup = *o.storeLookup;
    if (o.makerSite)
        result.makerSite = *o.makerSite;
    return result;
}

void overrideEndpoints(const std::optional<QUrl> &storeLookup, const std::optional<QUrl> &makerSite)
{
    Overrides &o = overrides();
    QMutexLocker lock(&o.mutex);
    if (storeLookup)
        o.storeLookup = storeLookup;
    if (makerSite)
        o.makerSite = makerSite;
}

// The descriptions are translated here, so they keep the language in force when the object is
// made.
EndpointOptions::EndpointOptions()
    : m_store(QStringLiteral("store-endpoint"),
              localized("Wurzel des Store-Suchdienstes (Standard %1).",
                        defaultEndpoints().storeLookup.toString()),
              QStringLiteral("URL")),
      m_maker(QStringLiteral("maker-site"),
              localized("Wurzel der Website des Herstellers (Standard %1).",
                        defaultEndpoints().makerSite.toString()),
              QStringLiteral("URL"))
{
}

void EndpointOptions::addTo(QCommandLineParser &parser) const
{
    parser.addOptions({m_store, m_maker});
}

std::optional<QString> EndpointOptions::read(const QCommandLineParser &parser) const
{
    std::optional<QUrl> store;
    std::optional<QUrl> maker;
    // Each option is paired with a pointer to its local result, so the loop body fills store or
    // maker through url.
    for (const auto &[option, url] : {std::pair{&m_store, &store}, std::pair{&m_maker, &maker}}) {
        if (!parser.isSet(*option))
            continue;
        const QString value = parser.value(*option);
        *url = QUrl(value, QUrl::StrictMode);
        if (!isWebUrl(**url))
            return localized("--%1: keine http(s)-URL: %2").arg(option->names().first(), value);
    }
    // Reached after both values have passed, so a good --store-endpoint next to a bad --maker-site
    // changes nothing.
    overrideEndpoints(store, maker);
    return std::nullopt;
}

QString EndpointOptions::usage(int column, int width) const
{
    QString text;
    for (const QCommandLineOption *option : {&m_store, &m_maker}) {
        // With column 20, "  --store-endpoint URL" (22 characters) gets a line of its own, while "
        // --maker-site URL" (18) is padded and shares its line with the description.
        QString lead =
            QStringLiteral("  --%1 %2").arg(option->names().first(), option->valueName());
        // A synopsis that reaches the column has its description begin below it.
        if (lead.size() >= column) {
            text += lead + QLatin1Char('\n');
            lead.clear();
        }
        for (const QString &words : wordLines(option->description(), width - column)) {
            text += lead.leftJustified(column) + words + QLatin1Char('\n');
            // Cleared after the first line, so the following ones are padded with blanks up to the
            // column.
            lead.clear();
        }
    }
    return text;
}

} // namespace archvane
