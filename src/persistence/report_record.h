#pragma once

#include "model/scan_item.h"
#include "model/scan_options.h"
#include "platform/result.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace archvane {

// One item as the JSON report and the inventory write it: the report's own flattened
// record, with enumerations as their serialised names. The field names are the JSON keys
// and the inventory's column names.
struct ReportRecord {
    QString name;
    QString kind;
    QString status;
    QStringList architectures;
    bool isUniversal = false;
    bool kernelCode = false;
    QStringList leftoverVersions;
    QStringList rosettaHelpers;
    bool hasHiddenRosettaDependency = false;
    std::optional<QString> vendor;
    std::optional<QString> teamIdentifier;
    std::optional<QString> version;
    std::optional<QString> buildNumber;
    std::optional<QString> bundleIdentifier;
    std::optional<QString> category;
    QString updateSource;
    QString updateResult; // the display text, in the start-up language
    std::optional<qint64> sizeBytes;
    QString path;
    std::optional<QString> owner;
    std::optional<QString> damage; // why a Mach-O file of the item could not be read
};

// The record of an item, its path as the system scanned at locations sees it.
ReportRecord reportRecord(const ScanItem &item, const ScanLocations &locations);

// The item a stored record describes, as far as the record tells (no id, date or feed; the
// update result is not read back). An unknown kind, status, architecture or update source
// is an error naming the field.
Result<ScanItem> itemFromRecord(const ReportRecord &record);

} // namespace archvane
