/*
 * Folds both sides of a text search into one form, so that matching is a plain substring test.
 */
#include "coordinator/search_text.h"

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

SearchNeedle::SearchNeedle(const QString &searchText) : m_folded(searchFolded(searchText)) {}

bool SearchNeedle::matches(const QString &foldedHaystack) const
{
    // The haystack must come from searchHaystack or searchFolded; it is not folded again here.
    return m_folded.isEmpty() || foldedHaystack.contains(m_folded);
}

} // namespace archvane
