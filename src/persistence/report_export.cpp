#include "persistence/report_export.h"

#include "model/scan_item_json.h"
#include "platform/json.h"

#include <QCollator>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace archvane {
namespace {

void appendCsvField(QString &line, const QString &field)
{
    if (!field.contains(QLatin1Char(';')) && !field.contains(QLatin1Char('"')) &&
        !field.contains(QLatin1Char('\n'))) {
        line += field;
        return;
    }
    QString quoted = field;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    line += QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Display texts of the enumerations, looked up once per report rather than per row.
template <typename Enum> class DisplayTexts {
public:
    DisplayTexts(const QList<Enum> &cases, QString (*text)(Enum))
    {
        for (Enum value : cases)
            m_texts.insert(value, text(value));
    }
    const QString &operator()(Enum value) const { return *m_texts.constFind(value); }

private:
    QHash<Enum, QString> m_texts;
};

void writeOptional(json::Writer &writer, const char16_t *key, const std::optional<QString> &value)
{
    writer.key(key);
    if (value)
        writer.string(*value);
    else
        writer.null();
}

// The keys in ascending order, as the report sorts them.
void writeRecord(json::Writer &writer, const ScanItem &item)
{
    writer.beginObject();
    writer.key(u"architectures");
    writer.beginArray();
    for (CPUArch arch : item.architecture.architectures)
        writer.string(serializedName(arch));
    writer.endArray();
    writeOptional(writer, u"buildNumber", item.buildNumber);
    writeOptional(writer, u"bundleIdentifier", item.bundleIdentifier);
    writeOptional(writer, u"category", item.categoryDescription);
    writer.key(u"hasHiddenRosettaDependency");
    writer.boolean(item.hasHiddenRosettaDependency());
    writer.key(u"isUniversal");
    writer.boolean(item.architecture.architectures.size() >= 2);
    writer.key(u"kind");
    writer.string(serializedName(item.kind));
    writer.key(u"name");
    writer.string(item.name);
    writer.key(u"path");
    writer.string(item.path);
    writer.key(u"rosettaHelpers");
    writer.beginArray();
    for (const QString &helper : item.rosettaHelpers)
        writer.string(helper);
    writer.endArray();
    writer.key(u"sizeBytes");
    if (item.sizeOnDisk)
        writer.integer(*item.sizeOnDisk);
    else
        writer.null();
    writer.key(u"status");
    writer.string(serializedName(item.status));
    writeOptional(writer, u"teamIdentifier", item.teamIdentifier);
    writer.key(u"updateResult");
    writer.string(item.updateResult.displayText());
    writer.key(u"updateSource");
    writer.string(serializedName(item.updateSource));
    writeOptional(writer, u"vendor", item.vendor);
    writeOptional(writer, u"version", item.version);
    writer.endObject();
}

QList<ScanItem> withStatus(const QList<ScanItem> &items, bool (*matches)(const ScanItem &))
{
    QList<ScanItem> selected;
    std::copy_if(items.cbegin(), items.cend(), std::back_inserter(selected), matches);
    return selected;
}

void appendSection(QString &text, const QString &title, const QList<ScanItem> &items,
                   const QLocale &locale)
{
    if (items.isEmpty())
        return;
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // One sort key per item instead of a collation per comparison.
    std::vector<std::pair<QCollatorSortKey, qsizetype>> order;
    order.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        order.emplace_back(collator.sortKey(items[i].name), i);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto &a, const auto &b) { return a.first.compare(b.first) < 0; });
    text += QStringLiteral("## ") + title + QStringLiteral("\n\n");
    for (const auto &[key, index] : order) {
        const ScanItem &item = items[index];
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
    const DisplayTexts<ItemKind> kinds(allItemKinds(), &displayName);
    const DisplayTexts<CompatibilityStatus> statuses(allCompatibilityStatuses(), &displayLabel);
    const DisplayTexts<UpdateSource> sources(allUpdateSources(), &displayName);
    QString text =
        QStringLiteral("Name;Art;Status;Architektur;VersteckteRosettaHelfer;Hersteller;"
                       "TeamID;Version;Build;Kategorie;UpdateQuelle;UpdateErgebnis;Pfad");
    text.reserve(items.size() * 200);
    const QString none;
    for (const ScanItem &item : items) {
        text += QLatin1Char('\n');
        const QString summary = item.architecture.summaryText();
        const QString helpers =
            item.rosettaHelpers.isEmpty() ? QString() : QString::number(item.rosettaHelpers.size());
        const QString result = item.updateResult.displayText();
        const QString *const fields[] = {
            &item.name,
            &kinds(item.kind),
            &statuses(item.status),
            &summary,
            &helpers,
            item.vendor ? &*item.vendor : &none,
            item.teamIdentifier ? &*item.teamIdentifier : &none,
            item.version ? &*item.version : &none,
            item.buildNumber ? &*item.buildNumber : &none,
            item.categoryDescription ? &*item.categoryDescription : &none,
            &sources(item.updateSource),
            &result,
            &item.path,
        };
        bool first = true;
        for (const QString *field : fields) {
            if (!first)
                text += QLatin1Char(';');
            first = false;
            appendCsvField(text, *field);
        }
    }
    return text;
}

// Written directly: the values above can never make the serializer fail, so the
// result is always present.
std::optional<QByteArray> jsonReport(const QList<ScanItem> &items, const QDateTime &generatedAt)
{
    json::Writer writer(json::Writer::Layout::indented, json::Writer::Slashes::escaped);
    writer.beginObject();
    writer.key(u"generatedAt");
    writer.string(isoDateText(generatedAt));
    writer.key(u"itemCount");
    writer.integer(items.size());
    writer.key(u"items");
    writer.beginArray();
    for (const ScanItem &item : items)
        writeRecord(writer, item);
    writer.endArray();
    writer.key(u"tool");
    writer.string(u"Archvane");
    writer.endObject();
    return writer.take();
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
