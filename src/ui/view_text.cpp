/*
 * Keeps the language, locale and string table of the views together and swaps them as one. Views
 * register through onViewLanguage() and fetch their texts again with viewText() when the signal
 * comes.
 */
#include "ui/view_text.h"

namespace archvane {
namespace {

StringTable tableFor(const QLocale &locale)
{
    StringTable table(chooseTableLanguage(locale.uiLanguages()));
    // A side effect on the whole application: loading a table also switches Qt's own texts to the
    // same language.
    installQtTranslations(table.language());
    return table;
}

} // namespace

// The table is built from m_locale, so m_locale must stay declared before m_table.
ViewLanguage::ViewLanguage(AppLanguage language)
    : m_language(language), m_locale(viewLocale(language)), m_table(tableFor(m_locale))
{
}

ViewLanguage &ViewLanguage::instance()
{
    static ViewLanguage language(storedAppLanguage());
    return language;
}

void ViewLanguage::setLanguage(AppLanguage language)
{
    // Compares the setting, not the resulting locale.
    if (language == m_language)
        return;
    m_language = language;
    m_locale = viewLocale(language);
    m_table = tableFor(m_locale);
    // The texts the model makes (kinds, statuses, verdicts, update states) follow too: a
    // window never shows two languages.
    setStartupLanguage(m_table.language());
    // Comes last, because the connected views read the new table and locale at once.
    Q_EMIT languageChanged();
}

QString viewText(const char *key) { return ViewLanguage::instance().text(key); }

QString viewText(const char *key, const QString &argument) { return viewText(key).arg(argument); }

QString viewText(const char *key, const char *disambiguation, int count)
{
    return ViewLanguage::instance().text(key, disambiguation, count);
}

QString revealInFileManagerTitle()
{
#ifdef Q_OS_MACOS
    return viewText("Im Finder zeigen");
#else
    return viewText("Im Dateimanager zeigen");
#endif
}

QLocale currentViewLocale() { return ViewLanguage::instance().locale(); }

void onViewLanguage(QObject *owner, const std::function<void()> &apply)
{
    // Each call adds a connection, so a view should register once. What `apply` captures must live
    // as long as `owner`, whose destruction ends the connection.
    apply();
    QObject::connect(&ViewLanguage::instance(), &ViewLanguage::languageChanged, owner, apply);
}

} // namespace archvane
