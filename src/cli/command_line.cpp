#include "cli/command_line.h"

#include "cli/commands.h"
#include "platform/control_characters.h"
#include "platform/strings.h"

#include <cstdio>

namespace archvane::cli {
namespace {

const QString kLanguageOption = QStringLiteral("--language");

std::optional<QString> knownLanguage(const QString &name)
{
    if (name == QLatin1String("de") || name == QLatin1String("en"))
        return name;
    return std::nullopt;
}

bool isGerman(const QString &name) { return name.startsWith(QLatin1String("de")); }

} // namespace

QString languageOfEnvironment(const QProcessEnvironment &environment)
{
    QString locale;
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = environment.value(QLatin1String(variable));
        if (!locale.isEmpty())
            break;
    }
    // The C locale, with any codeset ("C.UTF-8"), asks for no language.
    const bool plainLocale = locale.isEmpty() || locale == QLatin1String("POSIX") ||
                             locale.section(QLatin1Char('.'), 0, 0) == QLatin1String("C");
    const QString languages = environment.value(QStringLiteral("LANGUAGE"));
    if (!plainLocale && !languages.isEmpty()) {
        // The first language of the list that has a catalogue decides.
        for (const QString &language : languages.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
            if (isGerman(language))
                return QStringLiteral("de");
            if (language.startsWith(QLatin1String("en")))
                return QStringLiteral("en");
        }
        return QStringLiteral("en");
    }
    return isGerman(locale) ? QStringLiteral("de") : QStringLiteral("en");
}

LanguageChoice chooseLanguage(const QStringList &arguments, const QProcessEnvironment &environment)
{
    LanguageChoice choice{languageOfEnvironment(environment), std::nullopt};
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QString &argument = arguments[index];
        if (argument == QLatin1String("--"))
            break;
        std::optional<QString> value;
        if (argument == kLanguageOption)
            value = index + 1 < arguments.size() ? arguments[index + 1] : QString();
        else if (argument.startsWith(kLanguageOption + QLatin1Char('=')))
            value = argument.mid(kLanguageOption.size() + 1);
        if (!value)
            continue;
        const StringTable words(choice.language);
        if (value->isEmpty())
            choice.error = words.text(QT_TR_NOOP("--language braucht einen Wert: de oder en"));
        else if (const auto language = knownLanguage(*value))
            choice.language = *language;
        else
            choice.error =
                words.text(QT_TR_NOOP("--language %1: keine bekannte Sprache (de oder en)"))
                    .arg(*value);
        if (choice.error) // the first fault is the one told
            return choice;
    }
    return choice;
}

QCommandLineOption helpOption()
{
    return QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                              localized("Diese Hilfe zeigen."));
}

QCommandLineOption languageOption()
{
    return QCommandLineOption(
        QStringLiteral("language"),
        localized("Die Sprache der Ausgabe, de oder en (sonst nach LANGUAGE, LC_ALL, "
                  "LC_MESSAGES und LANG)."),
        QStringLiteral("LANG"));
}

void printCommandHelp(const QCommandLineParser &parser, const char *command,
                      const QString &synopsis)
{
    // The parser names the program's file; the command line is "archvane-cli <command>".
    QString text = parser.helpText();
    QString usage = localized("Aufruf: %1 [Optionen]", QLatin1String(command));
    if (!synopsis.isEmpty())
        usage += QLatin1Char(' ') + synopsis;
    text.replace(0, text.indexOf(QLatin1Char('\n')), usage);
    std::fputs(text.toUtf8().constData(), stdout);
}

int usageError(const char *command, const QString &message)
{
    std::fprintf(stderr, "%s: %s\n", command, qPrintable(controlsEscaped(message)));
    std::fprintf(stderr, "%s\n",
                 qPrintable(localized("„%1 --help“ zeigt die Optionen.", QLatin1String(command))));
    return kExitUsage;
}

std::optional<int> parseCommandLine(QCommandLineParser &parser, const char *command,
                                    const QStringList &arguments, const QCommandLineOption &help,
                                    const QString &synopsis)
{
    if (!parser.parse(QStringList{QString::fromLatin1(command)} + arguments))
        return usageError(command, parser.errorText());
    if (parser.isSet(help)) {
        printCommandHelp(parser, command, synopsis);
        return kExitOk;
    }
    return std::nullopt;
}

} // namespace archvane::cli
