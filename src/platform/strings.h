#pragma once

#include <QString>

#include <memory>

class QTranslator;

namespace archvane {

// The string table. Every fixed German text is its own key; a lookup returns the
// translation for the process's start-up language, or the key when there is none.
// Texts shown inside views use the view language instead (see ui/view_text.h).
QString localized(const char *key);

// A key with one "%1" placeholder, filled after the lookup.
QString localized(const char *key, const QString &argument);

// Chooses the language that localized() answers in: "de" (the keys themselves) or
// any language with a compiled translation. Called once at start-up.
void setStartupLanguage(const QString &languageCode);
QString startupLanguage();

// The translation context of every key in translations/*.ts. The keys are extracted
// with `lupdate -tr-function-alias tr+=localized,tr+=viewText`, which files them under
// the enclosing namespace or class; the table keeps them all in this one context.
inline constexpr const char *kStringTableContext = "Archvane";

// The compiled table of one language (":/i18n/archvane_<code>.qm"). German, and any
// language without a table, answers with the keys themselves.
class StringTable {
public:
    explicit StringTable(const QString &languageCode = QStringLiteral("de"));
    ~StringTable();
    StringTable(StringTable &&) noexcept;
    StringTable &operator=(StringTable &&) noexcept;

    const QString &language() const { return m_language; }
    bool hasTranslations() const { return m_translator != nullptr; }
    QString text(const char *key) const;

private:
    QString m_language;
    std::unique_ptr<QTranslator> m_translator;
};

} // namespace archvane
