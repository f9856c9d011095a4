#pragma once

#include <QByteArray>

#include <deque>

namespace archvane {

// A body as it arrives, kept in blocks so that growing it never copies what came before
// (one growing array would hold its old and its new copy at once, twice the body).
// take() joins the blocks into one array, freeing each block once it is copied, so the
// whole costs the body's size and one block.
class BodyBuffer {
public:
    static constexpr qsizetype kBlockBytes = 1024 * 1024;

    qint64 size() const { return m_size; }
    void append(const char *data, qsizetype length);
    void clear();
    QByteArray take();

private:
    std::deque<QByteArray> m_blocks;
    qint64 m_size = 0;
};

} // namespace archvane
