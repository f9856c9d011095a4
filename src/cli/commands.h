#pragma once

#include <QStringList>

namespace archvane::cli {

// Exit codes shared by every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
// --fail-on needs-attention: the report was written and an item needs attention.
inline constexpr int kExitNeedsAttention = 3;
// --fail-on needs-attention: the report was written, but the scan could not read a folder
// or a file that starts like Mach-O, so what it holds is missing from the report.
inline constexpr int kExitIncomplete = 4;

// Each command gets its own arguments (without the command name) and returns the exit code.
int runInspect(const QStringList &arguments);
int runScan(const QStringList &arguments);
int runSummarize(const QStringList &arguments);

} // namespace archvane::cli
