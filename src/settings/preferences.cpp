/*
 * Stores the user's appearance and language choices as text and turns them into titles, symbols
 * and locales for the views. The enumerations are derived on reading, so an unknown stored name
 * stays in the store and counts as `system`. The language has two keys: one holds the choice, the
 * other the override list that applyLanguage derives from it and that the next start reads.
 * applyLanguageAtStart ties them together and has to run before texts are localized;
 * relaunchApplication gives a changed language its new start.
 */
#include "settings/preferences.h"

#include "platform/enum_names.h"
#include "platform/strings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QProcess>

#include <cstdio>
#include <mutex>

namespace archvane {
namespace {

// These names are what the settings hold, so renaming one would make values already stored
// unknown, and they would then read as `system`.
constexpr auto kAppearanceNames = makeEnumNames<AppearanceMode>(
    std::pair{AppearanceMode::system, "system"}, std::pair{AppearanceMode::light, "light"},
    std::pair{AppearanceMode::dark, "dark"});

constexpr auto kLanguageNames = makeEnumNames<AppLanguage>(
    std::pair{AppLanguage::system, "system"}, std::pair{AppLanguage::german, "german"},
    std::pair{AppLanguage::english, "english"});

const QString kSystemName = QStringLiteral("system");

// The fallback is for an absent key; a stored empty text is returned as it is and becomes `system`
// when converted to an enumeration.
QString storedName(const char *key)
{
    const QVariant value = applicationSettings()->value(QLatin1String(key));
    return value.isValid() ? value.toString() : kSystemName;
}

} // namespace

std::unique_ptr<QSettings> openSettings(const QString &organization, const QString &application)
{
#ifndef Q_OS_MACOS
    // The folder of the settings files, found without reading them: a store of a name no
    // one uses is empty, and its file name tells where QSettings keeps files (which tests
    // move elsewhere).
    const QString probe =
        QSettings(QSettings::NativeFormat, QSettings::UserScope,
                  QStringLiteral("archvane-settings-probe"), QStringLiteral("probe"))
            .fileName();
    // Two steps up, past the file and its organisation folder:
    // "/home/me/.config/archvane-settings-probe/probe.conf" leads to "/home/me/.config".
    const QString folder = QFileInfo(QFileInfo(probe).absolutePath()).absolutePath();
    // QSettings puts in this same name for an empty organisation, so the size test looks at the
    // file it would open.
    const QString owner =
        organization.isEmpty() ? QStringLiteral("Unknown Organization") : organization;
    // The application's file, and the organisation's, which QSettings reads as well.
    for (const QString &file : {QString(folder + u'/' + owner + u'/' + application + u".conf"),
                                QString(folder + u'/' + owner + u".conf")}) {
        // A file that does not exist has size 0 and passes, as does one of exactly the limit.
        if (QFileInfo(file).size() <= kMaxSettingsFileSize)
            continue;
        // One flag for the whole process, whatever the file: a second file that is too large is
        // left unread without a message.
        static std::once_flag told;
        std::call_once(told, [&file] {
            std::fprintf(stderr, "%s: not read, larger than %lld bytes\n", qPrintable(file),
                         static_cast<long long>(kMaxSettingsFileSize));
        });
        return std::make_unique<QSettings>(QString(), QSettings::IniFormat); // keeps nothing
    }
#endif
    return std::make_unique<QSettings>(organization, application);
}

// The names are fixed here and not taken from QCoreApplication, so the choices stay in one store
// whatever the running program is called.
std::unique_ptr<QSettings> applicationSettings()
{
    return openSettings(QStringLiteral("Archvane"), QStringLiteral("Archvane"));
}

QList<AppearanceMode> allAppearanceModes() { return kAppearanceNames.all(); }

QString serializedName(AppearanceMode mode) { return kAppearanceNames.nameOf(mode); }

AppearanceMode appearanceModeFromSerialized(const QString &name)
{
    return kAppearanceNames.valueOf(name).value_or(AppearanceMode::system);
}

// The German text is itself the key, and QT_TR_NOOP marks it for translation without translating
// it. With no default label, a compiler can point out a mode that has no case.
const char *titleKey(AppearanceMode mode)
{
    switch (mode) {
    case AppearanceMode::light:
        return QT_TR_NOOP("Hell");
    case AppearanceMode::dark:
        return QT_TR_NOOP("Dunkel");
    case AppearanceMode::system:
        break;
    }
    return QT_TR_NOOP("System folgen");
}

const char *descriptionKey(AppearanceMode mode)
{
    switch (mode) {
    case AppearanceMode::light:
        return QT_TR_NOOP("Die App wird immer im hellen Modus angezeigt.");
    case AppearanceMode::dark:
        return QT_TR_NOOP("Die App wird immer im dunklen Modus angezeigt.");
    case AppearanceMode::system:
        break;
    }
#ifdef Q_OS_MACOS
    return QT_TR_NOOP("Folgt automatisch der Hell-/Dunkel-Einstellung von macOS.");
#else
    return QT_TR_NOOP("Folgt automatisch der Hell-/Dunkel-Einstellung des Desktops.");
#endif
}

QString symbolName(AppearanceMode mode)
{
    switch (mode) {
    case AppearanceMode::light:
        return QStringLiteral("sun.max.fill");
    case AppearanceMode::dark:
        return QStringLiteral("moon.fill");
    case AppearanceMode::system:
        break;
    }
    return QStringLiteral("circle.lefthalf.filled");
}

QList<AppLanguage> allAppLanguages() { return kLanguageNames.all(); }

QString serializedName(AppLanguage language) { return kLanguageNames.nameOf(language); }

AppLanguage appLanguageFromSerialized(const QString &name)
{
    return kLanguageNames.valueOf(name).value_or(AppLanguage::system);
}

// The two language names are left unmarked because they are shown untranslated. isTitleKey must
// agree with this switch, since it tells callers which result to look up.
const char *titleText(AppLanguage language)
{
    switch (language) {
    case AppLanguage::german:
        return "Deutsch";
    case AppLanguage::english:
        return "English";
    case AppLanguage::system:
        break;
    }
    return QT_TR_NOOP("System");
}

bool isTitleKey(AppLanguage language) { return language == AppLanguage::system; }

QLocale viewLocale(AppLanguage language)
{
    switch (language) {
    case AppLanguage::german:
        return QLocale(QLocale::German);
    case AppLanguage::english:
        return QLocale(QLocale::English);
    case AppLanguage::system:
        break;
    }
    return QLocale::system();
}

QString storedAppearanceName() { return storedName(kAppearanceModeKey); }

QString storedLanguageName() { return storedName(kAppLanguageKey); }

AppearanceMode storedAppearanceMode()
{
    return appearanceModeFromSerialized(storedAppearanceName());
}

AppLanguage storedAppLanguage() { return appLanguageFromSerialized(storedLanguageName()); }

void storeAppearanceName(const QString &name)
{
    // The store is a temporary, and QSettings writes pending changes out when it is destroyed at
    // the end of this statement.
    applicationSettings()->setValue(QLatin1String(kAppearanceModeKey), name);
}

void storeLanguageName(const QString &name)
{
    applicationSettings()->setValue(QLatin1String(kAppLanguageKey), name);
}

void applyLanguage(AppLanguage language)
{
    const auto settings = applicationSettings();
    switch (language) {
    case AppLanguage::system:
        // The key is removed, not set to an empty list, so that no override of the application's
        // own stands before the system's languages.
        settings->remove(QLatin1String(kAppleLanguagesKey));
        return;
    case AppLanguage::german:
        settings->setValue(QLatin1String(kAppleLanguagesKey), QStringList{QStringLiteral("de")});
        return;
    case AppLanguage::english:
        settings->setValue(QLatin1String(kAppleLanguagesKey), QStringList{QStringLiteral("en")});
        return;
    }
}

QStringList languageOverride()
{
    return applicationSettings()->value(QLatin1String(kAppleLanguagesKey)).toStringList();
}

namespace {

// The order of the list decides, and tags without a table are skipped: "fr-FR", "en-GB", "de"
// gives "en". The comparison is case-sensitive.
std::optional<QString> languageWithTable(const QStringList &preferredLanguages)
{
    for (const QString &tag : preferredLanguages) {
        // "en-GB", "de_AT" and "en" all name their base language first.
        const QString base = tag.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0);
        if (base == QLatin1String("de") || base == QLatin1String("en"))
            return base;
    }
    return std::nullopt;
}

} // namespace

