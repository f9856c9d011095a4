/*
 * Formats dates and byte counts for display. Each function fetches the view locale anew, so text
 * made after a language change follows it, while strings already handed out do not. German and
 * English have fixed date patterns; other languages use the locale's short format with a
 * four-digit year.
 */
#include "ui/view_formats.h"

namespace archvane {
namespace {

// QLocale's short formats use two-digit years in several locales; the views want four.
QString withFullYear(QString pattern)
{
    // Without this test a four-digit year would be doubled, since "yyyy" holds "yy" twice and
    // would become "yyyyyyyy". "dd/MM/yy" becomes "dd/MM/yyyy".
    if (!pattern.contains(QLatin1String("yyyy")))
        pattern.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return pattern;
}

QString mediumDatePattern(const QLocale &locale)
{
    switch (locale.language()) {
    case QLocale::German:
        return QStringLiteral("dd.MM.yyyy");
    case QLocale::English:
        return QStringLiteral("MMM d, yyyy");
    default:
        return withFullYear(locale.dateFormat(QLocale::ShortFormat));
    }
}

QString abbreviatedDatePattern(const QLocale &locale)
{
    switch (locale.language()) {
    case QLocale::German:
        return QStringLiteral("d. MMM yyyy");
    case QLocale::English:
        return QStringLiteral("MMM d, yyyy");
    default:
        return withFullYear(locale.dateFormat(QLocale::ShortFormat));
    }
}

} // namespace

QString mediumDate(const QDateTime &when)
{
    const QLocale locale = currentViewLocale();
    return locale.toString(when.toLocalTime().date(), mediumDatePattern(locale));
}

QString abbreviatedDateTime(const QDateTime &when)
{
    const QLocale locale = currentViewLocale();
    const QDateTime local = when.toLocalTime();
    return locale.toString(local.date(), abbreviatedDatePattern(locale)) + QStringLiteral(", ") +
           locale.toString(local.time(), QLocale::ShortFormat);
}

QString fileSize(qint64 bytes)
{
    const QLocale locale = currentViewLocale();
    // The unit and precision follow the size without its sign. Below 1000 the count also fits the
    // int that viewText() takes, so the cast loses nothing.
    const qint64 magnitude = bytes < 0 ? -bytes : bytes;
    // Qt's own unit name for bytes is untranslated; ours follows the view language.
    if (magnitude < 1000)
        return viewText("%n Byte", nullptr, int(bytes));
    const int precision = magnitude < 1000'000 ? 0 : magnitude < 1000'000'000 ? 1 : 2;
    return locale.formattedDataSize(bytes, precision, QLocale::DataSizeSIFormat);
}

} // namespace archvane
