#pragma once

#include <QString>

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

// The translation context of every key in translations/*.ts.
inline constexpr const char *kStringTableContext = "Archvane";

} // namespace archvane
