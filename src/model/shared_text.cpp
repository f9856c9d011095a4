#include "model/shared_text.h"

#include <QHash>

#include <utility>

namespace archvane {
namespace {

using Block = SharedTextStorage::Block;

// The blocks made on this thread, by where their characters are and how many. A block holds
// its text, so while it is here those characters cannot be freed and others put there: the
// same place and length is the same text. Bounded in count and in the length of a text.
class RecentBlocks {
public:
    QExplicitlySharedDataPointer<const Block> blockOf(QString text)
    {
        if (text.size() > kLongest)
            return QExplicitlySharedDataPointer<const Block>(new Block(std::move(text)));
        const Key key{text.constData(), text.size()};
        if (const auto found = m_blocks.constFind(key); found != m_blocks.cend())
            return *found;
        if (m_blocks.size() >= kMost)
            m_blocks.clear();
        QExplicitlySharedDataPointer<const Block> block(new Block(std::move(text)));
        m_blocks.insert(key, block);
        return block;
    }

private:
    static constexpr qsizetype kLongest = 256;
    static constexpr qsizetype kMost = 4096;
    using Key = std::pair<const QChar *, qsizetype>;
    QHash<Key, QExplicitlySharedDataPointer<const Block>> m_blocks;
};

} // namespace

const QString &SharedTextStorage::get() const
{
    static const QString none;
    return m_block ? m_block->text : none;
}

void SharedTextStorage::set(QString text)
{
    thread_local RecentBlocks recent;
    m_block = recent.blockOf(AbsentState<QString>::present(std::move(text)));
}

} // namespace archvane
