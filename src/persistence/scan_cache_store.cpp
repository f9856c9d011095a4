#include "persistence/scan_cache_store.h"

#include "model/scan_item_json.h"
#include "persistence/app_folder.h"
#include "platform/control_characters.h"
#include "platform/decoding_error.h"
#include "platform/file_system.h"
#include "platform/json.h"
#include "platform/json_reader.h"
#include "platform/strings.h"

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <string_view>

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

Error saveFailure(const QString &description)
{
    const QString line = localized("Scan-Cache konnte nicht gespeichert werden: %1", description) +
                         QLatin1Char('\n');
    std::fputs(line.toUtf8().constData(), stdout);
    std::fflush(stdout);
    return Error{description};
}

// Somewhat more than a typical stored item takes, so the buffer is allocated once.
constexpr qsizetype kBytesPerItem = 768;

} // namespace

QByteArray encodeSnapshot(const CachedScanSnapshot &snapshot)
{
    json::Writer writer(json::Writer::Layout::compact, json::Writer::Slashes::asWritten);
    writer.reserve(kBytesPerItem * (snapshot.items.size() + 1));
    writer.beginObject();
    writer.key("schemaVersion");
    writer.integer(snapshot.schemaVersion);
    writer.key("scannedAt");
    writer.string(isoDateText(snapshot.scannedAt));
    writer.key("options");
    writeScanOptions(writer, snapshot.options);
    writer.key("items");
    writer.beginArray();
    for (const ScanItem &item : snapshot.items)
        writeScanItem(writer, item);
    writer.endArray();
    writer.endObject();
    return writer.take();
}

namespace {

enum EnvelopeField { fSchemaVersion, fScannedAt, fOptions, fItems, kEnvelopeFields };
constexpr std::array<std::string_view, kEnvelopeFields> kEnvelopeKeys{"schemaVersion", "scannedAt",
                                                                      "options", "items"};

// Reads one member of the envelope into the snapshot; its fault, if any.
Result<void> readEnvelopeField(json::Reader &reader, json::Value value, EnvelopeField field,
                               CachedScanSnapshot &snapshot, std::stop_token stop)
{
    switch (field) {
    case fSchemaVersion: {
        qint64 version = 0;
        if (reader.integer(value, version) != json::Read::ok || version < INT_MIN ||
            version > INT_MAX)
            return typeMismatch(QStringLiteral("schemaVersion"), "Int");
        snapshot.schemaVersion = static_cast<int>(version);
        return {};
    }
    case fScannedAt: {
        QString text;
        if (reader.string(value, text) != json::Read::ok)
            return typeMismatch(QStringLiteral("scannedAt"), "String");
        const auto date = dateFromIsoText(text);
        if (!date)
            return decoding::dataCorrupted(
                QStringLiteral("scannedAt"),
                QStringLiteral("Expected date string to be ISO8601-formatted."));
        snapshot.scannedAt = *date;
        return {};
    }
    case fOptions: {
        auto options = decodeScanOptions(reader, value);
        if (!options)
            return options.error();
        snapshot.options = *options;
        return {};
    }
    case fItems: {
        auto items = decodeScanItems(reader, value, stop, ScanCacheStore::kMaxItems);
        if (!items)
            return items.error();
        snapshot.items = std::move(items).value();
        return {};
    }
    case kEnvelopeFields:
        break;
    }
    return {};
}

} // namespace

