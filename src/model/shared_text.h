#pragma once

#include "model/compact_optional.h"

#include <QSharedData>
#include <QString>

namespace archvane {

// A text held out of line, behind one pointer: what a record stores for a text that most of
// its kind share with others (a maker, a version) or lack (a damage). Texts whose characters
// are the same QString data share one block: a decoder that hands out one QString per
// distinct text makes thousands of records share a few blocks.
class SharedTextStorage {
public:
    bool isAbsent() const { return !m_block; }
    const QString &get() const;
    void set(QString text);
    void reset() { m_block.reset(); }

    struct Block : QSharedData {
        explicit Block(QString text) : text(std::move(text)) {}
        const QString text;
    };

private:
    QExplicitlySharedDataPointer<const Block> m_block;
};

using SharedOptionalText = CompactOptional<QString, SharedTextStorage>;

static_assert(sizeof(SharedOptionalText) == sizeof(void *));

} // namespace archvane

Q_DECLARE_TYPEINFO(archvane::SharedTextStorage, Q_RELOCATABLE_TYPE);
