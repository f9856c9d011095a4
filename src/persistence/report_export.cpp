/*
 * Turns a list of scanned items and the context of their scan into a CSV table, an indented JSON
 * document, NDJSON lines or a Markdown summary. The two JSON forms build a ReportRecord per item
 * and share the same writing functions, so an item has the same members in both. CSV and Markdown
 * read the items directly and pass names and other free text through an escaping function of their
 * own. The context adds the machine, the time and the completeness of the scan where a form has a
 * place for them.
 */
#include "persistence/report_export.h"

#include "model/scan_item_json.h"
#include "persistence/report_record.h"
#include "platform/control_characters.h"
#include "platform/json.h"

#include <QCollator>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace archvane {

void appendCsvField(QString &line, const QString &field)
{
    // Escaping comes first because the tests below must see the text as it will stand in the cell.
    // Line breaks are gone after it, so only a semicolon or a double quote makes quoting
    // necessary.
    const QString text = controlsEscaped(field);
    // A spreadsheet runs a cell that starts with one of these as a formula.
    static constexpr QStringView formulaStarts = u"=+-@";
    const bool formula = !text.isEmpty() && formulaStarts.contains(text.front());
    const bool quoted = text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('"'));
    if (!formula && !quoted) {
        line += text;
        return;
    }
    // The apostrophe goes in before the quoting, so it ends up inside the quotes, as the first
    // character of the cell's content. The field =a;"b" becomes '=a;"b" here and "'=a;""b""" after
    // the next step.
    QString cell = formula ? QLatin1Char('\'') + text : text;
    if (quoted)
        cell = QLatin1Char('"') + cell.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
               QLatin1Char('"');
    line += cell;
}

