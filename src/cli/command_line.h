#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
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

// The command's help: the parser's text under the command's own usage line.
void printCommandHelp(const QCommandLineParser &parser, const char *command,
                      const QString &synopsis = {});

// Writes "<command>: <message>" and where to find the options; returns the usage exit code.
int usageError(const char *command, const QString &message);

// Parses the command's arguments. An exit code when the run ends here: a usage error, or
// the help shown because --help was given.
std::optional<int> parseCommandLine(QCommandLineParser &parser, const char *command,
                                    const QStringList &arguments, const QCommandLineOption &help,
                                    const QString &synopsis = {});

} // namespace archvane::cli
