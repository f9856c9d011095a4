#pragma once

#include "cli/scan_report.h"
#include "platform/file_system.h"
#include "platform/result.h"
#include "scan/system_info.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <functional>
#include <optional>

namespace archvane::cli {

// --format, --output and --fail-on, shared by every command that reports items.
class ReportOptions {
public:
    // failOnHelp: what --fail-on needs-attention makes the command exit with, a text with
    // %1 for the condition's name (each command names only the codes it can give); formats:
    // the forms this command offers, the first the default.
    explicit ReportOptions(const QString &failOnHelp,
                           QList<ReportFormat> formats = tableReportFormats());

    void addTo(QCommandLineParser &parser) const;
    // Takes the values after parsing; the message of a usage error, or nothing.
    std::optional<QString> read(const QCommandLineParser &parser);

    // A command's own form of the text format.
    using TextRenderer = std::function<QByteArray(const QList<ScanItem> &, const ScanContext &)>;

    // Writes the report to standard output or to the output file (the inventory only
    // there), and returns the command's exit code: kExitNeedsAttention after a written
    // report when --fail-on needs-attention is set and an item needs attention.
    int deliver(const char *command, const QList<ScanItem> &items,
                const TextRenderer &text = {}) const;
    // The same for a report the command rendered itself. Every form and every command
    // writes through here: standard output, or the output file by fs::writeOutput.
    int write(const char *command, const QByteArray &report, bool needsAttention) const;
    // The same for a report written piece by piece as it is made.
    int write(const char *command, const fs::WriteDocument &report, bool needsAttention) const;

    // The system the reported items were found on, and what the report tells of the scan
    // (its machine, time, unread folders); this machine, now, completeness untold unless set.
    void setDescribedSystem(SystemInfo system, ScanContext context)
    {
        m_describedSystem = std::move(system);
        m_context = std::move(context);
    }

    ReportFormat format() const { return m_format; }
    // The width of the terminal the report goes to; nothing for a file or a pipe, which
    // get the whole table.
    std::optional<int> terminalWidth() const;
    bool failsOnNeedsAttention() const { return m_failOnNeedsAttention; }

private:
    QString formatNames() const;
    Result<QByteArray> render(const QList<ScanItem> &items, const TextRenderer &text) const;

    QList<ReportFormat> m_formats;
    QCommandLineOption m_formatOption;
    QCommandLineOption m_outputOption;
    QCommandLineOption m_failOnOption;
    ReportFormat m_format;
    std::optional<QString> m_output;
    bool m_failOnNeedsAttention = false;
    std::optional<SystemInfo> m_describedSystem;
    std::optional<ScanContext> m_context;
};

} // namespace archvane::cli
