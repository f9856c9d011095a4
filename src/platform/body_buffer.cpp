/*
 * Collects a body in a queue of blocks filled one after the other, which take() joins and empties,
 * leaving the buffer ready for reuse.
 */
#include "platform/body_buffer.h"

#include <algorithm>

namespace archvane {

void BodyBuffer::append(const char *data, qsizetype length)
{
    m_size += length;
    while (length > 0) {
        if (m_blocks.empty() || m_blocks.back().size() == kBlockBytes) {
            // Reserved in full, so later appends to this block do not reallocate; 1.5 MiB into an
            // empty buffer gives blocks of 1 and 0.5 MiB.
            m_blocks.emplace_back();
            m_blocks.back().reserve(kBlockBytes);
        }
        QByteArray &block = m_blocks.back();
        const qsizetype part = std::min(length, kBlockBytes - block.size());
        block.append(data, part);
        data += part;
        length -= part;
    }
}

void BodyBuffer::clear()
{
    m_blocks.clear();
    m_size = 0;
}

QByteArray BodyBuffer::take()
{
    QByteArray whole;
    if (m_blocks.size() == 1) {
        // A single block is handed over without copying.
        whole = std::move(m_blocks.front());
    } else {
        whole.reserve(m_size);
        for (; !m_blocks.empty(); m_blocks.pop_front())
            whole.append(m_blocks.front());
    }
    clear();
    return whole;
}

} // namespace archvane
