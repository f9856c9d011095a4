#pragma once

#include "model/compact_optional.h"

#include <QSharedData>
#include <QString>

#include <string_view>

namespace archvane {

// A text held out of line, behind one pointer: what a record stores for a text that most of
// its kind share with others (a maker, a version) or lack (a damage). Copies share the block.
class SharedTextStorage {
public:
    bool isAbsent() const { return !m_block; }
    const QString &get() const;
    void set(QString text);
    void reset() { m_block.reset(); }

    // The text of these UTF-8 bytes (already checked to be UTF-8), in the block of an equal
    // text read this way before on this thread if one is kept: a decoder reading thousands
    // of records that name a few dozen makers makes a few dozen blocks.
    static SharedTextStorage ofUtf8(std::string_view utf8);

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
