#pragma once

#include "platform/strings.h"
#include "support/test_application.h"

namespace archvane::test {

// localized() answers in this language while the guard lives, in German again after it: for
// tests that compare texts as one language says them.
class StartupLanguage {
public:
    explicit StartupLanguage(const QString &languageCode)
    {
        testApplication();
        setStartupLanguage(languageCode);
    }
    ~StartupLanguage() { setStartupLanguage(QStringLiteral("de")); }
    StartupLanguage(const StartupLanguage &) = delete;
    StartupLanguage &operator=(const StartupLanguage &) = delete;
};

} // namespace archvane::test