QString markdownText(const QString &text)
{
    static constexpr QStringView marks = u"\\`*_~[<#|";
    QString escaped;
    escaped.reserve(text.size() + 4);
    for (QChar c : text) {
        // A control character is replaced, not dropped, so the words on both sides of a line break
        // stay apart.
        if (isControlCharacter(c)) {
            escaped += QLatin1Char(' ');
            continue;
        }
        if (marks.contains(c))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

namespace {

// Display texts of the enumerations, looked up once per report rather than per row.
template <typename Enum> class DisplayTexts {
public:
    // The list of cases must hold each value that is looked up later, because the lookup does not
    // check whether it found an entry.
    DisplayTexts(const QList<Enum> &cases, QString (*text)(Enum))
    {
        for (Enum value : cases)
            m_texts.insert(value, text(value));
    }
    // The reference points into the table, which does not change after construction, so it stays
    // valid as long as this object lives. csvReport keeps such addresses while it writes a row.
    const QString &operator()(Enum value) const { return *m_texts.constFind(value); }

private:
    QHash<Enum, QString> m_texts;
};

// The keys in ascending order, as the report sorts them.
void writeRecord(json::Writer &writer, const ReportRecord &record)
{
    writer.beginObject();
    writer.key(u"architectures");
    writer.strings(record.architectures);
    writer.key(u"buildNumber");
    writer.stringOrNull(record.buildNumber);
    writer.key(u"bundleIdentifier");
    writer.stringOrNull(record.bundleIdentifier);
    writer.key(u"category");
    writer.stringOrNull(record.category);
    writer.key(u"damage");
    writer.stringOrNull(record.damage);
    writer.key(u"hasHiddenRosettaDependency");
    writer.boolean(record.hasHiddenRosettaDependency);
    writer.key(u"isUniversal");
    writer.boolean(record.isUniversal);
    writer.key(u"kernelCode");
    writer.boolean(record.kernelCode);
    writer.key(u"kind");
    writer.string(record.kind);
    writer.key(u"leftoverVersions");
    writer.strings(record.leftoverVersions);
    writer.key(u"name");
    writer.string(record.name);
    writer.key(u"owner");
    writer.stringOrNull(record.owner);
    writer.key(u"path");
    writer.string(record.path);
    writer.key(u"rosettaHelpers");
    writer.strings(record.rosettaHelpers);
    writer.key(u"sizeBytes");
    // The test is for presence, not for the number: a size of 0 is written as 0, and only an
    // unknown size becomes null.
    if (record.sizeBytes)
        writer.integer(*record.sizeBytes);
    else
        writer.null();
    writer.key(u"status");
    writer.string(record.status);
    writer.key(u"teamIdentifier");
    writer.stringOrNull(record.teamIdentifier);
    writer.key(u"updateResult");
    writer.string(record.updateResult);
    writer.key(u"updateSource");
    writer.string(record.updateSource);
    writer.key(u"vendor");
    writer.stringOrNull(record.vendor);
    writer.key(u"version");
    writer.stringOrNull(record.version);
    writer.endObject();
}

void writeMachine(json::Writer &writer, const MachineIdentity &machine)
{
    writer.beginObject();
    writer.key(u"computerName");
    writer.stringOrNull(machine.computerName);
    writer.key(u"givenName");
    writer.stringOrNull(machine.givenName);
    writer.key(u"hardwareUUID");
    writer.stringOrNull(machine.hardwareUUID);
    writer.key(u"hostName");
    writer.stringOrNull(machine.hostName);
    writer.key(u"localHostName");
    writer.stringOrNull(machine.localHostName);
    writer.key(u"machineId");
    writer.stringOrNull(machine.machineId);
    // Derived from the other members for whoever reads the file; takeMachine in the report reader
    // skips it and reads the others.
    writer.key(u"name");
    writer.string(machine.name());
    writer.key(u"serialNumber");
    writer.stringOrNull(machine.serialNumber);
    writer.endObject();
}

// The members of the context that sort before "items", and those after it.
void writeContextBeforeItems(json::Writer &writer, const ScanContext &context)
{
    writer.key(u"complete");
    // Three outcomes: true, false, or null when the context cannot tell. The condition tests
    // whether there is an answer, so a known false is still written as false.
    if (const auto complete = context.complete())
        writer.boolean(*complete);
    else
        writer.null();
    writer.key(u"generatedAt");
    writer.string(isoDateText(context.generatedAt));
}

// These keys sort after both "item" and "items", so the JSON and the NDJSON form can share this
// function and keep their keys in ascending order.
void writeContextAfterItems(json::Writer &writer, const ScanContext &context)
{
    writer.key(u"machine");
    writeMachine(writer, context.machine);
    writer.key(u"schemaVersion");
    // readJsonReport refuses a report whose number is higher than the one it knows.
    writer.integer(kReportSchemaVersion);
    writer.key(u"tool");
    // readJsonReport takes a document for a report only when this member has exactly this text, so
    // the two must change together.
    writer.string(u"Archvane");
    writer.key(u"unreadFolders");
    // Null says that it is not known which folders were unread, which differs from a known list
    // without entries.
    if (context.unreadFolders)
        writer.strings(*context.unreadFolders);
    else
        writer.null();
}

// Copies the items that pass the test and keeps their order. The test is a plain function pointer,
// so a lambda given here cannot capture anything.
QList<ScanItem> withStatus(const QList<ScanItem> &items, bool (*matches)(const ScanItem &))
{
    QList<ScanItem> selected;
    std::copy_if(items.cbegin(), items.cend(), std::back_inserter(selected), matches);
    return selected;
}

void appendSection(QString &text, const QString &title, const QList<ScanItem> &items,
                   const QLocale &locale)
{
    // A section without items leaves no heading behind.
    if (items.isEmpty())
        return;
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // One sort key per item instead of a collation per comparison. The key of the C locale
    // heeds case whatever the collator is told, so the names are folded first.
    std::vector<std::pair<QCollatorSortKey, qsizetype>> order;
    order.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        order.emplace_back(collator.sortKey(items[i].name.toCaseFolded()), i);
    // Only pairs of key and index are moved, never the items. The sort is stable, so names with
    // equal keys, such as two that differ only in case, stay in list order.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto &a, const auto &b) { return a.first.compare(b.first) < 0; });
    text += QStringLiteral("## ") + title + QStringLiteral("\n\n");
    for (const auto &[key, index] : order) {
        const ScanItem &item = items[index];
        // The name's own asterisks are escaped by markdownText, so they cannot end the bold text
        // early.
        text += QStringLiteral("- **") + markdownText(item.name) + QStringLiteral("**");
        if (item.vendor)
            text += QStringLiteral(" \u2014 ") + markdownText(*item.vendor);
        text += QStringLiteral(" (") + item.architecture.summaryText() + QStringLiteral(")\n");
    }
    // The blank line closes the list before the next section's heading.
    text += QLatin1Char('\n');
}

} // namespace

QString csvReport(const QList<ScanItem> &items, const ScanContext &context)
{
    const DisplayTexts<ItemKind> kinds(allItemKinds(), &displayName);
    const DisplayTexts<CompatibilityStatus> statuses(allCompatibilityStatuses(), &displayLabel);
    const DisplayTexts<UpdateSource> sources(allUpdateSources(), &displayName);
    QString text = QStringLiteral(
        "Name;Art;Status;Architektur;VersteckteRosettaHelfer;Hersteller;"
        "TeamID;Version;Build;Kategorie;UpdateQuelle;UpdateErgebnis;Besitzer;Pfad;Rechner");
    // A rough guess of 200 characters per row to save reallocations; longer rows still fit, as the
    // text grows.
    text.reserve(items.size() * 200);
    // One empty text for all absent values. The rows point to it, so it has to outlive the loop.
    const QString none;
    const QString machine = context.machine.name();
    for (const ScanItem &item : items) {
        // The line feed goes before each row, since the heading is added without one. An empty
        // list thus gives the heading and the single line feed added at the end.
        text += QLatin1Char('\n');
        const QString summary = item.architecture.summaryText();
        // Two helpers give "2", but none gives an empty cell instead of "0".
        const QString helpers =
            item.rosettaHelpers.isEmpty() ? QString() : QString::number(item.rosettaHelpers.size());
        const QString result = item.updateResult.displayText();
        const QString path = context.locations.onSystem(item.path);
        // The order must match the heading above, 15 columns in both. The array holds addresses to
        // avoid copying texts, so computed values need a named variable that lives until the row
        // is written.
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
            item.owner ? &*item.owner : &none,
            &path,
            &machine,
        };
        bool first = true;
        for (const QString *field : fields) {
            if (!first)
                text += QLatin1Char(';');
            first = false;
            appendCsvField(text, *field);
        }
    }
    return text + QLatin1Char('\n'); // every line ends, the last too, as text tools expect
}

// Written directly: the values above can never make the serializer fail, so the
// result is always present.
std::optional<QByteArray> jsonReport(const QList<ScanItem> &items, const ScanContext &context)
{
    json::Writer writer(json::Writer::Layout::indented, json::Writer::Slashes::escaped);
    writer.beginObject();
    writeContextBeforeItems(writer, context);
    // The capital C sorts before the s of "items", so the count comes first and the keys stay in
    // ascending order.
    writer.key(u"itemCount");
    writer.integer(items.size());
    writer.key(u"items");
    writer.beginArray();
    for (const ScanItem &item : items)
        writeRecord(writer, reportRecord(item, context.locations));
    writer.endArray();
    writeContextAfterItems(writer, context);
    writer.endObject();
    return writer.take();
}

QByteArray ndjsonReport(const QList<ScanItem> &items, const ScanContext &context)
{
    QByteArray lines;
    for (const ScanItem &item : items) {
        // A fresh writer per item makes each line a complete document of its own, with the context
        // repeated in it. An empty list gives no bytes at all.
        json::Writer writer;
        writer.beginObject();
        writeContextBeforeItems(writer, context);
        writer.key(u"item");
        writeRecord(writer, reportRecord(item, context.locations));
        writeContextAfterItems(writer, context);
        writer.endObject();
        lines += writer.take();
        lines += '\n';
    }
    return lines;
}

QString reportDateText(const QDateTime &dateTime, const QLocale &locale)
{
    // Qt offers short and long date formats only; the medium one is the long one
    // without the weekday and with the month abbreviated ("Jan 5, 2026", "5 Jan 2026").
    QString dateFormat = locale.dateFormat(QLocale::LongFormat);
    // A space takes the weekday's place so that the parts on either side of it do not run
    // together; trimming removes it at the ends. The format "dddd, MMMM d, yyyy" becomes "MMMM d,
    // yyyy" and then "MMM d, yyyy".
    static const QRegularExpression weekday(QStringLiteral("\\s*dddd[,.]?\\s*"));
    dateFormat.replace(weekday, QStringLiteral(" "));
    dateFormat = dateFormat.trimmed();
    dateFormat.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    // Converted before the date is taken, because the day can differ: 23:30 UTC on January 5 is
    // already January 6 in a zone one hour ahead.
    const QDateTime local = dateTime.toLocalTime();
    return locale.toString(local.date(), dateFormat) + QLatin1Char(' ') +
           locale.toString(local.time(), QLocale::ShortFormat);
}

QString markdownReport(const QList<ScanItem> &items, const ScanContext &context,
                       const QLocale &locale)
{
    const auto needsRosetta = withStatus(items, [](const ScanItem &item) {
        return item.status == CompatibilityStatus::needsRosetta;
    });
    const auto incompatible = withStatus(items, [](const ScanItem &item) {
        return item.status == CompatibilityStatus::incompatible;
    });
    // Chosen by its own test and not by the status, so the three counts need not be disjoint here,
    // while the first two are, as an item has one status.
    const auto hidden =
        withStatus(items, [](const ScanItem &item) { return item.hasHiddenRosettaDependency(); });

    QString text = QStringLiteral("# Archvane-Bericht\n\n");
    text += QStringLiteral("Erstellt am ") + reportDateText(context.generatedAt, locale) +
            QStringLiteral("\n\n");
    if (const QString machine = context.machine.name(); !machine.isEmpty())
        text += QStringLiteral("- Rechner: **%1**\n").arg(markdownText(machine));
    // Only a known false gives this line; when completeness is unknown, the report says nothing
    // about it. Reading the folder count relies on unreadFolders being set whenever complete() is
    // false.
    if (context.complete() == false)
        text += QStringLiteral("- **Unvollständig:** %1 Ordner nicht lesbar, ihr Inhalt fehlt\n")
                    .arg(context.unreadFolders->size());
    // The counts appear even when they are zero, unlike the sections below.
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