// Read as it streams by: the items are decoded straight from the text, and the first item
// that does not decode ends the reading (its fault is the answer), as does a stop.
Result<CachedScanSnapshot> decodeSnapshot(const QByteArray &bytes, std::stop_token stop)
{
    const Error notAnObject{
        QStringLiteral("Expected to decode Dictionary but found another type.")};
    return json::readDocument<CachedScanSnapshot>(
        bytes, notAnObject,
        [&notAnObject, &stop](json::Reader &reader,
                              json::Value root) -> Result<CachedScanSnapshot> {
            CachedScanSnapshot snapshot;
            std::array<bool, kEnvelopeFields> present{};
            std::array<Result<void>, kEnvelopeFields> fieldReads;
            const json::Read read =
                reader.members(root, [&](std::string_view key, json::Value member) {
                    const auto found = std::find(kEnvelopeKeys.begin(), kEnvelopeKeys.end(), key);
                    if (found == kEnvelopeKeys.end())
                        return reader.skip(member);
                    const auto field = static_cast<EnvelopeField>(found - kEnvelopeKeys.begin());
                    present[field] = true;
                    fieldReads[field] = readEnvelopeField(reader, member, field, snapshot, stop);
                    if (reader.failed())
                        return json::Read::notJson;
                    return field == fItems && !fieldReads[field] ? json::Read::stop
                                                                 : json::Read::ok;
                });
            if (read == json::Read::wrongType)
                return notAnObject;
            if (read == json::Read::notJson)
                return reader.notJsonError();
            if (read == json::Read::stop) // the rest was not read
                return fieldReads[fItems].error();
            for (int field = 0; field < kEnvelopeFields; ++field) {
                if (!present[field])
                    return keyNotFound(QString::fromLatin1(kEnvelopeKeys[field].data(),
                                                           kEnvelopeKeys[field].size()));
            }
            for (const auto &fieldRead : fieldReads) {
                if (!fieldRead)
                    return fieldRead.error();
            }
            return snapshot;
        });
}

std::optional<QString> ScanCacheStore::defaultCacheFile()
{
    return applicationFile(QStringLiteral("scan-cache-v1.json"));
}

ScanCacheStore::ScanCacheStore(std::optional<QString> cacheFile) : m_cacheFile(std::move(cacheFile))
{
}

Result<void> ScanCacheStore::save(const QList<ScanItem> &items, const ScanOptions &options,
                                  const QDateTime &scannedAt) const
{
    if (!m_cacheFile)
        return {};
    // What the next start would refuse to read is never written: it would replace a file
    // that can be read with one that cannot.
    if (items.size() > kMaxItems)
        return saveFailure(localized("Der Scan hat mehr als %1 Objekte, mehr als der Cache fasst.",
                                     QString::number(kMaxItems)));
    const QString folder = QFileInfo(*m_cacheFile).absolutePath();
    if (!fs::createDirectories(folder))
        return saveFailure(localized("Der Ordner „%1“ konnte nicht angelegt werden.", folder));
    const QByteArray json = encodeSnapshot({kSchemaVersion, scannedAt, options, items});
    if (json.size() > kMaxFileSize)
        return saveFailure(localized("Der Scan braucht mehr als %1 MiB, mehr als der Cache fasst.",
                                     QString::number(kMaxFileSize / (1024 * 1024))));
    if (const auto written = fs::writeAtomically(*m_cacheFile, json, fs::Replace::ownFile);
        !written)
        return saveFailure(written.error().message);
    return {};
}

void ScanCacheStore::saveInBackground(const QList<ScanItem> &items, const ScanOptions &options,
                                      const QDateTime &scannedAt,
                                      std::function<void(const Error &)> failed) const
{
    saveQueue().start([store = *this, items, options, scannedAt, failed = std::move(failed)] {
        if (const auto saved = store.save(items, options, scannedAt); !saved && failed)
            failed(saved.error());
    });
}

void ScanCacheStore::waitForBackgroundSaves() { saveQueue().waitForDone(); }

std::optional<CachedScanSnapshot> ScanCacheStore::load(std::stop_token stop) const
{
    if (!m_cacheFile || stop.stop_requested())
        return std::nullopt;
    // Never through a link planted at the path; read with the room the parser reads past the
    // end, so the text is parsed where it is.
    const auto bytes = fs::readAll(*m_cacheFile, kMaxFileSize,
                                   {.followLink = false, .spareBytes = json::kPadding});
    if (!bytes || stop.stop_requested())
        return std::nullopt;
    auto snapshot = decodeSnapshot(*bytes, stop);
    if (!snapshot && snapshot.error() == tooManyItems(kMaxItems))
        std::fputs(QStringLiteral("%1: not read, %2\n")
                       .arg(controlsEscaped(QDir::toNativeSeparators(*m_cacheFile)),
                            snapshot.error().message)
                       .toUtf8()
                       .constData(),
                   stderr);
    if (!snapshot || snapshot->schemaVersion < kOldestReadableSchemaVersion ||
        snapshot->schemaVersion > kSchemaVersion)
        return std::nullopt;
    return std::move(snapshot).value();
}

} // namespace archvane
