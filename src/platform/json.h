#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace archvane::json {

// A small JSON reader and writer for the large documents (the scan cache, the JSON
// report). Qt's JSON classes build every object through a sorted CBOR container, which
// costs tens of microseconds per scan item; these types keep members as they come.

class Value;
using Array = std::vector<Value>;

// Members in document order; a repeated key answers with its last value. Keys are kept
// as UTF-8 (short ones without an allocation of their own).
class Object {
public:
    using Member = std::pair<std::string, Value>;

    Object() = default;
    // Defined where Value is complete: clang's libstdc++ checks need the member type whole.
    explicit Object(std::vector<Member> members);

    bool contains(QStringView key) const { return find(key) != nullptr; }
    // The member's value, or an undefined value when there is none.
    const Value &value(QStringView key) const;
    const Value *find(QStringView key) const;
    const std::vector<Member> &members() const { return m_members; }

private:
    std::vector<Member> m_members;
};

class Value {
public:
    struct Number {
        double value = 0;
        std::optional<qint64> integer; // the exact value of an integer literal
    };

    Value() = default; // undefined: what a missing member reads as
    static Value null();
    Value(bool value) : m_data(value) {}
    Value(Number value) : m_data(value) {}
    Value(QString value) : m_data(std::move(value)) {}
    Value(Array value) : m_data(std::move(value)) {}
    Value(Object value) : m_data(std::move(value)) {}

    bool isUndefined() const { return std::holds_alternative<std::monostate>(m_data); }
    bool isNull() const { return std::holds_alternative<Null>(m_data); }
    bool isBool() const { return std::holds_alternative<bool>(m_data); }
    bool isDouble() const { return std::holds_alternative<Number>(m_data); }
    bool isString() const { return std::holds_alternative<QString>(m_data); }
    bool isArray() const { return std::holds_alternative<Array>(m_data); }
    bool isObject() const { return std::holds_alternative<Object>(m_data); }

    // Each gives an empty value when the type differs.
    bool toBool() const;
    double toDouble() const;
    // A whole number that fits in 64 bits, also when written with a fraction of zero.
    std::optional<qint64> toInteger() const;
    const QString &toString() const;
    const Array &toArray() const;
    const Object &toObject() const;

private:
    struct Null {};
    std::variant<std::monostate, Null, bool, Number, QString, Array, Object> m_data;
};

// Strict JSON (RFC 8259) of one value; an error names the position of the fault.
// Nesting deeper than 512 levels is refused rather than risking the stack.
Result<Value> parse(const QByteArray &text);

// Writes one JSON document front to back.
class Writer {
public:
    enum class Layout { compact, indented };
    enum class Slashes { asWritten, escaped };

    explicit Writer(Layout layout = Layout::compact, Slashes slashes = Slashes::asWritten);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // The key of the next value inside an object.
    void key(QStringView name);
    void string(QStringView text);
    void integer(qint64 number);
    void boolean(bool value);
    void null();
    // The text, or null when there is none.
    void stringOrNull(const std::optional<QString> &text);
    // An array of the texts.
    void strings(const QStringList &texts);

    // The document; an indented one ends with a line feed.
    QByteArray take();

private:
    void beforeValue();
    void open(char bracket);
    void close(char bracket);
    void newline();

    QByteArray m_out;
    Layout m_layout;
    Slashes m_slashes;
    std::vector<bool> m_hasMembers; // per open container
    bool m_afterKey = false;
};

} // namespace archvane::json
