#pragma once

#include "model/scan_item.h"
#include "model/scan_options.h"
#include "platform/json.h"
#include "platform/result.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

#include <functional>
#include <optional>
#include <stop_token>

namespace archvane {

// The result of the last completed scan as it is stored between runs.
struct CachedScanSnapshot {
    int schemaVersion = 2;
    QDateTime scannedAt; // whole seconds once stored
    ScanOptions options;
    QList<ScanItem> items;

    bool operator==(const CachedScanSnapshot &) const = default;
};

// Compact UTF-8 JSON, slashes as written, dates ISO 8601 in UTC.
QByteArray encodeSnapshot(const CachedScanSnapshot &snapshot);
// The same text handed to write a piece at a time as it is made, so that it is never held
// whole; it ends at the first failure of write, which is the answer.
Result<void> writeSnapshot(const CachedScanSnapshot &snapshot, const json::WriteBytes &write);
// Any error in the envelope or in one item fails the whole document; so does a stop.
Result<CachedScanSnapshot> decodeSnapshot(const QByteArray &bytes, std::stop_token stop = {});

// Reads and writes the scan cache file. A small value: copies share the file.
class ScanCacheStore {
public:
    // 2 added the package kind, the Homebrew update source and the folders of a folder
    // scan; the files of version 1 are read as they are.
    static constexpr int kSchemaVersion = 2;
    static constexpr int kOldestReadableSchemaVersion = 1;
    // What the cache holds, far above any real machine's result: one with every location
    // group on holds a few thousand items (a few megabytes) and some thousand paths in their
    // lists (helpers, leftover versions). A larger file, one of more items or of more listed
    // paths in all, is not read (one line on standard error says so), and neither is
    // written: so the app's restore stays well under 500 MB whatever the file holds.
    static constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;
    static constexpr qsizetype kMaxItems = 100'000;
    static constexpr qsizetype kMaxListedPaths = 500'000;

    // scan-cache-v1.json in the application's folder; nothing without a support folder.
    static std::optional<QString> defaultCacheFile();
    // The cache of a scan of these locations: the default file for this Mac with the user's
    // own home, beside it a file of its own for every other volume, home or set of users, so
    // that the result of one is never shown as that of another.
    static std::optional<QString> cacheFileFor(const ScanLocations &locations);

    explicit ScanCacheStore(std::optional<QString> cacheFile = defaultCacheFile());

    std::optional<QString> cacheURL() const { return m_cacheFile; }
    int schemaVersion() const { return kSchemaVersion; }

    // Replaces the file atomically, removing what interrupted saves left beside it. A
    // failure (also a symbolic link planted at the path, and a result over kMaxItems or
    // kMaxFileSize, which load would refuse) prints one line to standard output, leaves the
    // previous file as it was and is the error. Without a cache file there is nothing to do.
    Result<void> save(const QList<ScanItem> &items, const ScanOptions &options,
                      const QDateTime &scannedAt) const;
    // The same on a low-priority background queue, with copies of everything; returns at
    // once. Saves run one after another in the order they were started; failed, when given,
    // gets the error of a failed one on the queue's thread.
    void saveInBackground(const QList<ScanItem> &items, const ScanOptions &options,
                          const QDateTime &scannedAt,
                          std::function<void(const Error &)> failed = {}) const;
    // Blocks until every save started so far has finished (tests and shutdown).
    static void waitForBackgroundSaves();

    // The stored snapshot; nothing for a missing, unreadable, undecodable file, a symbolic
    // link, one larger than kMaxFileSize (standard error is told) or one of a schema version
    // this store cannot read. A stop requested meanwhile ends the reading with nothing.
    std::optional<CachedScanSnapshot> load(std::stop_token stop = {}) const;

private:
    std::optional<QString> m_cacheFile;
};

} // namespace archvane
