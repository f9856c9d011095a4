/*
 * Decodes UTF-8 into QString and remembers the results by their bytes, so a repeated text comes
 * from the map.
 */
#include "platform/shared_texts.h"

namespace archvane::json {

QString decodedText(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString SharedTexts::text(std::string_view utf8)
{
    if (const auto shared = m_texts.find(utf8); shared != m_texts.end())
        return shared->second;
    QString decoded = decodedText(utf8);
    // When the map is full, its entries stay and still serve lookups.
    if (m_texts.size() < m_limit)
        m_texts.emplace(std::string(utf8), decoded);
    return decoded;
}

} // namespace archvane::json
