#include "persistence/scan_cache_store.h"

#include "model/scan_item_json.h"
#include "persistence/app_folder.h"
#include "platform/decoding_error.h"
#include "platform/file_system.h"
#include "platform/json.h"
#include "platform/strings.h"

#include <QFileInfo>
#include <QThreadPool>

#include <climits>
#include <cstdio>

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
    json::Writer writer(json::Writer::Layout::compact, json::Writer::Slashes::asWritten);
    writer.beginObject();
    writer.key(u"schemaVersion");
    writer.integer(snapshot.schemaVersion);
    writer.key(u"scannedAt");
    writer.string(isoDateText(snapshot.scannedAt));
    writer.key(u"options");
    writeScanOptions(writer, snapshot.options);
    writer.key(u"items");
    writer.beginArray();
    for (const ScanItem &item : snapshot.items)
        writeScanItem(writer, item);
    writer.endArray();
    writer.endObject();
    return writer.take();
}

Result<CachedScanSnapshot> decodeSnapshot(const QByteArray &bytes)
{
    const auto document = json::parse(bytes);
    if (!document)
        return document.error();
    if (!document->isObject())
        return Error{QStringLiteral("Expected to decode Dictionary but found another type.")};
    const json::Object &object = document->toObject();

    CachedScanSnapshot snapshot;
    for (const char16_t *key : {u"schemaVersion", u"scannedAt", u"options", u"items"}) {
        if (!object.contains(key))
            return keyNotFound(QString::fromUtf16(key));
    }
    const auto version = object.value(u"schemaVersion").toInteger();
    if (!version || *version < INT_MIN || *version > INT_MAX)
        return typeMismatch(QStringLiteral("schemaVersion"), "Int");
    snapshot.schemaVersion = static_cast<int>(*version);

    const json::Value &scannedAt = object.value(u"scannedAt");
    if (!scannedAt.isString())
        return typeMismatch(QStringLiteral("scannedAt"), "String");
    const auto date = dateFromIsoText(scannedAt.toString());
    if (!date)
        return decoding::dataCorrupted(
            QStringLiteral("scannedAt"),
            QStringLiteral("Expected date string to be ISO8601-formatted."));
    snapshot.scannedAt = *date;

    auto options = decodeScanOptions(object.value(u"options"));
    if (!options)
        return options.error();
    snapshot.options = *options;

    auto items = decodeScanItems(object.value(u"items"));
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

void ScanCacheStore::waitForBackgroundSaves() { saveQueue().waitForDone(); }

std::optional<CachedScanSnapshot> ScanCacheStore::load() const
{
    if (!m_cacheFile)
        return std::nullopt;
    const auto bytes = fs::readAll(*m_cacheFile, kMaxFileSize);
    if (!bytes)
        return std::nullopt;
    auto snapshot = decodeSnapshot(*bytes);
    if (!snapshot || snapshot->schemaVersion != kSchemaVersion)
        return std::nullopt;
    return std::move(snapshot).value();
}

} // namespace archvane
