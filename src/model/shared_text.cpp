#include "model/shared_text.h"

#include <string>
#include <unordered_map>

namespace archvane {
namespace {

using Block = SharedTextStorage::Block;
using BlockPointer = QExplicitlySharedDataPointer<const Block>;

BlockPointer newBlock(QString text)
{
    return BlockPointer(new Block(AbsentState<QString>::present(std::move(text))));
}

// The blocks read on this thread, by their UTF-8 form. Bounded in count and in the length of
// a text, so that a hostile file of a million distinct long names keeps little.
class ReadBlocks {
public:
    BlockPointer blockOf(std::string_view utf8)
    {
        if (utf8.size() > kLongest)
            return newBlock(decoded(utf8));
        if (const auto found = m_blocks.find(utf8); found != m_blocks.end())
            return found->second;
        if (m_blocks.size() >= kMost)
            m_blocks.clear();
        return m_blocks.emplace(std::string(utf8), newBlock(decoded(utf8))).first->second;
    }

private:
    static constexpr size_t kLongest = 256;
    static constexpr size_t kMost = 4096;
    static QString decoded(std::string_view utf8)
    {
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    }
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const
        {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::unordered_map<std::string, BlockPointer, Hash, std::equal_to<>> m_blocks;
};

} // namespace

const QString &SharedTextStorage::get() const
{
    static const QString none;
    return m_block ? m_block->text : none;
}

void SharedTextStorage::set(QString text) { m_block = newBlock(std::move(text)); }

SharedTextStorage SharedTextStorage::ofUtf8(std::string_view utf8)
{
    thread_local ReadBlocks read;
    SharedTextStorage storage;
    storage.m_block = read.blockOf(utf8);
    return storage;
}

} // namespace archvane
