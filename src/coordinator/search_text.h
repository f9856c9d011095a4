#pragma once

#include "model/scan_item.h"

#include <QString>

namespace archvane {

// The form in which search text and searched text are compared: Unicode lower case
// (locale-independent), then canonically composed, so that letter case does not matter,
// diacritics do, and composed and decomposed accents are the same text.
QString searchFolded(const QString &text);

// Name, vendor, bundle identifier and path joined with single spaces (absent values as
// empty text), in the folded form.
QString searchHaystack(const ScanItem &item);

// The search text, prepared once for testing many haystacks. An empty text matches all.
class SearchNeedle {
public:
    explicit SearchNeedle(const QString &searchText);
    SearchNeedle(const SearchNeedle &) = delete;
    SearchNeedle &operator=(const SearchNeedle &) = delete;

    bool matches(const QString &foldedHaystack) const;

private:
    QString m_folded;
};

} // namespace archvane
