#pragma once

#include "model/architecture.h"
#include "model/item_kind.h"
#include "model/update_check_result.h"
#include "model/update_source.h"

#include <QDateTime>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace archvane {

// One scanned object with its analysis. A plain value; identified by id. Every member has an
// initializer, so that a designated initializer may name only the members it sets.
struct ScanItem {
    QUuid id = QUuid::createUuid();
    QString name{};
    QString path{};
    ItemKind kind = ItemKind::other;
    ArchitectureReport architecture{};
    CompatibilityStatus status = CompatibilityStatus::unknown;
    // Bundle-relative paths (no leading slash) of embedded executables that cannot run natively.
    QStringList rosettaHelpers{};
    std::optional<QString> bundleIdentifier{};
    std::optional<QString> version{};
    std::optional<QString> buildNumber{};
    std::optional<QString> vendor{};
    std::optional<QString> teamIdentifier{};
    // The user whose home folder holds the object (the home's folder name); none for the
    // system's folders.
    std::optional<QString> owner{};
    std::optional<QString> categoryDescription{};
    std::optional<qint64> sizeOnDisk{};
    std::optional<QDateTime> lastModified{};
    UpdateSource updateSource = UpdateSource::unknown;
    std::optional<QString> sparkleFeedURL{};
    UpdateCheckResult updateResult{};
    // Other installed versions of the same software left beside the one in use (a Homebrew
    // formula's older kegs, kept until a clean-up).
    QStringList leftoverVersions{};
    // Why a Mach-O file of the object could not be read: the reader's reason, after the
    // file's path inside the object when the file is a part of it. A file that is an item of
    // its own is of status unknown: what it needs is not known.
    std::optional<QString> damage{};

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

// Every member moves by its bytes (Qt's containers, enumerations, optionals of them), so
// lists of items grow by moving memory instead of moving item by item.
Q_DECLARE_TYPEINFO(archvane::ScanItem, Q_RELOCATABLE_TYPE);
