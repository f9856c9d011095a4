#include "persistence/scan_cache_store.h"

#include "model/scan_item_json.h"
#include "persistence/app_folder.h"
#include "platform/control_characters.h"
#include "platform/decoding_error.h"
#include "platform/file_system.h"
#include "platform/json.h"
#include "platform/json_array_splitter.h"
#include "platform/json_reader.h"
#include "platform/read_only_file.h"
#include "platform/strings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string_view>

namespace archvane {
namespace {

using decoding::keyNotFound;
using decoding::typeMismatch;

// One thread at low priority: saves never compete with the UI and finish in order,
// so the file always ends up holding the snapshot that was handed over last.
QThreadPool &saveQueue()
{
    // Created once, on first use, and never deleted, so no destructor waits for pending saves at
    // exit. Code that needs them on disk must call waitForBackgroundSaves first.
    static QThreadPool *pool = [] {
        auto *created = new QThreadPool;
        // The single thread is what keeps the order; with two, an older snapshot could finish last
        // and replace a newer one.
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

// A save hands the file its text in pieces of this size, made in one buffer that stays in
// the processor's cache: a text of megabytes built whole first costs the system's zeroing
// of every fresh page it takes, which is about what writing it out costs.
constexpr qsizetype kPieceBytes = 256 * 1024;

Error tooLargeToSave()
{
    return Error{localized("Der Scan braucht mehr als %1 MiB, mehr als der Cache fasst.",
                           QString::number(ScanCacheStore::kMaxFileSize / (1024 * 1024)))};
}

// The document into the writer, up to the first piece it could not hand on.
void writeDocument(json::Writer &writer, const CachedScanSnapshot &snapshot)
{
    writer.beginObject();
    writer.key("schemaVersion");
    writer.integer(snapshot.schemaVersion);
    writer.key("scannedAt");
    writer.string(isoDateText(snapshot.scannedAt));
    writer.key("options");
    writeScanOptions(writer, snapshot.options);
    writer.key("items");
    writer.beginArray();
    for (const ScanItem &item : snapshot.items) {
        if (writer.failed())
            return;
        writeScanItem(writer, item);
    }
    writer.endArray();
    writer.endObject();
}

} // namespace

QByteArray encodeSnapshot(const CachedScanSnapshot &snapshot)
{
    json::Writer writer(json::Writer::Layout::compact, json::Writer::Slashes::asWritten);
    writeDocument(writer, snapshot);
    return writer.take();
}

Result<void> writeSnapshot(const CachedScanSnapshot &snapshot, const json::WriteBytes &write)
{
    json::Writer writer(json::Writer::Layout::compact, json::Writer::Slashes::asWritten, write,
                        kPieceBytes);
    writeDocument(writer, snapshot);
    return writer.finish();
}

namespace {

// The values serve as indexes into kEnvelopeKeys, present and faults, and the last one, 4, is
// their size. A new field goes before it, with its key at the same position and a case in
// readEnvelopeField.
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
        auto items = decodeScanItems(
            reader, value, stop,
            {.items = ScanCacheStore::kMaxItems, .listedPaths = ScanCacheStore::kMaxListedPaths});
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

// Read as it streams by: the items are decoded straight from the text, and the first item
// that does not decode ends the reading (its fault is the answer), as does a stop.
Result<CachedScanSnapshot> decodeWhole(const QByteArray &bytes, std::stop_token stop)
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

// The items are parsed about this many bytes of their text at a time: the parser's index of
// a batch and the batch itself are all that is held of the text besides its envelope.
constexpr qsizetype kBatchBytes = 128 * 1024;
constexpr qint64 kBlockBytes = 64 * 1024;

// Reads the next bytes of the text into the buffer: how many, 0 at its end, -1 on a failure.
using ReadBlock = std::function<qint64(char *into, qint64 most)>;

// The snapshot with its items decoded a batch at a time as the text is read
// (json::MemberArraySplitter), so that neither the whole text nor the parser's index of it
// is ever held. The answer for a text that decodes, for a stop and for more items than the
// bound; nothing for any other text (of another shape, not JSON, or with an item that does
// not decode) and for a failed read: only the parser of the whole document gives such a
// text's exact fault.
std::optional<Result<CachedScanSnapshot>> decodeInBatches(const ReadBlock &read,
                                                          std::stop_token stop)
{
    // Grown in place: a list this large is moved by the system's pages, never copied.
    QList<ScanItem> items;
    bool decoded = true;
    bool tooMany = false;
    bool tooManyListed = false;
    qsizetype listedLeft = ScanCacheStore::kMaxListedPaths; // by the batches before
    json::Reader reader; // its shared texts are shared by the items of every batch
    json::MemberArraySplitter splitter(
        "items", kBatchBytes, json::kPadding, [&](const QByteArray &elements) {
            const ItemBounds bounds{.items = ScanCacheStore::kMaxItems, .listedPaths = listedLeft};
            auto batch = json::readDocument<QList<ScanItem>>(
                elements, reader, [&stop, bounds](json::Reader &batchReader, json::Value root) {
                    return decodeScanItems(batchReader, root, stop, bounds);
                });
            if (!batch && batch.error() == tooManyListedPaths(listedLeft)) {
                tooManyListed = true; // stopped at the path past the bound
                return false;
            }
            decoded = batch && items.size() + batch->size() <= ScanCacheStore::kMaxItems;
            if (decoded) {
                for (const ScanItem &item : *batch)
                    listedLeft -= listedPathCount(item);
                items.append(std::move(batch).value());
            } else if (batch) { // more than the bound: every item before the one too many decoded
                tooMany = true;
            }
            return decoded;
        });
    QByteArray block(kBlockBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 got = read(block.data(), kBlockBytes);
        if (got < 0)
            return std::nullopt;
        if (got == 0 || splitter.feed({block.constData(), size_t(got)}) !=
                            json::MemberArraySplitter::State::splitting)
            break;
    }
    if (stop.stop_requested())
        return Error{QStringLiteral("The reading was stopped.")};
    if (tooMany)
        return tooManyItems(ScanCacheStore::kMaxItems);
    if (tooManyListed)
        return tooManyListedPaths(ScanCacheStore::kMaxListedPaths);
    if (!decoded || !splitter.finish())
        return std::nullopt;
    auto snapshot = decodeWhole(splitter.rest(), stop); // the envelope, its items left out
    if (!snapshot)
        return std::nullopt;
    snapshot.value().items = std::move(items);
    return snapshot;
}

} // namespace

Result<CachedScanSnapshot> decodeSnapshot(const QByteArray &bytes, std::stop_token stop)
{
    qsizetype offset = 0;
    const auto read = [&bytes, &offset](char *into, qint64 most) -> qint64 {
        const qsizetype count = std::min<qsizetype>(most, bytes.size() - offset);
        std::memcpy(into, bytes.constData() + offset, size_t(count));
        offset += count;
        return count;
    };
    if (auto batched = decodeInBatches(read, stop))
        return std::move(*batched);
    return decodeWhole(bytes, stop);
}

std::optional<QString> ScanCacheStore::defaultCacheFile()
{
    // The "v1" in the name does not follow kSchemaVersion, so files of both readable versions are
    // found at the same path.
    return applicationFile(QStringLiteral("scan-cache-v1.json"));
}

std::optional<QString> ScanCacheStore::cacheFileFor(const ScanLocations &locations)
{
    if (locations.isDefaultRoot() && !locations.home && !locations.dataRoot && !locations.allUsers)
        return defaultCacheFile();
    // The folders as the scan resolves them, so "VOL/" and "VOL" share one file.
    const auto folder = [](const std::optional<QString> &path) {
        return path ? QDir::cleanPath(QDir(*path).absolutePath()) : QString();
    };
    const QString key =
        QStringList{locations.rootFolder(), folder(locations.dataRoot), folder(locations.home),
                    locations.allUsers ? QStringLiteral("all users") : QString()}
            .join(QChar(0));
    const QByteArray digest =
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return applicationFile(QStringLiteral("scan-cache-v1-%1.json").arg(QLatin1String(digest)));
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
    qsizetype listed = 0;
    for (const ScanItem &item : items)
        listed += listedPathCount(item);
    if (listed > kMaxListedPaths)
        return saveFailure(localized(
            "Der Scan nennt mehr als %1 Pfade in seinen Listen, mehr als der Cache fasst.",
            QString::number(kMaxListedPaths)));
    const QString folder = QFileInfo(*m_cacheFile).absolutePath();
    if (!fs::createDirectories(folder))
        return saveFailure(localized("Der Ordner „%1“ konnte nicht angelegt werden.", folder));
    // The text goes out as it is made; the file is replaced only once all of it is written,
    // so one that grows past the bound is refused on the way, the old file kept.
    const auto written = fs::writeAtomically(
        *m_cacheFile,
        [&](const fs::WriteBytes &write) {
            qint64 size = 0;
            return writeSnapshot({kSchemaVersion, scannedAt, options, items},
                                 [&size, &write](QByteArrayView piece) -> Result<void> {
                                     size += piece.size();
                                     if (size > kMaxFileSize)
                                         return tooLargeToSave();
                                     return write(piece);
                                 });
        },
        fs::Replace::ownFile);
    if (!written)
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

// The queue belongs to the process, so this also waits for saves started through other stores.
void ScanCacheStore::waitForBackgroundSaves() { saveQueue().waitForDone(); }

std::optional<CachedScanSnapshot> ScanCacheStore::load(std::stop_token stop) const
{
    if (!m_cacheFile || stop.stop_requested())
        return std::nullopt;
    // Never through a link planted at the path.
    const auto file = ReadOnlyFile::open(*m_cacheFile, false);
    if (!file)
        return std::nullopt;
    // Read in batches; a text that cannot be (too large, of another shape, faulty) is read
    // whole, with the room the parser reads past the end, and its fault found there.
    qint64 offset = 0;
    const auto read = [&file, &offset](char *into, qint64 most) -> qint64 {
        const qint64 count = file->readInto(offset, into, most);
        offset += std::max<qint64>(count, 0);
        return offset > kMaxFileSize ? -1 : count;
    };
    const auto tellNotRead = [this](const Error &why) {
        std::fputs(QStringLiteral("%1: not read, %2\n")
                       .arg(controlsEscaped(QDir::toNativeSeparators(*m_cacheFile)), why.message)
                       .toUtf8()
                       .constData(),
                   stderr);
    };
    std::optional<Result<CachedScanSnapshot>> batched;
    if (file->size() <= kMaxFileSize)
        batched = decodeInBatches(read, stop);
    if (!batched) {
        const auto bytes = file->readToEnd(kMaxFileSize, json::kPadding);
        if (!bytes)
            tellNotRead(bytes.error());
        if (!bytes || stop.stop_requested())
            return std::nullopt;
        batched = decodeWhole(*bytes, stop);
    }
    auto &snapshot = *batched;
    if (!snapshot && (snapshot.error() == tooManyItems(kMaxItems) ||
                      snapshot.error() == tooManyListedPaths(kMaxListedPaths)))
        tellNotRead(snapshot.error());
    if (!snapshot || snapshot->schemaVersion < kOldestReadableSchemaVersion ||
        snapshot->schemaVersion > kSchemaVersion)
        return std::nullopt;
    return std::move(snapshot).value();
}

} // namespace archvane
