#pragma once

#include "model/scan_item.h"
#include "persistence/scan_context.h"
#include "platform/result.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace archvane {

class ReadOnlyFile;

// The facts of the scanned machine that an inventory stores beside its items.
struct InventoryFacts {
    QString osVersion;
    QString processor; // "appleSilicon", "intel" or "unknown"
    bool rosettaInstalled = false;
    QString toolVersion;
    // Which machine, when (written in UTC with whole seconds), which folders were unread.
    ScanContext scan;

    bool operator==(const InventoryFacts &) const = default;
};

struct Inventory {
    InventoryFacts facts;
    QList<ScanItem> items; // as far as the report's fields tell (see itemFromRecord)
};

// The layout of the database (docs/fleet.md), kept in PRAGMA user_version.
inline constexpr int kInventorySchemaVersion = 3;
// A reader refuses an inventory with more items than this, or longer texts than this.
inline constexpr int kInventoryMaxItems = 100000;
inline constexpr int kInventoryMaxTextBytes = 1 << 20;
// A reader holds the inventory file in memory while reading it, so a larger one is refused
// unread.
inline constexpr qint64 kInventoryMaxBytes = 64 * 1024 * 1024;

// The bytes of an SQLite database file with the facts and the items, made in memory; written
// like any report (fs::writeOutput), a reader sees the previous inventory or the whole new one.
Result<QByteArray> inventoryDatabase(const QList<ScanItem> &items, const InventoryFacts &facts);

// Reads an inventory that inventoryDatabase() made. The file is untrusted: it is opened
// read-only with views, triggers and schema functions off, and any fault (not SQLite, another
// schema version, a missing table, a value of the wrong type, too many rows) is an error.
Result<Inventory> readInventory(const QString &path);
// The same for a file already open: what is read is the file whose header was checked, even
// when its path names another file by now.
Result<Inventory> readInventory(const ReadOnlyFile &file);

} // namespace archvane
