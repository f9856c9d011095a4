#include "cli/report_options.h"

#include "cli/commands.h"
#include "platform/file_system.h"

#include <cstdio>

namespace archvane::cli {
namespace {

constexpr const char *kNeedsAttention = "needs-attention";

} // namespace

ReportOptions::ReportOptions()
    : m_formatOption(QStringLiteral("format"),
                     QStringLiteral("Report format: %1 (default text).")
                         .arg(reportFormatNames().join(QStringLiteral(", "))),
                     QStringLiteral("FORMAT"), QStringLiteral("text")),
      m_outputOption(QStringLiteral("output"),
                     QStringLiteral("Write the report to FILE instead of stdout."),
                     QStringLiteral("FILE")),
      m_failOnOption(QStringLiteral("fail-on"),
                     QStringLiteral("Exit with 3 when an item needs attention (\"%1\": it needs "
                                    "Rosetta or carries Intel-only parts).")
                         .arg(QLatin1String(kNeedsAttention)),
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
    if (!format)
        return QStringLiteral("unknown format \"%1\" (known: %2)")
            .arg(parser.value(m_formatOption), reportFormatNames().join(QStringLiteral(", ")));
    m_format = *format;
    if (parser.isSet(m_outputOption))
        m_output = parser.value(m_outputOption);
    if (parser.isSet(m_failOnOption)) {
        if (parser.value(m_failOnOption) != QLatin1String(kNeedsAttention))
            return QStringLiteral("unknown condition \"%1\" for --fail-on (known: %2)")
                .arg(parser.value(m_failOnOption), QLatin1String(kNeedsAttention));
        m_failOnNeedsAttention = true;
    }
    return std::nullopt;
}

int ReportOptions::deliver(const char *command, const QList<ScanItem> &items,
                           const TextRenderer &text) const
{
    const auto report =
        m_format == ReportFormat::text && text ? text(items) : renderScanReport(items, m_format);
    if (!report) {
        std::fprintf(stderr, "%s: the report could not be serialised\n", command);
        return kExitFailure;
    }
    if (!m_output) {
        std::fwrite(report->constData(), 1, static_cast<size_t>(report->size()), stdout);
        std::fflush(stdout);
    } else {
        QString errorText;
        if (!fs::writeAtomically(*m_output, *report, &errorText)) {
            std::fprintf(stderr, "%s: cannot write %s: %s\n", command, qPrintable(*m_output),
                         qPrintable(errorText));
            return kExitFailure;
        }
    }
    return m_failOnNeedsAttention && anyNeedsAttention(items) ? kExitNeedsAttention : kExitOk;
}

} // namespace archvane::cli
