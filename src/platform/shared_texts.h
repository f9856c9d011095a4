#pragma once

#include <QString>

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>

namespace archvane::json {

// Texts that repeat across a document (a vendor, a kind, a category) decoded once and handed
// out as copies of one QString, so that a thousand items share one buffer. At most `limit`
// distinct texts are kept; past that each is decoded on its own.
class SharedTexts {
public:
    explicit SharedTexts(size_t limit = std::numeric_limits<size_t>::max()) : m_limit(limit) {}

    // The text of these UTF-8 bytes (already checked to be UTF-8).
    QString text(std::string_view utf8);

private:
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const
        {
            return std::hash<std::string_view>{}(text);
        }
    };
    size_t m_limit;
    // The key is a copy: the bytes a reader hands in live only until its next read.
    std::unordered_map<std::string, QString, TextHash, std::equal_to<>> m_texts;
};

// The text of these UTF-8 bytes, decoded on its own.
QString decodedText(std::string_view utf8);

} // namespace archvane::json
