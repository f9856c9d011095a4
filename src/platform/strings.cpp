/*
 * Looks up the program's texts in translation tables and falls back to the source text where a
 * translation is lacking. A StringTable holds two translators for one language, the program's own
 * and Qt's. One shared table, guarded by a mutex, serves localized() and systemErrorText() on any
 * thread; setStartupLanguage() replaces it. installQtTranslations() separately gives Qt itself a
 * translator through QCoreApplication.
 */
#include "platform/strings.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cerrno>
#include <mutex>

namespace archvane {
namespace {

// localized() is called from background work too; the table is swapped only at start-up.
struct StartupTable {
    // Held for every use of table, lookups included, because setStartupLanguage() may replace it
    // meanwhile.
    std::mutex mutex;
    StringTable table;
};

StartupTable &startup()
{
    // Built at the first call, which the language makes safe even when several threads arrive at
    // once.
    static StartupTable instance;
    return instance;
}

// A translator bound to no thread: a table may be made on any thread (the first lookup
// can come from background work) and is then used from all of them.
std::unique_ptr<QTranslator> unboundTranslator()
{
    auto translator = std::make_unique<QTranslator>();
    translator->moveToThread(nullptr);
    return translator;
}

// Qt's translations of its base modules (Core, Gui, Widgets, Network) for one language,
// where Qt keeps them; none when that language has none.
std::unique_ptr<QTranslator> loadQtTranslator(const QString &languageCode)
{
    auto translator = unboundTranslator();
    if (!translator->load(QStringLiteral("qtbase_") + languageCode,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    return translator;
}

} // namespace

StringTable::StringTable(const QString &languageCode)
    : m_language(languageCode), m_qtTranslator(loadQtTranslator(languageCode))
{
    auto translator = unboundTranslator();
    // When no table loads for the language, m_translator stays null and each lookup gives back its
    // key.
    if (translator->load(QStringLiteral(":/i18n/archvane_") + languageCode))
        m_translator = std::move(translator);
}

StringTable::~StringTable() = default;
StringTable::StringTable(StringTable &&) noexcept = default;
StringTable &StringTable::operator=(StringTable &&) noexcept = default;

QString StringTable::text(const char *key) const
{
    if (m_translator) {
        const QString translated = m_translator->translate(kStringTableContext, key);
        // An empty result means that the table has no entry; the key is itself readable text and
        // stands in.
        if (!translated.isEmpty())
            return translated;
    }
    return QString::fromUtf8(key);
}

// Picks the wording that fits count but leaves "%n" in it, since QTranslator itself does not fill
// it in. The two callers do, each with its own number format.
QString StringTable::pluralForm(const char *key, const char *disambiguation, int count) const
{
    QString form;
    if (m_translator)
        form = m_translator->translate(kStringTableContext, key, disambiguation, count);
    return form.isEmpty() ? QString::fromUtf8(key) : form;
}

QString StringTable::text(const char *key, const char *disambiguation, int count) const
{
    // Plain digits: "%n files" with 1200 becomes "1200 files".
    return pluralForm(key, disambiguation, count)
        .replace(QLatin1String("%n"), QString::number(count));
}

QString StringTable::text(const char *key, const char *disambiguation, int count,
                          const QLocale &numbers) const
{
    // Digits as the given locale writes them: with US English numbers, 1200 becomes "1,200".
    return pluralForm(key, disambiguation, count)
        .replace(QLatin1String("%n"), numbers.toString(count));
}

QString StringTable::qtText(const char *context, const char *source) const
{
    if (m_qtTranslator) {
        const QString translated = m_qtTranslator->translate(context, source);
        if (!translated.isEmpty())
            return translated;
    }
    return QString::fromLatin1(source);
}

QString localized(const char *key)
{
    StartupTable &s = startup();
    std::lock_guard lock(s.mutex);
    return s.table.text(key);
}

// The argument goes in after the lookup has released the lock, and replaces the lowest-numbered
// place marker, such as "%1".
QString localized(const char *key, const QString &argument) { return localized(key).arg(argument); }

QString localized(const char *key, const char *disambiguation, int count)
{
    StartupTable &s = startup();
    std::lock_guard lock(s.mutex);
    return s.table.text(key, disambiguation, count);
}

void setStartupLanguage(const QString &languageCode)
{
    // Loaded before the lock is taken, so lookups on other threads don't wait for the translation
    // files.
    StringTable table(languageCode);
    StartupTable &s = startup();
    std::lock_guard lock(s.mutex);
    s.table = std::move(table);
}

QString startupLanguage()
{
    StartupTable &s = startup();
    std::lock_guard lock(s.mutex);
    return s.table.language();
}

void installQtTranslations(const QString &languageCode)
{
    static std::unique_ptr<QTranslator> installed;
    // The old translator is taken out before the assignment below destroys it, so the application
    // never holds a dangling pointer. When the new language has no Qt translations, none is
    // installed and Qt shows its source texts.
    if (installed)
        QCoreApplication::removeTranslator(installed.get());
    installed = loadQtTranslator(languageCode);
    if (installed)
        QCoreApplication::installTranslator(installed.get());
}

QString systemErrorText(int errorNumber)
{
    // The texts Qt's socket layer uses for these, so its translations have them.
    const char *socketText = nullptr;
    // These texts are lookup keys and must match Qt's source strings letter for letter; a changed
    // one would no longer be found and would appear untranslated.
    switch (errorNumber) {
    case ECONNREFUSED:
        socketText = "Connection refused";
        break;
    case ECONNRESET:
        socketText = "Connection reset by peer";
        break;
    case ETIMEDOUT:
        socketText = "Connection timed out";
        break;
    case ENETUNREACH:
        socketText = "Network unreachable";
        break;
    case EHOSTUNREACH:
        socketText = "Host unreachable";
        break;
    case EACCES:
        socketText = "Permission denied";
        break;
    default:
        // Other codes get the system's own message and need neither the table nor its lock.
        return qt_error_string(errorNumber);
    }
    StartupTable &s = startup();
    std::lock_guard lock(s.mutex);
    return s.table.qtText("QNativeSocketEngine", socketText);
}

} // namespace archvane
