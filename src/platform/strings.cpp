#include "platform/strings.h"

#include <QTranslator>

#include <mutex>

namespace archvane {
namespace {

// localized() is called from background work too; the table is swapped only at start-up.
struct StartupTable {
    std::mutex mutex;
    StringTable table;
};

StartupTable &startup()
{
    static StartupTable instance;
    return instance;
}

} // namespace

StringTable::StringTable(const QString &languageCode) : m_language(languageCode)
{
    if (languageCode == QLatin1String("de"))
        return;
    auto translator = std::make_unique<QTranslator>();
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
        if (!translated.isEmpty())
            return translated;
    }
    return QString::fromUtf8(key);
}

QString localized(const char *key)
{
    StartupTable &s = startup();
    std::lock_guard lock(s.mutex);
    return s.table.text(key);
}

QString localized(const char *key, const QString &argument) { return localized(key).arg(argument); }

void setStartupLanguage(const QString &languageCode)
{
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

} // namespace archvane
