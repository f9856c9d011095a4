#pragma once

#include "model/scan_item.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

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

    bool matchesAll() const { return m_folded.isEmpty(); }
    const QByteArray &folded() const { return m_folded; } // UTF-8

private:
    QByteArray m_folded;
};

// The folded search texts of a list, one after the other in one UTF-8 buffer: a search
// runs over one block of memory instead of a string per item. A match in UTF-8 is a match
// of the same characters, since no character's encoding starts inside another's.
class SearchIndex {
public:
    void reserve(qsizetype entries, qsizetype bytes);
    void append(const QString &foldedHaystack);
    qsizetype size() const { return m_ends.size(); }
    qsizetype bytes() const { return m_text.size(); }

    // Per entry, whether its text contains the needle (a match may not span two entries).
    std::vector<bool> matching(const SearchNeedle &needle) const;

private:
    QByteArray m_text;
    QList<qsizetype> m_ends; // per entry: where its text ends in m_text
};

} // namespace archvane
