#include "platform/strings.h"

#include <QCoreApplication>
#include <QTranslator>

#include <memory>
#include <mutex>

namespace archvane {
namespace {

struct StartupTable {
    std::mutex mutex;
    QString language = QStringLiteral("de");
    std::unique_ptr<QTranslator> translator;
};

StartupTable &table()
{
    static StartupTable instance;
    return instance;
}

} // namespace

QString localized(const char *key)
{
    StartupTable &t = table();
    std::lock_guard lock(t.mutex);
    if (t.translator) {
        const QString translated = t.translator->translate(kStringTableContext, key);
        if (!translated.isEmpty())
            return translated;
    }
    return QString::fromUtf8(key);
}

QString localized(const char *key, const QString &argument)
{
    return localized(key).arg(argument);
}

void setStartupLanguage(const QString &languageCode)
{
    StartupTable &t = table();
    std::lock_guard lock(t.mutex);
    t.language = languageCode;
    t.translator.reset();
    if (languageCode == QLatin1String("de"))
        return;
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(QStringLiteral(":/i18n/archvane_") + languageCode))
        t.translator = std::move(translator);
}

QString startupLanguage()
{
    StartupTable &t = table();
    std::lock_guard lock(t.mutex);
    return t.language;
}

} // namespace archvane
