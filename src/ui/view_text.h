#pragma once

#include "platform/strings.h"
#include "settings/preferences.h"

#include <QLocale>
#include <QObject>
#include <QString>

#include <functional>

namespace archvane {

// The language of the views. It follows the appLanguage setting at once: views look their
// texts up here and retranslate when languageChanged is emitted. Qt's own texts (dialogs,
// standard menus, key names) and localized(), in which the model makes its texts, follow
// it too, before the signal.
class ViewLanguage : public QObject {
    Q_OBJECT
public:
    // The one instance for all windows, created on the UI thread from the stored setting.
    static ViewLanguage &instance();

    AppLanguage language() const { return m_language; }
    const QLocale &locale() const { return m_locale; }
    QString text(const char *key) const { return m_table.text(key); }
    // The count is written with the locale's digit grouping, as every count of the views.
    QString text(const char *key, const char *disambiguation, int count) const
    {
        return m_table.text(key, disambiguation, count, m_locale);
    }

    // Switches every view; emits languageChanged only when the language really changes.
    void setLanguage(AppLanguage language);

Q_SIGNALS:
    void languageChanged();

private:
    explicit ViewLanguage(AppLanguage language);

    AppLanguage m_language;
    QLocale m_locale;
    StringTable m_table;
};

// "Im Finder zeigen" on the Mac, "Im Dateimanager zeigen" elsewhere.
QString revealInFileManagerTitle();

// A fixed view text in the current view language; the key itself when it has no translation.
QString viewText(const char *key);
// A key with one "%1" placeholder, filled after the lookup.
QString viewText(const char *key, const QString &argument);
// A sentence with a count ("%n", grouped as the view locale groups numbers: "12.345"), in
// the plural form of the view language; tr()'s
// signature, so lupdate files the key as a plural one (the disambiguation is nullptr).
QString viewText(const char *key, const char *disambiguation, int count);
// The locale of the views, for dates, numbers and sizes.
QLocale currentViewLocale();

// Runs `apply` now and again after every change of the view language, for as long as
// `owner` lives: the place where a view sets its fixed texts.
void onViewLanguage(QObject *owner, const std::function<void()> &apply);

} // namespace archvane
