/*
 * Supplies the maker's other applications to the welcome sheet, from the web or from a table
 * compiled in. fetchCatalogue downloads the JSON and hands the body to decodeCatalogue, which
 * decodes entry by entry and gives up at the first error. shownApps closes the path: it takes the
 * fetch result and falls back to builtInApps when that result is an error or an empty list. No
 * state is kept between calls.
 */
#include "settings/maker_catalogue.h"

#include "platform/decoding_error.h"
#include "settings/endpoints.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace archvane {
namespace {

// An absent key and an explicit null both count as "not found", while a number or an object is a
// type mismatch. An empty string passes, so callers must not take the text to be non-empty.
Result<QString> requiredText(const QJsonObject &entry, const QString &key)
{
    const auto it = entry.constFind(key);
    if (it == entry.constEnd() || it->isNull())
        return decoding::keyNotFound(key);
    if (!it->isString())
        return decoding::typeMismatch(key, "String");
    return it->toString();
}

Result<QuillmereApp> decodeEntry(const QJsonValue &value, qsizetype index)
{
    const QString position = QStringLiteral("Index %1").arg(index);
    if (!value.isObject())
        return decoding::typeMismatch(position, "Dictionary<String, Any>");
    const QJsonObject entry = value.toObject();
    QuillmereApp app;
    // Pairs a JSON key with the address of its field, so writing through the pointer fills app.
    // The order decides which error is reported: an entry lacking both "tagline" and "url" fails
    // on "tagline".
    for (auto [key, field] : {std::pair{QStringLiteral("name"), &app.name},
                              std::pair{QStringLiteral("tagline"), &app.tagline},
                              std::pair{QStringLiteral("url"), &app.url}}) {
        Result<QString> text = requiredText(entry, key);
        if (!text)
            return text.error();
        *field = std::move(text).value();
    }
    // value() gives Undefined for a missing key, so absent and null both leave iconURL unset.
    // Another type, such as a number, fails the entry.
    const QJsonValue icon = entry.value(QLatin1String("icon"));
    if (icon.isString())
        app.iconURL = icon.toString();
    else if (!icon.isNull() && !icon.isUndefined())
        return decoding::typeMismatch(QStringLiteral("icon"), "String");
    return app;
}

struct BuiltInEntry {
    const char *name;
    const char *tagline;
    const char *slug;
};

// The maker's product list; pages and icons live under /apps/<slug> on the maker site.
constexpr BuiltInEntry kBuiltIn[] = {
    {"Taktwerk", "Arbeitszeit erfassen, ohne daran zu denken.", "taktwerk"},
    {"Belegblick", "Quittungen scannen, sortieren und wiederfinden.", "belegblick"},
    {"Leselotse", "Lange Texte ruhig und werbefrei lesen.", "leselotse"},
    {"Klangraum", "Audiodateien prüfen, schneiden und umwandeln.", "klangraum"},
    {"Faltwerk", "PDFs zusammenfügen, teilen und verkleinern.", "faltwerk"},
    {"Sternkarte", "Der Nachthimmel über deinem Standort.", "sternkarte"},
    {"Wortwerk", "Schreiben ohne Ablenkung, mit Markdown.", "wortwerk"},
    {"Bildfluss", "Fotos stapelweise umbenennen und verkleinern.", "bildfluss"},
};

} // namespace

size_t qHash(const QuillmereApp &app, size_t seed)
{
    // Has to cover the same fields as operator==. has_value() is hashed too, so that a missing
    // icon and an empty icon text, which compare unequal, feed different input to the hash.
    return qHashMulti(seed, app.name, app.tagline, app.url, app.iconURL.has_value(),
                      app.iconURL.value_or(QString()));
}

QUrl catalogueURL(const QUrl &makerSite)
{
    return makerSite.resolved(QUrl(QStringLiteral("/apps.json")));
}

Result<QList<QuillmereApp>> decodeCatalogue(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return decoding::dataCorrupted(QString(), error.errorString());
    if (!document.isArray())
        return decoding::typeMismatch(QString(), "Array<QuillmereApp>");
    QList<QuillmereApp> apps;
    const QJsonArray entries = document.array();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        Result<QuillmereApp> app = decodeEntry(entries[i], i);
        if (!app)
            return app.error();
        apps.append(std::move(app).value());
    }
    return apps;
}

void fetchCatalogue(const QUrl &makerSite, QObject *context,
                    std::function<void(Result<QList<QuillmereApp>>)> done,
                    const RequestLimits &limits)
{
    httpGet(catalogueURL(makerSite), limits, context,
            [done = std::move(done)](const HttpResponse &response) {
                // Tested first because this is the one outcome passed on as an error; the two
                // cases below end in an empty list.
                if (response.transportError) {
                    done(Error{*response.transportError});
                    return;
                }
                if (!response.isSuccessStatus()) {
                    done(QList<QuillmereApp>{});
                    return;
                }
                Result<QList<QuillmereApp>> apps = decodeCatalogue(response.body);
                // The decoding error is dropped here, so the receiver can't tell a malformed body
                // from an empty catalogue.
                done(apps ? std::move(apps) : Result<QList<QuillmereApp>>(QList<QuillmereApp>{}));
            });
}

QList<QuillmereApp> builtInApps()
{
    const QUrl site = currentEndpoints().makerSite;
    QList<QuillmereApp> apps;
    for (const BuiltInEntry &entry : kBuiltIn) {
        const QString page = QStringLiteral("/apps/") + QLatin1String(entry.slug);
        // The values follow the member order of QuillmereApp. Names and taglines go through
        // fromUtf8 because they hold umlauts; the slugs are plain ASCII. "taktwerk" gives the page
        // /apps/taktwerk and the icon /apps/taktwerk/icon.png.
        apps.append({QString::fromUtf8(entry.name), QString::fromUtf8(entry.tagline),
                     site.resolved(QUrl(page)).toString(),
                     site.resolved(QUrl(page + QStringLiteral("/icon.png"))).toString()});
    }
    return apps;
}

QList<QuillmereApp> shownApps(const Result<QList<QuillmereApp>> &fetched)
{
    if (fetched && !fetched->isEmpty())
        return *fetched;
    return builtInApps();
}

} // namespace archvane
