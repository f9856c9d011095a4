#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

namespace archvane::cli {

// The language archvane-cli speaks, "de" or "en", chosen as gettext chooses its
// catalogue: LANGUAGE (a list of languages, heeded only when a locale is set at all), else
// the locale named by LC_ALL, LC_MESSAGES or LANG, the first one set; German for "de…",
// English for anything else.
QString languageOfEnvironment(const QProcessEnvironment &environment);

// "--language de|en" (or "--language=…") anywhere before a lone "--" overrides the
// environment. The language, or the message of a usage error in the environment's
// language when the value is none of the two.
struct LanguageChoice {
    QString language;
    std::optional<QString> error;
};
LanguageChoice chooseLanguage(const QStringList &arguments, const QProcessEnvironment &environment);

// The options every command takes besides its own: --help and --language (already read
// by chooseLanguage, so each parser only accepts it).
QCommandLineOption helpOption();
QCommandLineOption languageOption();

// One exit code of a command and what it means, for its help.
struct ExitCodeHelp {
    int code;
    QString meaning;
};

// The known name a mistyped one most likely meant ("scna": "scan", "fromat": "format"):
// the only one it begins, else the nearest within one edit in three letters (a swap of two
// neighbours is one edit). Nothing when none is that near.
std::optional<QString> closestName(const QString &given, const QStringList &known);

// The command's help: the parser's text under the command's own usage line, then its
// exit codes.
void printCommandHelp(const QCommandLineParser &parser, const char *command,
                      const QString &synopsis = {}, const QList<ExitCodeHelp> &exitCodes = {});

// Writes "<command>: <first line>" and the further lines below it, each escaped.
void printErrorLines(const char *command, const QStringList &lines);

// Writes "<command>: <message>" (its further lines below it) and where to find the options;
// returns the usage exit code.
int usageError(const char *command, const QString &message);
int usageError(const char *command, const QStringList &lines);

// The parser's message for arguments it refused, then the option meant when one is unknown
// but near a known one: lines to be written each escaped on its own.
QStringList parseErrorLines(const QCommandLineParser &parser);

// Parses the command's arguments ("-name" is one option, as "--name" is). An exit code when
// the run ends here: a usage error, or the help shown because --help was given.
std::optional<int> parseCommandLine(QCommandLineParser &parser, const char *command,
                                    const QStringList &arguments, const QCommandLineOption &help,
                                    const QString &synopsis = {},
                                    const QList<ExitCodeHelp> &exitCodes = {});

} // namespace archvane::cli
