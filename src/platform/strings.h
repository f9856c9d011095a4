#pragma once

#include <QString>

#include <memory>

class QLocale;
class QTranslator;

namespace archvane {

// The string table. Every fixed German text is its own key; a lookup returns the
// translation for the process's language, or the key when there is none. In the app that
// language follows the view language (see ui/view_text.h).
QString localized(const char *key);

// A key with one "%1" placeholder, filled after the lookup.
QString localized(const char *key, const QString &argument);

// A sentence with a count: the key holds "%n" and has a form per plural case of each
// language (German ones too), chosen by count. The signature is tr()'s, so lupdate files
// the key as a plural one; the disambiguation is always nullptr.
QString localized(const char *key, const char *disambiguation, int count);

// Chooses the language that localized() answers in: "de" (the keys themselves) or
// any language with a compiled translation. Called at start-up, and again when the app's
// language is switched.
void setStartupLanguage(const QString &languageCode);
QString startupLanguage();

// Makes Qt's own texts (the standard dialogs and context menus, key names, the
// command-line parser's messages) speak the language, from the translations that come
// with Qt; replaces the translation installed before. Needs the application object.
void installQtTranslations(const QString &languageCode);

// The words of the system for an error number, in the start-up language: the socket
// errors in Qt's own translation ("Connection refused", "Verbindung verweigert"),
// anything else as the C library says it.
QString systemErrorText(int errorNumber);

// The translation context of every key in translations/*.ts. The keys are extracted
// with `lupdate -tr-function-alias tr+=localized,tr+=viewText`, which files them under
// the enclosing namespace or class; the table keeps them all in this one context.
inline constexpr const char *kStringTableContext = "Archvane";

// The compiled table of one language (":/i18n/archvane_<code>.qm") with Qt's own
// translations for it. German answers with the keys themselves, except for the plural
// forms of counted keys; so does any language without a table.
class StringTable {
public:
    explicit StringTable(const QString &languageCode = QStringLiteral("de"));
    ~StringTable();
    StringTable(StringTable &&) noexcept;
    StringTable &operator=(StringTable &&) noexcept;

    const QString &language() const { return m_language; }
    QString text(const char *key) const;
    // The form of a plural key for count, with "%n" replaced by it.
    QString text(const char *key, const char *disambiguation, int count) const;
    // The same with the count written as `numbers` writes it ("12.345" in German).
    QString text(const char *key, const char *disambiguation, int count,
                 const QLocale &numbers) const;
    // One of Qt's own texts, by its context in Qt ("QNativeSocketEngine"); the English
    // source when the language has none.
    QString qtText(const char *context, const char *source) const;

private:
    QString pluralForm(const char *key, const char *disambiguation, int count) const;

    QString m_language;
    std::unique_ptr<QTranslator> m_translator;
    std::unique_ptr<QTranslator> m_qtTranslator;
};

} // namespace archvane
