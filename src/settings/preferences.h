#pragma once

#include <QList>
#include <QLocale>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace archvane {

// The user's appearance choice; the stored value is the case name.
enum class AppearanceMode { system, light, dark };

// The user's language choice; the stored value is the case name.
enum class AppLanguage { system, german, english };

inline constexpr const char *kAppearanceModeKey = "appearanceMode";
inline constexpr const char *kAppLanguageKey = "appLanguage";
// The process-wide language override, read once when a process starts.
inline constexpr const char *kAppleLanguagesKey = "AppleLanguages";

// Settings are a few hundred bytes; QSettings reads its whole file as soon as it is made.
inline constexpr qint64 kMaxSettingsFileSize = 1024 * 1024;

// The settings store of an organisation and application, as QSettings() would open it.
// Where that store is a file of ours (not on macOS), one larger than kMaxSettingsFileSize
// is not read: the settings then start empty and are not kept, and standard error says
// so once.
std::unique_ptr<QSettings> openSettings(const QString &organization, const QString &application);
// The application's own settings store (organisation and application "Archvane").
std::unique_ptr<QSettings> applicationSettings();

QList<AppearanceMode> allAppearanceModes();
QString serializedName(AppearanceMode mode);
AppearanceMode appearanceModeFromSerialized(const QString &name); // unknown → system
// Keys of the string table (look them up with the view language).
const char *titleKey(AppearanceMode mode);
const char *descriptionKey(AppearanceMode mode);
QString symbolName(AppearanceMode mode);

QList<AppLanguage> allAppLanguages();
QString serializedName(AppLanguage language);
AppLanguage appLanguageFromSerialized(const QString &name); // unknown → system
// "Deutsch" and "English" are the same in every language; "System" is a key (isTitleKey).
const char *titleText(AppLanguage language);
bool isTitleKey(AppLanguage language);
// The locale the views use: the system locale for `system`, else "de" or "en".
QLocale viewLocale(AppLanguage language);

// The stored strings, "system" when absent; the enumerations read through them.
QString storedAppearanceName();
QString storedLanguageName();
AppearanceMode storedAppearanceMode();
AppLanguage storedAppLanguage();
void storeAppearanceName(const QString &name);
void storeLanguageName(const QString &name);

// Writes the language override: removed for `system`, ["de"] or ["en"] otherwise.
// Touches neither appLanguage nor anything running.
void applyLanguage(AppLanguage language);
// The stored override (empty when there is none).
QStringList languageOverride();

// The first language of the list that has a string table ("de" for the keys themselves,
// "en"); "de" when none has.
QString chooseTableLanguage(const QStringList &preferredLanguages);
// The language texts made outside views use for the life of this process: the override's
// when it names one with a table, else the system list's (as the window's for `system`).
QString chooseStartupLanguage(const QStringList &override, const QStringList &systemLanguages);
QString startupLanguageFromSettings();

// The start-up step of the shell, before any window exists: chooses the language of
// localized() from the override as this process found it (the platform reads it when a
// process starts), then writes the override for the stored appLanguage, which therefore
// takes full effect from the next start on.
void applyLanguageAtStart();

// Starts a new instance of this program with the same arguments and, once it runs, asks
// this one to quit on the UI thread. False when the start failed: this instance stays, so
// the user is never left without the application.
using ProcessStarter = std::function<bool(const QString &program, const QStringList &arguments)>;
bool relaunchApplication(const ProcessStarter &start = {});

} // namespace archvane