// German can be the last resort because the keys are German texts and need no table to be
// readable.
QString chooseTableLanguage(const QStringList &preferredLanguages)
{
    return languageWithTable(preferredLanguages).value_or(QStringLiteral("de"));
}

// The override goes through languageWithTable because chooseTableLanguage would turn an unusable
// one into "de" and the system's list would never count. With "klingon" as override and "fr",
// "en-US" from the system, the result is "en".
QString chooseStartupLanguage(const QStringList &override, const QStringList &systemLanguages)
{
    // An override naming no language of ours ("klingon") chooses nothing: the system's list
    // does, as it does for the window.
    return languageWithTable(override).value_or(chooseTableLanguage(systemLanguages));
}

QString startupLanguageFromSettings()
{
    return chooseStartupLanguage(languageOverride(), QLocale::system().uiLanguages());
}

void applyLanguageAtStart()
{
    // This must come first, as it reads the override that the next line rewrites. In the other
    // order, this run's texts would follow the new value while the platform had already started
    // with the old one.
    setStartupLanguage(startupLanguageFromSettings());
    applyLanguage(storedAppLanguage());
}

bool relaunchApplication(const ProcessStarter &start)
{
    const QString program = QCoreApplication::applicationFilePath();
    // The first argument is the program's own name, which is passed separately.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    // An empty starter, the default, tests as false and selects the real detached start.
    const bool started =
        start ? start(program, arguments) : QProcess::startDetached(program, arguments);
    if (started) {
        // Queued, so the quit is handled by the application's event loop after this function has
        // returned its result to the caller.
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                  Qt::QueuedConnection);
    }
    return started;
}

} // namespace archvane
