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

bool matchesSearch(const QString &foldedHaystack, const QString &foldedNeedle)
{
    return foldedNeedle.isEmpty() || foldedHaystack.contains(foldedNeedle);
}

} // namespace archvane
