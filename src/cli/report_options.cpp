#include "cli/report_options.h"

#include "cli/commands.h"
#include "persistence/inventory.h"
#include "platform/file_system.h"
#include "platform/strings.h"
#include "scan/system_info.h"

#include <QSysInfo>

#include <cstdio>

namespace archvane::cli {
namespace {

constexpr const char *kNeedsAttention = "needs-attention";

// The machine this process runs on, for the inventory's scan row.
InventoryFacts thisMachineFacts()
{
    const SystemInfo system = SystemInfo::current();
    return {QSysInfo::machineHostName(),
            system.osVersion,
            system.isAppleSilicon ? QStringLiteral("appleSilicon") : QStringLiteral("intel"),
            system.rosettaInstalled,
            QDateTime::currentDateTimeUtc(),
            QStringLiteral(ARCHVANE_VERSION)};
}

} // namespace

ReportOptions::ReportOptions(QList<ReportFormat> formats)
    : m_formats(std::move(formats)),
      m_formatOption(QStringLiteral("format"),
                     localized("Form des Berichts: %1 (Standard %2).")
                         .arg(formatNames(), reportFormatName(m_formats.first())),
                     QStringLiteral("FORMAT"), reportFormatName(m_formats.first())),
      m_outputOption(QStringLiteral("output"),
                     localized("Den Bericht in FILE statt in die Standardausgabe schreiben."),
                     QStringLiteral("FILE")),
      m_failOnOption(QStringLiteral("fail-on"),
                     localized("Mit 3 enden, wenn ein Objekt Handlungsbedarf hat („%1“: es braucht "
                               "Rosetta oder enthält reine Intel-Teile); ein Scan, der einen "
                               "Ordner nicht lesen konnte, endet mit 4 (unvollständig).",
                               QLatin1String(kNeedsAttention)),
                     QStringLiteral("CONDITION"))
{
}

void ReportOptions::addTo(QCommandLineParser &parser) const
{
    parser.addOptions({m_formatOption, m_outputOption, m_failOnOption});
}

std::optional<QString> ReportOptions::read(const QCommandLineParser &parser)
{
    const auto format = reportFormatFromName(parser.value(m_formatOption));
    if (!format || !m_formats.contains(*format))
        return localized("unbekannte Form „%1“ (bekannt: %2)")
            .arg(parser.value(m_formatOption), formatNames());
    m_format = *format;
    if (parser.isSet(m_outputOption))
        m_output = parser.value(m_outputOption);
    if (m_format == ReportFormat::sqlite && !m_output)
        return localized("--format sqlite schreibt eine Datenbank und braucht --output DATEI");
    if (parser.isSet(m_failOnOption)) {
        if (parser.value(m_failOnOption) != QLatin1String(kNeedsAttention))
            return localized("unbekannte Bedingung „%1“ für --fail-on (bekannt: %2)")
                .arg(parser.value(m_failOnOption), QLatin1String(kNeedsAttention));
        m_failOnNeedsAttention = true;
    }
    return std::nullopt;
}

QString ReportOptions::formatNames() const
{
    QStringList names;
    for (ReportFormat format : m_formats)
        names.append(reportFormatName(format));
    return names.join(QStringLiteral(", "));
}

int ReportOptions::deliver(const char *command, const QList<ScanItem> &items,
                           const TextRenderer &text) const
{
    const bool needsAttention = m_failOnNeedsAttention && countNeedingAttention(items) > 0;
    if (m_format == ReportFormat::sqlite) {
        QString errorText;
        if (!writeInventory(*m_output, items, thisMachineFacts(), &errorText)) {
            std::fprintf(stderr, "%s: %s: %s\n", command,
                         qPrintable(localized("%1 kann nicht geschrieben werden", *m_output)),
                         qPrintable(errorText));
            return kExitFailure;
        }
        return needsAttention ? kExitNeedsAttention : kExitOk;
    }
    const auto report =
        m_format == ReportFormat::text && text ? text(items) : renderScanReport(items, m_format);
    if (!report) {
        std::fprintf(stderr, "%s: %s\n", command,
                     qPrintable(localized("Der Bericht konnte nicht erzeugt werden")));
        return kExitFailure;
    }
    return write(command, *report, needsAttention);
}

int ReportOptions::write(const char *command, const QByteArray &report, bool needsAttention) const
{
    if (!m_output) {
        std::fwrite(report.constData(), 1, static_cast<size_t>(report.size()), stdout);
        std::fflush(stdout);
    } else {
        QString errorText;
        if (!fs::writeAtomically(*m_output, report, &errorText)) {
            std::fprintf(stderr, "%s: %s: %s\n", command,
                         qPrintable(localized("%1 kann nicht geschrieben werden", *m_output)),
                         qPrintable(errorText));
            return kExitFailure;
        }
    }
    return m_failOnNeedsAttention && needsAttention ? kExitNeedsAttention : kExitOk;
}

} // namespace archvane::cli
