#pragma once

#include <QAnyStringView>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace archvane {

// The longest serialised name of a case, with its terminating zero.
inline constexpr size_t kMaxEnumNameLength = 32;
using EnumUtf16Name = std::array<char16_t, kMaxEnumNameLength>;

// The names in UTF-16, checked to be ASCII and short enough when the program is built.
template <typename Enum, size_t N>
constexpr std::array<EnumUtf16Name, N>
utf16Names(const std::array<std::pair<Enum, const char *>, N> &entries)
{
    std::array<EnumUtf16Name, N> names{};
    for (size_t i = 0; i < N; ++i) {
        const char *name = entries[i].second;
        for (size_t at = 0; name[at] != '\0'; ++at) {
            if (at + 1 >= kMaxEnumNameLength || static_cast<unsigned char>(name[at]) >= 0x80)
                throw "a serialised name must be ASCII and shorter than kMaxEnumNameLength";
            names[i][at] = static_cast<char16_t>(name[at]);
        }
    }
    return names;
}

// A fixed table of enumeration cases and their serialised names, in case order.
template <typename Enum, size_t N> struct EnumNames {
    std::array<std::pair<Enum, const char *>, N> entries;
    // The names in UTF-16, made when the program is built: a name handed out refers to them
    // and allocates nothing (the writers of large documents ask for one per value).
    std::array<EnumUtf16Name, N> utf16 = utf16Names(entries);

    QString nameOf(Enum value) const
    {
        for (size_t i = 0; i < N; ++i) {
            if (entries[i].first == value) {
                const EnumUtf16Name &name = utf16[i];
                qsizetype length = 0;
                while (name[size_t(length)] != u'\0')
                    ++length;
                return QString::fromRawData(reinterpret_cast<const QChar *>(name.data()), length);
            }
        }
        return {};
    }

    // Any form of text: a name read as UTF-8 is looked up without converting it first.
    std::optional<Enum> valueOf(QAnyStringView text) const
    {
        for (const auto &[value, name] : entries) {
            if (QAnyStringView::equal(text, QLatin1StringView(name)))
                return value;
        }
        return std::nullopt;
    }

    QList<Enum> all() const
    {
        QList<Enum> values;
        for (const auto &entry : entries)
            values.append(entry.first);
        return values;
    }
};

template <typename Enum, typename... Entries> constexpr auto makeEnumNames(Entries... entries)
{
    return EnumNames<Enum, sizeof...(Entries)>{{{entries...}}};
}

} // namespace archvane
