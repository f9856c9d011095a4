#include "cli/scan_report.h"

#include "model/native_counterparts.h"
#include "platform/control_characters.h"
#include "platform/strings.h"

#include <algorithm>
#include <array>

namespace archvane::cli {
namespace {

// The commands' own forms; the export forms are named by their rows.
constexpr std::array<std::pair<ReportFormat::Kind, const char *>, 3> kOwnFormatNames{{
    {ReportFormat::Kind::text, "text"},
    {ReportFormat::Kind::summary, "summary"},
    {ReportFormat::Kind::sqlite, "sqlite"},
}};

// Statuses in the order the result is sorted in.
constexpr std::array kStatusOrder{CompatibilityStatus::incompatible,
                                  CompatibilityStatus::needsRosetta, CompatibilityStatus::unknown,
                                  CompatibilityStatus::native};

qsizetype countWithStatus(const QList<ScanItem> &items, CompatibilityStatus status)
{
    return std::count_if(items.begin(), items.end(),
                         [&](const ScanItem &item) { return item.status == status; });
}

QStringList textRow(const ScanItem &item, const NativeCounterparts &counterparts, bool withUpdates,
                    const ScanLocations &locations)
{
    const Recommendation recommendation = counterparts.recommendation(item);
    QStringList row{displayLabel(item.status),
                    item.name,
                    displayName(item.kind),
                    item.architecture.summaryText(),
                    item.vendor.value_or(QStringLiteral("\u2014")),
                    title(recommendation.urgency),
                    recommendation.verdict};
    if (withUpdates)
        row.append(item.updateResult.displayText());
    row.append(locations.onSystem(item.path));
    return row;
}

// "needsAttention=N native=N needsRosetta=N incompatible=N unknown=N items=N": fixed
// names, the same in every language, for scripts.
QString summaryLine(const QList<ScanItem> &items)
{
    QString line = QStringLiteral("needsAttention=%1").arg(countNeedingAttention(items));
    for (CompatibilityStatus status : allCompatibilityStatuses()) {
        line += QStringLiteral(" %1=%2")
                    .arg(serializedName(status))
                    .arg(countWithStatus(items, status));
    }
    return line + QStringLiteral(" items=%1\n").arg(items.size());
}

} // namespace

QString textReport(const QList<ScanItem> &items, const ScanLocations &locations)
{
    // The update column only once checks have run (scan --check-updates).
    const bool withUpdates = std::any_of(items.begin(), items.end(), [](const ScanItem &item) {
        return item.updateResult.kind() != UpdateCheckResult::Case::notChecked;
    });
    QStringList header{localized("Status"),      localized("Name"),
                       localized("Art"),         localized("Architekturen"),
                       localized("Hersteller"),  localized("Dringlichkeit"),
                       localized("Einschätzung")};
    if (withUpdates)
        header.append(localized("Update"));
    header.append(localized("Pfad"));
    QList<QStringList> rows{header};
    const auto counterparts = NativeCounterparts::fromItems(items);
    for (const ScanItem &item : items)
        rows.append(textRow(item, counterparts, withUpdates, locations));

    QStringList counts;
    for (CompatibilityStatus status : kStatusOrder) {
        counts.append(displayLabel(status) + QStringLiteral(": ") +
                      QString::number(countWithStatus(items, status)));
    }
    return alignedTable(rows) + QLatin1Char('\n') + counts.join(QStringLiteral("  \u00b7  ")) +
           QLatin1Char('\n');
}

std::optional<ReportFormat> reportFormatFromName(const QString &name)
{
    for (const auto &[kind, ownName] : kOwnFormatNames) {
        if (name == QLatin1String(ownName))
            return ReportFormat{kind};
    }
    for (const ExportFormatRow &row : exportFormats()) {
        if (name == QLatin1String(row.name))
            return ReportFormat{ReportFormat::Kind::exported, row.format};
    }
    return std::nullopt;
}

QString reportFormatName(ReportFormat format)
{
    if (format.kind == ReportFormat::Kind::exported)
        return QLatin1String(exportFormatRow(format.exported).name);
    const auto own = std::find_if(kOwnFormatNames.begin(), kOwnFormatNames.end(),
                                  [&](const auto &entry) { return entry.first == format.kind; });
    return QLatin1String(own->second);
}

QList<ReportFormat> tableReportFormats()
{
    QList<ReportFormat> formats{{ReportFormat::Kind::text}};
    for (const ExportFormatRow &row : exportFormats())
        formats.append({ReportFormat::Kind::exported, row.format});
    return formats;
}

QString alignedTable(const QList<QStringList> &rows)
{
    // Cells hold names from the volume: shown escaped, a control character can neither
    // command the terminal nor break the line.
    QList<QStringList> cells = rows;
    QList<qsizetype> widths;
    for (QStringList &row : cells) {
        widths.resize(std::max(widths.size(), row.size()));
        for (qsizetype column = 0; column < row.size(); ++column) {
            row[column] = controlsEscaped(row[column]);
            widths[column] = std::max(widths[column], row[column].size());
        }
    }
    QString text;
    for (const QStringList &row : cells) {
        QString line;
        for (qsizetype column = 0; column < row.size(); ++column) {
            if (column + 1 == row.size())
                line += row[column];
            else
                line += row[column].leftJustified(widths[column]) + QStringLiteral("  ");
        }
        text += line + QLatin1Char('\n');
    }
    return text;
}

std::optional<QByteArray> renderScanReport(const QList<ScanItem> &items, ReportFormat format)
{
    switch (format.kind) {
    case ReportFormat::Kind::exported:
        return exportBytes(items, format.exported);
    case ReportFormat::Kind::summary:
        return summaryLine(items).toUtf8();
    case ReportFormat::Kind::text:
    case ReportFormat::Kind::sqlite:
        break;
    }
    return textReport(items).toUtf8();
}

qsizetype countNeedingAttention(const QList<ScanItem> &items)
{
    const auto counterparts = NativeCounterparts::fromItems(items);
    return std::count_if(items.begin(), items.end(), [&](const ScanItem &item) {
        return needsAttention(counterparts.urgency(item));
    });
}

} // namespace archvane::cli
