#include "persistence/scan_cache_store.h"

#include "model/scan_item_json.h"
#include "persistence/app_folder.h"
#include "platform/decoding_error.h"
#include "platform/file_system.h"
#include "platform/strings.h"

#include <cstdio>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>

namespace archvane {
namespace {

using decoding::keyNotFound;
using decoding::typeMismatch;

// One thread at low priority: saves never compete with the UI and finish in order,
// so the file always ends up holding the snapshot that was handed over last.
QThreadPool &saveQueue()
{
    static QThreadPool *pool = [] {
        auto *created = new QThreadPool;
        created->setMaxThreadCount(1);
        created->setThreadPriority(QThread::LowPriority);
        return created;
    }();
    return *pool;
}

void reportSaveFailure(const QString &description)
{
    const QString line = localized("Scan-Cache konnte nicht gespeichert werden: %1", description) +
                         QLatin1Char('\n');
    std::fputs(line.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

} // namespace

QByteArray encodeSnapshot(const CachedScanSnapshot &snapshot)
{
    QJsonArray items;
    for (const ScanItem &item : snapshot.items)
        items.append(encodeScanItem(item));
    const QJsonObject object{{QStringLiteral("schemaVersion"), snapshot.schemaVersion},
                             {QStringLiteral("scannedAt"), isoDateText(snapshot.scannedAt)},
                             {QStringLiteral("options"), encodeScanOptions(snapshot.options)},
                             {QStringLiteral("items"), items}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

Result<CachedScanSnapshot> decodeSnapshot(const QByteArray &json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Error{QStringLiteral("The given data was not valid JSON: ") +
                     parseError.errorString()};
    if (!document.isObject())
        return Error{QStringLiteral("Expected to decode Dictionary but found another type.")};
    const QJsonObject object = document.object();

    CachedScanSnapshot snapshot;
    for (const char *key : {"schemaVersion", "scannedAt", "options", "items"}) {
        if (!object.contains(QLatin1String(key)))
            return keyNotFound(QLatin1String(key));
    }
    const QJsonValue version = object.value(QStringLiteral("schemaVersion"));
    if (!version.isDouble() || version.toDouble() != static_cast<double>(version.toInt()))
        return typeMismatch(QStringLiteral("schemaVersion"), "Int");
    snapshot.schemaVersion = version.toInt();

    const QJsonValue scannedAt = object.value(QStringLiteral("scannedAt"));
    if (!scannedAt.isString())
        return typeMismatch(QStringLiteral("scannedAt"), "String");
    const auto date = dateFromIsoText(scannedAt.toString());
    if (!date)
        return decoding::dataCorrupted(
            QStringLiteral("scannedAt"),
            QStringLiteral("Expected date string to be ISO8601-formatted."));
    snapshot.scannedAt = *date;

    auto options = decodeScanOptions(object.value(QStringLiteral("options")));
    if (!options)
        return options.error();
    snapshot.options = *options;

    auto items = decodeScanItems(object.value(QStringLiteral("items")));
    if (!items)
        return items.error();
    snapshot.items = std::move(items).value();
    return snapshot;
}

std::optional<QString> ScanCacheStore::defaultCacheFile()
{
    return applicationFile(QStringLiteral("scan-cache-v1.json"));
}

ScanCacheStore::ScanCacheStore(std::optional<QString> cacheFile) : m_cacheFile(std::move(cacheFile))
{
}

void ScanCacheStore::save(const QList<ScanItem> &items, const ScanOptions &options,
                          const QDateTime &scannedAt) const
{
    if (!m_cacheFile)
        return;
    const QString folder = QFileInfo(*m_cacheFile).absolutePath();
    if (!fs::createDirectories(folder)) {
        reportSaveFailure(localized("Der Ordner „%1“ konnte nicht angelegt werden.", folder));
        return;
    }
    const QByteArray json = encodeSnapshot({kSchemaVersion, scannedAt, options, items});
    QString errorText;
    if (!fs::writeAtomically(*m_cacheFile, json, &errorText))
        reportSaveFailure(errorText);
}

void ScanCacheStore::saveInBackground(const QList<ScanItem> &items, const ScanOptions &options,
                                      const QDateTime &scannedAt) const
{
    saveQueue().start(
        [store = *this, items, options, scannedAt] { store.save(items, options, scannedAt); });
}

void ScanCacheStore::waitForBackgroundSaves()
{
    saveQueue().waitForDone();
}

std::optional<CachedScanSnapshot> ScanCacheStore::load() const
{
    if (!m_cacheFile)
        return std::nullopt;
    const auto bytes = fs::readAll(*m_cacheFile);
    if (!bytes)
        return std::nullopt;
    auto snapshot = decodeSnapshot(*bytes);
    if (!snapshot || snapshot->schemaVersion != kSchemaVersion)
        return std::nullopt;
    return std::move(snapshot).value();
}

} // namespace archvane
