#include "persistence/report_export.h"

#include "model/scan_item_json.h"

#include <algorithm>
#include <QCollator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace archvane {
namespace {

QString csvField(const QString &field)
{
    if (!field.contains(QLatin1Char(';')) && !field.contains(QLatin1Char('"')) &&
        !field.contains(QLatin1Char('\n')))
        return field;
    QString quoted = field;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QJsonValue orNull(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonObject jsonRecord(const ScanItem &item)
{
    QJsonArray architectures;
    for (CPUArch arch : item.architecture.architectures)
        architectures.append(serializedName(arch));
    return {
        {QStringLiteral("name"), item.name},
        {QStringLiteral("kind"), serializedName(item.kind)},
        {QStringLiteral("status"), serializedName(item.status)},
        {QStringLiteral("architectures"), architectures},
        {QStringLiteral("isUniversal"), architectures.size() >= 2},
        {QStringLiteral("rosettaHelpers"), QJsonArray::fromStringList(item.rosettaHelpers)},
        {QStringLiteral("hasHiddenRosettaDependency"), item.hasHiddenRosettaDependency()},
        {QStringLiteral("vendor"), orNull(item.vendor)},
        {QStringLiteral("teamIdentifier"), orNull(item.teamIdentifier)},
        {QStringLiteral("version"), orNull(item.version)},
        {QStringLiteral("buildNumber"), orNull(item.buildNumber)},
        {QStringLiteral("bundleIdentifier"), orNull(item.bundleIdentifier)},
        {QStringLiteral("category"), orNull(item.categoryDescription)},
        {QStringLiteral("updateSource"), serializedName(item.updateSource)},
        {QStringLiteral("updateResult"), item.updateResult.displayText()},
        {QStringLiteral("sizeBytes"),
         item.sizeOnDisk ? QJsonValue(*item.sizeOnDisk) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("path"), item.path},
    };
}

QList<ScanItem> withStatus(const QList<ScanItem> &items, bool (*matches)(const ScanItem &))
{
    QList<ScanItem> selected;
    std::copy_if(items.cbegin(), items.cend(), std::back_inserter(selected), matches);
    return selected;
}

void appendSection(QString &text, const QString &title, QList<ScanItem> items,
                   const QLocale &locale)
{
    if (items.isEmpty())
        return;
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(items.begin(), items.end(), [&collator](const ScanItem &a, const ScanItem &b) {
        return collator.compare(a.name, b.name) < 0;
    });
    text += QStringLiteral("## ") + title + QStringLiteral("\n\n");
    for (const ScanItem &item : items) {
        text += QStringLiteral("- **") + item.name + QStringLiteral("**");
        if (item.vendor)
            text += QStringLiteral(" \u2014 ") + *item.vendor;
        text += QStringLiteral(" (") + item.architecture.summaryText() + QStringLiteral(")\n");
    }
    text += QLatin1Char('\n');
}

} // namespace

QString csvReport(const QList<ScanItem> &items)
{
    QStringList lines{
        QStringLiteral("Name;Art;Status;Architektur;VersteckteRosettaHelfer;Hersteller;"
                       "TeamID;Version;Build;Kategorie;UpdateQuelle;UpdateErgebnis;Pfad")};
    lines.reserve(items.size() + 1);
    for (const ScanItem &item : items) {
        const QStringList fields{
            item.name,
            displayName(item.kind),
            displayLabel(item.status),
            item.architecture.summaryText(),
            item.rosettaHelpers.isEmpty() ? QString() : QString::number(item.rosettaHelpers.size()),
            item.vendor.value_or(QString()),
            item.teamIdentifier.value_or(QString()),
            item.version.value_or(QString()),
            item.buildNumber.value_or(QString()),
            item.categoryDescription.value_or(QString()),
            displayName(item.updateSource),
            item.updateResult.displayText(),
            item.path,
        };
        QStringList escaped;
        escaped.reserve(fields.size());
        for (const QString &field : fields)
            escaped.append(csvField(field));
        lines.append(escaped.join(QLatin1Char(';')));
    }
    return lines.join(QLatin1Char('\n'));
}

std::optional<QByteArray> jsonReport(const QList<ScanItem> &items, const QDateTime &generatedAt)
{
    QJsonArray records;
    for (const ScanItem &item : items)
        records.append(jsonRecord(item));
    // QJsonObject keeps its keys sorted, which gives the sorted output.
    const QJsonObject report{{QStringLiteral("generatedAt"), isoDateText(generatedAt)},
                             {QStringLiteral("tool"), QStringLiteral("Archvane")},
                             {QStringLiteral("itemCount"), static_cast<qint64>(items.size())},
                             {QStringLiteral("items"), records}};
    QByteArray json = QJsonDocument(report).toJson(QJsonDocument::Indented);
    if (json.isEmpty())
        return std::nullopt;
    // Outside strings JSON has no "/", so every one is inside a string and may be escaped.
    json.replace('/', "\\/");
    return json;
}

QString reportDateText(const QDateTime &dateTime, const QLocale &locale)
{
    // Qt offers short and long date formats only; the medium one is the long one
    // without the weekday and with the month abbreviated ("Jan 5, 2026", "5 Jan 2026").
    QString dateFormat = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("\\s*dddd[,.]?\\s*"));
    dateFormat.replace(weekday, QStringLiteral(" "));
    dateFormat = dateFormat.trimmed();
    dateFormat.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    const QDateTime local = dateTime.toLocalTime();
    return locale.toString(local.date(), dateFormat) + QLatin1Char(' ') +
           locale.toString(local.time(), QLocale::ShortFormat);
}

QString markdownReport(const QList<ScanItem> &items, const QDateTime &generatedAt,
                       const QLocale &locale)
{
    const auto needsRosetta = withStatus(items, [](const ScanItem &item) {
        return item.status == CompatibilityStatus::needsRosetta;
    });
    const auto incompatible = withStatus(items, [](const ScanItem &item) {
        return item.status == CompatibilityStatus::incompatible;
    });
    const auto hidden =
        withStatus(items, [](const ScanItem &item) { return item.hasHiddenRosettaDependency(); });

    QString text = QStringLiteral("# Archvane-Bericht\n\n");
    text += QStringLiteral("Erstellt am ") + reportDateText(generatedAt, locale) +
            QStringLiteral("\n\n");
    text += QStringLiteral("- Gescannte Objekte: **%1**\n").arg(items.size());
    text += QStringLiteral("- Benötigen Rosetta: **%1**\n").arg(needsRosetta.size());
    text += QStringLiteral("- Nicht lauffähig (32-Bit/PPC): **%1**\n").arg(incompatible.size());
    text += QStringLiteral("- Native Apps mit versteckten Rosetta-Helfern: **%1**\n\n")
                .arg(hidden.size());
    appendSection(text, QStringLiteral("Benötigen Rosetta 2"), needsRosetta, locale);
    appendSection(text, QStringLiteral("Nicht lauffähig auf Apple Silicon"), incompatible, locale);
    appendSection(text, QStringLiteral("Versteckte Rosetta-Abhängigkeiten"), hidden, locale);
    return text;
}

} // namespace archvane
