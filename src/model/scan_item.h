#pragma once

#include "model/architecture.h"
#include "model/compact_optional.h"
#include "model/item_kind.h"
#include "model/shared_text.h"
#include "model/update_check_result.h"
#include "model/update_source.h"

#include <QDateTime>
#include <QStringList>
#include <QUuid>

namespace archvane {

// One scanned object with its analysis. A plain value; identified by id. Every member has an
// initializer, so that a designated initializer may name only the members it sets. A list
// holds many thousands: the small members sit together, the optional ones carry no flag of
// their own (CompactOptional), and the texts most items share with others or lack are held
// out of line (SharedOptionalText).
struct ScanItem {
    QUuid id = QUuid::createUuid();
    QString name{};
    QString path{};
    // The three bytes after it take the padding at the end of the report.
    [[no_unique_address]] ArchitectureReport architecture{};
    ItemKind kind = ItemKind::other;
    CompatibilityStatus status = CompatibilityStatus::unknown;
    UpdateSource updateSource = UpdateSource::unknown;
    // Bundle-relative paths (no leading slash) of embedded executables that cannot run natively.
    QStringList rosettaHelpers{};
    CompactOptional<QString> bundleIdentifier{};
    SharedOptionalText version{};
    CompactOptional<QString> buildNumber{};
    SharedOptionalText vendor{};
    SharedOptionalText teamIdentifier{};
    // The user whose home folder holds the object (the home's folder name); none for the
    // system's folders.
    SharedOptionalText owner{};
    SharedOptionalText categoryDescription{};
    CompactOptional<qint64> sizeOnDisk{};
    CompactOptional<QDateTime> lastModified{};
    CompactOptional<QString> sparkleFeedURL{};
    UpdateCheckResult updateResult{};
    // Other installed versions of the same software left beside the one in use (a Homebrew
    // formula's older kegs, kept until a clean-up).
    QStringList leftoverVersions{};
    // Why a Mach-O file of the object could not be read: the reader's reason, after the
    // file's path inside the object when the file is a part of it. A file that is an item of
    // its own is of status unknown: what it needs is not known.
    SharedOptionalText damage{};

    // A native object that still carries embedded parts that cannot run natively.
    bool hasHiddenRosettaDependency() const
    {
        return status == CompatibilityStatus::native && !rosettaHelpers.isEmpty();
    }

    bool operator==(const ScanItem &) const = default;
};

// Over all twenty fields, like equality.
size_t qHash(const ScanItem &item, size_t seed = 0);

} // namespace archvane

// Every member moves by its bytes (Qt's containers and values, enumerations, compact
// optionals of them), so lists of items grow by moving memory instead of item by item.
Q_DECLARE_TYPEINFO(archvane::ScanItem, Q_RELOCATABLE_TYPE);
