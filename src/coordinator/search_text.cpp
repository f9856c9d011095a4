/*
 * Folds texts into one comparable form, joins an item's fields into a haystack and finds which
 * haystacks contain a needle in one pass over a shared UTF-8 buffer. Both sides must have gone
 * through searchFolded: append and matching compare bytes and fold nothing themselves. An entry is
 * known by its append order alone, so results line up with the caller's list as long as that keeps
 * its order.
 */
#include "coordinator/search_text.h"

#include <algorithm>
#include <cstring>

namespace archvane {
QString searchFolded(const QString &text)
{
    return text.toLower().normalized(QString::NormalizationForm_C);
}

QString searchHaystack(const ScanItem &item)
{
    const QChar space(QLatin1Char(' '));
    return searchFolded(item.name + space + item.vendor.value_or(QString()) + space +
                        item.bundleIdentifier.value_or(QString()) + space + item.path);
}

SearchNeedle::SearchNeedle(const QString &searchText) : m_folded(searchFolded(searchText).toUtf8())
{
}

void SearchIndex::reserve(qsizetype entries, qsizetype bytes)
{
    m_ends.reserve(entries);
    m_text.reserve(bytes);
}

void SearchIndex::append(const QString &foldedHaystack)
{
    m_text.append(foldedHaystack.toUtf8());
    m_ends.append(m_text.size());
}

std::vector<bool> SearchIndex::matching(const SearchNeedle &needle) const
{
    std::vector<bool> matches(size_t(size()), needle.matchesAll());
    if (needle.matchesAll())
        return matches;
    const char *const text = m_text.constData();
    const char *const end = text + m_text.size();
    const QByteArray &folded = needle.folded();
    const size_t length = size_t(folded.size());
    const char *from = text;
    while (from < end) {
        const void *found = memmem(from, size_t(end - from), folded.constData(), length);
        if (!found)
            break;
        const qsizetype at = static_cast<const char *>(found) - text;
        // With ends {3, 7}, a hit at byte 3 belongs to entry 1: an end lies one past its text, so
        // equal ends are skipped, empty entries included.
        const auto entry = std::upper_bound(m_ends.cbegin(), m_ends.cend(), at);
        if (at + qsizetype(length) <= *entry) {
            matches[size_t(entry - m_ends.cbegin())] = true;
            from = text + *entry; // the rest of this entry is decided
        } else {
            from = static_cast<const char *>(found) + 1; // across two entries: no match
        }
    }
    return matches;
}

} // namespace archvane
