#pragma once

#include "model/item_kind.h"
#include "model/status_filter.h"

#include <QLocale>
#include <QString>
#include <QUuid>

#include <optional>

namespace archvane {

// The filter, search and selection state as the views change it (the result list does the
// work). Each assignment runs its hooks, also of an unchanged value.
class FilterCommands {
public:
    // Drops a vendor filter whose vendor has no item under the new status filter.
    virtual void setStatusFilter(StatusFilter filter) = 0;
    // Drops the vendor filter when the kind is cleared or the vendor has no item of it.
    virtual void setKindFilter(std::optional<ItemKind> kind) = 0;
    virtual void setVendorFilter(const std::optional<QString> &vendor) = 0;
    virtual void setSearchText(const QString &text) = 0;
    // Runs no check: a hidden selection stays until the next hook.
    virtual void setSelection(const std::optional<QUuid> &id) = 0;
    // Clears a selection that is not in the visible list.
    virtual void sanitizeSelection() = 0;
    // Orders the names by the rules of the locale (the window's language), not the system's.
    virtual void setNameOrder(const QLocale &locale) = 0;

protected:
    ~FilterCommands() = default;
};

} // namespace archvane
