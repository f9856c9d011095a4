/*
 * Holds the report options that commands share and carries a report from items to its destination.
 * A command adds the options to its parser, calls read() once the parser has run, and then passes
 * its items to deliver(), or a finished report to write(). What read() stores (format, output
 * file, fail condition) steers the later steps, so it has to come before them. The result of
 * delivering is the exit code.
 */
#include "cli/report_options.h"

#include "cli/commands.h"
#include "persistence/inventory.h"
#include "platform/control_characters.h"
#include "platform/file_system.h"
#include "platform/output_file.h"
#include "platform/strings.h"
#include "platform/terminal.h"

#include <cstdio>
#include <unistd.h>

namespace archvane::cli {
namespace {

// The one condition --fail-on accepts; it also replaces %1 in the help text the command supplies.
constexpr const char *kNeedsAttention = "needs-attention";

// The inventory's scan row: the system the items were found on (a volume below a root does
// not tell its processor), and the scan's machine, time and unread folders.
InventoryFacts scanFacts(const SystemInfo &system, const ScanContext &context)
{
    QString processor = QStringLiteral("unknown");
    // The processor flag is looked at only when the processor is known; otherwise the row says
    // "unknown" rather than passing for Intel.
    if (system.processorKnown)
        processor =
            system.isAppleSilicon ? QStringLiteral("appleSilicon") : QStringLiteral("intel");
    return {system.osVersion, processor, system.rosettaInstalled, QStringLiteral(ARCHVANE_VERSION),
            context};
}

} // namespace

// The first format is the default, so the list must not be empty. The option initializers read
// m_formats, directly and through formatNames(), which requires m_formats to be declared before
// them in the class.
ReportOptions::ReportOptions(const QString &failOnHelp, QList<ReportFormat> formats)
    : m_formats(std::move(formats)),
      m_formatOption({QStringLiteral("f"), QStringLiteral("format")},
                     localized("Form des Berichts: %1 (Standard %2).")
                         .arg(formatNames(), reportFormatName(m_formats.first())),
                     QStringLiteral("FORMAT"), reportFormatName(m_formats.first())),
      m_outputOption({QStringLiteral("o"), QStringLiteral("output")},
                     localized("Den Bericht in FILE statt in die Standardausgabe schreiben "
                               "(- ist die Standardausgabe)."),
                     QStringLiteral("FILE")),
      m_failOnOption(QStringLiteral("fail-on"), failOnHelp.arg(QLatin1String(kNeedsAttention)),
                     QStringLiteral("CONDITION"))
{
}

void ReportOptions::addTo(QCommandLineParser &parser) const
{
    parser.addOptions({m_formatOption, m_outputOption, m_failOnOption});
}

std::optional<QString> ReportOptions::read(const QCommandLineParser &parser)
{
    // Without --format the parser returns the option's default, the first format. A format that
    // exists but is not in this command's list is refused like an unknown one.
    const auto format = reportFormatFromName(parser.value(m_formatOption));
    if (!format || !m_formats.contains(*format))
        return localized("unbekannte Form „%1“ (bekannt: %2)")
            .arg(parser.value(m_formatOption), formatNames());
    m_format = *format;
    // "-" is standard output, as for the tools it is piped between.
    if (parser.isSet(m_outputOption) && parser.value(m_outputOption) != u"-")
        m_output = parser.value(m_outputOption);
    // This asks whether --output was given, not whether a file was named: "--output -" passes, and
    // the next check then refuses it only if standard output is a terminal.
    if (m_format.kind == ReportFormat::Kind::sqlite && !parser.isSet(m_outputOption))
        return localized("--format sqlite schreibt eine Datenbank und braucht --output DATEI");
    // A database's bytes on a terminal would only drive it; into a pipe they are fine.
    if (m_format.kind == ReportFormat::Kind::sqlite && !m_output && ::isatty(STDOUT_FILENO) == 1)
        return localized("--format sqlite schreibt eine Datenbank, nicht in ein Terminal: "
                         "--output DATEI oder eine Pipe");
    if (parser.isSet(m_failOnOption)) {
        if (parser.value(m_failOnOption) != QLatin1String(kNeedsAttention))
            return localized("unbekannte Bedingung „%1“ für --fail-on (bekannt: %2)")
                .arg(parser.value(m_failOnOption), QLatin1String(kNeedsAttention));
        m_failOnNeedsAttention = true;
    }
    return std::nullopt;
}

std::optional<int> ReportOptions::terminalWidth() const
{
    // A report going to a file has no terminal width, even when the command runs in a terminal.
    return m_output ? std::nullopt : terminalColumns(STDOUT_FILENO);
}

QString ReportOptions::formatNames() const
{
    QStringList names;
    for (ReportFormat format : m_formats)
        names.append(reportFormatName(format));
    return names.join(QStringLiteral(", "));
}

Result<QByteArray> ReportOptions::render(const QList<ScanItem> &items,
                                         const TextRenderer &text) const
{
    const QString failed = localized("Der Bericht konnte nicht erzeugt werden");
    // A system set for the report takes precedence over the running one. Likewise a context that
    // was set is used whole; without one, only the machine is filled in, from that system.
    const SystemInfo system = m_describedSystem ? *m_describedSystem : currentSystemInfo();
    ScanContext context;
    if (m_context)
        context = *m_context;
    else
        context.machine = system.machine;
    if (m_format.kind == ReportFormat::Kind::sqlite) {
        auto database = inventoryDatabase(items, scanFacts(system, context));
        if (!database)
            return Error{failed + QStringLiteral(": ") + database.error().message};
        return database;
    }
    // The command's own renderer serves only the text format. The other table formats, and text
    // when no renderer was given, go through renderScanReport.
    if (m_format.kind == ReportFormat::Kind::text && text)
        return text(items, context);
    if (auto report = renderScanReport(items, m_format, context))
        return std::move(*report);
    return Error{failed};
}

int ReportOptions::deliver(const char *command, const QList<ScanItem> &items,
                           const TextRenderer &text) const
{
    const auto report = render(items, text);
    // Rendering is complete before writing starts, so a report that fails here leaves an existing
    // output file untouched.
    if (!report) {
        std::fprintf(stderr, "%s: %s\n", command,
                     qPrintable(controlsEscaped(report.error().message)));
        return kExitFailure;
    }
    // The items are counted only when --fail-on was given.
    return write(command, *report, m_failOnNeedsAttention && countNeedingAttention(items) > 0);
}

int ReportOptions::write(const char *command, const QByteArray &report, bool needsAttention) const
{
    // Wraps the finished bytes as a document that puts a single piece, so both overloads share one
    // path for output and errors.
    return write(
        command, [&report](const fs::WriteBytes &put) { return put(report); }, needsAttention);
}

int ReportOptions::write(const char *command, const fs::WriteDocument &report,
                         bool needsAttention) const
{
    // The document is a function that is handed a sink for its bytes. For a file, writeOutput
    // calls it; for standard output it is called right here, and each piece goes to the descriptor
    // as it is put.
    const auto written =
        m_output ? fs::writeOutput(*m_output, report) : report([](QByteArrayView bytes) {
            return fs::writeToDescriptor(STDOUT_FILENO, bytes);
        });
    // A failed write decides the exit code, even if items need attention: the caller must not take
    // a missing report for a delivered one.
    if (!written) {
        const QString what = m_output
                                 ? localized("%1 kann nicht geschrieben werden", *m_output)
                                 : localized("Die Standardausgabe kann nicht geschrieben werden");
        std::fprintf(stderr, "%s: %s: %s\n", command, qPrintable(controlsEscaped(what)),
                     qPrintable(controlsEscaped(written.error().message)));
        return kExitFailure;
    }
    // Callers may pass needsAttention without checking the option; without --fail-on it has no
    // effect and the result is kExitOk.
    return m_failOnNeedsAttention && needsAttention ? kExitNeedsAttention : kExitOk;
}

} // namespace archvane::cli
