/*
 * Finds out what a package calls itself from metadata files below an open folder, and which
 * top-level names a Python record claims there. Each format's reader opens its file link-free,
 * picks out the texts it knows and passes them through packageField, so an over-long or
 * unprintable one counts as missing. Without a name the JSON, Python and gem readers give nothing,
 * while the bundle reader falls back on the folder's name. The record lookup goes line by line and
 * can reuse answers from a cache its caller owns; no other state outlives a call.
 */
#include "scan/package_metadata.h"

#include "platform/json_reader.h"
#include "platform/property_list.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <climits>
#include <functional>
#include <string_view>

namespace archvane {
namespace {

std::optional<ReadOnlyFile> openLinkFree(const fs::FolderHandle &top, QByteArrayView file)
{
    auto found = top.findLinkFree(file);
    return found ? found->adoptFile() : std::nullopt;
}

// A file's first bytes (at most the cap).
std::optional<QByteArray> readHead(const fs::FolderHandle &top, QByteArrayView file, qint64 cap)
{
    const auto handle = openLinkFree(top, file);
    if (!handle)
        return std::nullopt;
    // A longer file is cut here, not refused: the line and pattern readers can use the part they
    // get. readWhole refuses it, since JSON or a property list cut short would not parse.
    return handle->readAt(0, cap);
}

// The whole file when it is no larger than the cap.
std::optional<QByteArray> readWhole(const fs::FolderHandle &top, QByteArrayView file, qint64 cap)
{
    const auto handle = openLinkFree(top, file);
    if (!handle)
        return std::nullopt;
    auto bytes = handle->readToEnd(cap);
    if (!bytes)
        return std::nullopt;
    return std::move(bytes).value();
}

// Calls onLine with each line of the file's first cap bytes, read a block at a time; a line
// is cut to its first kMaxLine bytes (more than a path can be), so no line of megabytes
// is held either.
void forEachLine(const ReadOnlyFile &file, qint64 cap,
                 const std::function<void(QByteArrayView)> &onLine)
{
    constexpr qint64 kBlock = 64 * 1024;
    constexpr qsizetype kMaxLine = PATH_MAX;
    // onLine gets a view into block or line, both overwritten later, so a callback must copy what
    // it keeps.
    QByteArray block(kBlock, Qt::Uninitialized);
    QByteArray line;
    for (qint64 offset = 0; offset < cap;) {
        const qint64 read = file.readInto(offset, block.data(), std::min(kBlock, cap - offset));
        // End of file and a failed read end the loop alike; the lines handed out before stand.
        if (read <= 0)
            break;
        offset += read;
        for (QByteArrayView rest(block.constData(), read); !rest.isEmpty();) {
            const qsizetype end = rest.indexOf('\n');
            const QByteArrayView piece = end < 0 ? rest : rest.first(end);
            if (end >= 0 && line.isEmpty()) { // the whole line is in the block
                onLine(piece.first(std::min(piece.size(), kMaxLine)));
                rest = rest.sliced(end + 1);
                continue;
            }
            // A line running over the block's end gathers in line: with 10 bytes before the end
            // and 20 after it, this appends 10, then the next block's 20, and onLine gets all 30.
            // Once line holds kMaxLine bytes the count here is 0, so the remainder is dropped
            // while the search for its newline goes on.
            line.append(piece.first(std::min(piece.size(), kMaxLine - line.size())));
            if (end < 0)
                break;
            onLine(line);
            line.resize(0);
            rest = rest.sliced(end + 1);
        }
    }
    // The last line may lack a newline, or the cap may have cut it.
    if (!line.isEmpty())
        onLine(line);
}

QByteArray joined(QByteArrayView folder, const char *name)
{
    // An empty folder is the top itself; joined like the others, its path would begin with a
    // slash.
    return folder.isEmpty() ? QByteArray(name) : folder.toByteArray() + '/' + name;
}

std::optional<PackageIdentity> identity(std::optional<QString> name, std::optional<QString> version)
{
    // A version alone identifies nothing; a name without a version is enough.
    if (!name)
        return std::nullopt;
    return PackageIdentity{*name, version, std::nullopt};
}

QString folderName(QByteArrayView path)
{
    // Without a slash lastIndexOf gives -1, so the slice starts at 0 and keeps the whole name.
    return QString::fromUtf8(path.sliced(path.lastIndexOf('/') + 1));
}

} // namespace

std::optional<QString> packageField(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > kMaxPackageFieldLength)
        return std::nullopt;
    // Other_Control covers line breaks and tabs inside the text, Other_Format invisible characters
    // such as direction overrides, which could make a name show as another.
    const bool printable = std::none_of(trimmed.begin(), trimmed.end(), [](QChar c) {
        return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
    });
    return printable ? std::optional(trimmed) : std::nullopt;
}

std::optional<PackageIdentity> readPackageJson(const fs::FolderHandle &top, QByteArrayView file)
{
    const auto bytes = readWhole(top, file, kMaxPackageMetadataBytes);
    if (!bytes)
        return std::nullopt;
    // "name" and "version" as texts; a member of another type is none. A document that is
    // no JSON object, or not JSON at all, names nothing.
    std::optional<QString> name;
    std::optional<QString> version;
    const auto document = json::readDocument<bool>(
        *bytes, Error{}, [&](json::Reader &reader, json::Value root) -> Result<bool> {
            const json::Read members =
                reader.members(root, [&](std::string_view key, json::Value member) {
                    std::optional<QString> *field = key == "name"      ? &name
                                                    : key == "version" ? &version
                                                                       : nullptr;
                    if (!field)
                        return reader.skip(member);
                    // The field is overwritten on each call, so should a key come round twice, the
                    // later value counts, even when it is none.
                    QString text;
                    const json::Read read = reader.string(member, text);
                    *field = read == json::Read::ok ? packageField(text) : std::nullopt;
                    return read;
                });
            // Only broken JSON fails the document, and then a name read before the break is
            // dropped too. Any other result leaves it to identity() whether a name was found.
            if (members == json::Read::notJson)
                return reader.notJsonError();
            return true;
        });
    if (!document)
        return std::nullopt;
    return identity(name, version);
}

std::optional<PackageIdentity> readPythonMetadata(const fs::FolderHandle &top, QByteArrayView file)
{
    const auto bytes = readHead(top, file, kMaxPackageMetadataBytes);
    if (!bytes)
        return std::nullopt;
    // Header fields, one per line, up to the first empty line (the description follows).
    std::optional<QString> name;
    std::optional<QString> version;
    for (const QByteArray &rawLine : bytes->split('\n')) {
        // Without the carriage return removed, the blank line of a CRLF file would not be empty
        // and the description would be searched for fields.
        const QString line = QString::fromUtf8(rawLine).remove(QLatin1Char('\r'));
        if (line.isEmpty())
            break;
        const auto field = [&](QLatin1StringView header) -> std::optional<QString> {
            // The header must start the line: "Metadata-Version: 2.1" is not taken for "Version:",
            // while "Version: 1.26.0" leaves " 1.26.0", which packageField trims.
            if (!line.startsWith(header, Qt::CaseInsensitive))
                return std::nullopt;
            return packageField(line.mid(header.size()));
        };
        // The first usable value wins; one that packageField turns down leaves the field open for
        // a later line.
        if (!name)
            name = field(QLatin1StringView("Name:"));
        if (!version)
            version = field(QLatin1StringView("Version:"));
    }
    return identity(name, version);
}

std::optional<PackageIdentity> readGemspec(const fs::FolderHandle &top, QByteArrayView file)
{
    const auto bytes = readHead(top, file, kMaxPackageMetadataBytes);
    if (!bytes)
        return std::nullopt;
    const QString text = QString::fromUtf8(*bytes);
    // s.name = "nokolite"  /  spec.version = '1.15.0'  /  s.name = %q{nokolite}
    const auto assigned = [&](QLatin1StringView field) -> std::optional<QString> {
        // Only a quoted text directly after the equals sign matches, so a version assigned from a
        // constant is passed over. arg() fills %1 and leaves the %q of the pattern alone.
        const QRegularExpression pattern(
            QStringLiteral(R"re(\.%1\s*=\s*(?:"([^"\n]*)"|'([^'\n]*)'|%q\{([^}\n]*)\}))re")
                .arg(field));
        const QRegularExpressionMatch match = pattern.match(text);
        if (!match.hasMatch())
            return std::nullopt;
        // Each alternative has its own group: '1.15.0' in single quotes fills group 2 and leaves 1
        // and 3 empty. An empty quoted text fills none and gives nothing.
        for (int group = 1; group <= 3; ++group) {
            if (match.capturedLength(group) > 0)
                return packageField(match.captured(group));
        }
        return std::nullopt;
    };
    return identity(assigned(QLatin1StringView("name")), assigned(QLatin1StringView("version")));
}

std::optional<PackageIdentity> readBundleIdentity(const fs::FolderHandle &top,
                                                  QByteArrayView bundle)
{
    // The first place whose list can be read and parsed decides, even if it lacks some keys; a
    // missing or broken one only moves the search on.
    for (const char *place : {"Contents/Info.plist", "Resources/Info.plist", "Info.plist"}) {
        const auto bytes = readWhole(top, joined(bundle, place), kMaxPropertyListFileSize);
        if (!bytes)
            continue;
        const auto list = parsePropertyList(*bytes);
        if (!list)
            continue;
        const auto text = [&](const char *key) -> std::optional<QString> {
            const QVariant value = list->value(QLatin1String(key));
            // A number would convert to a string as well, so the type is checked before the value
            // is used.
            if (value.typeId() != QMetaType::QString)
                return std::nullopt;
            return packageField(value.toString());
        };
        QString name = folderName(bundle);
        // "Foo.framework" becomes "Foo"; a name without a dot stays whole, as left(-1) returns the
        // full string.
        name = text("CFBundleName").value_or(name.left(name.lastIndexOf(QLatin1Char('.'))));
        return PackageIdentity{name, text("CFBundleShortVersionString"),
                               text("CFBundleIdentifier")};
    }
    return std::nullopt;
}

size_t qHash(const RecordQuestion &question, size_t seed)
{
    // Size and time stand beside the inode so that a file changed in place becomes a new question.
    // The separator and the wanted names belong here because the answer depends on both.
    return qHashMulti(seed, question.file.device, question.file.inode, question.size,
                      question.modifiedMSecs, question.separator, question.wanted);
}

QStringList pythonTopLevelNames(const fs::FolderHandle &top, QByteArrayView record,
                                const QSet<QString> &wanted, RecordAnswers *answers)
{
    // Compared as bytes: most lines of a long RECORD name nothing wanted, and are not decoded.
    QSet<QByteArray> wantedBytes;
    for (const QString &name : wanted)
        wantedBytes.insert(name.toUtf8());
    // The wanted names the file lists, each once, in the order of its lines.
    const auto namesIn = [&](const ReadOnlyFile &file, qint64 cap, char separator) {
        QStringList found;
        QSet<QString> seen;
        forEachLine(file, cap, [&](QByteArrayView line) {
            QByteArrayView path = line.trimmed();
            // A separator of 0 means that the whole line is the path, as in top_level.txt.
            if (separator) // RECORD: path,hash,size
                path =
                    path.first(path.indexOf(separator) < 0 ? path.size() : path.indexOf(separator));
            // "numfast/core.so,sha256=ab,1024" has been cut to "numfast/core.so" and now gives
            // "numfast"; a single file such as "_cffi.so" is its own first component.
            const QByteArrayView firstBytes =
                path.first(path.indexOf('/') < 0 ? path.size() : path.indexOf('/'));
            if (firstBytes.isEmpty() || firstBytes.size() > NAME_MAX ||
                !wantedBytes.contains(
                    QByteArray::fromRawData(firstBytes.data(), firstBytes.size())))
                return; // names no entry, or none that is asked for
            const QString first = QString::fromUtf8(firstBytes);
            if (!seen.contains(first)) {
                seen.insert(first);
                found.append(first);
            }
        });
        return found;
    };
    QStringList names;
    QSet<QString> named;
    const auto addFirstComponents = [&](const char *name, qint64 cap, char separator) {
        const auto file = openLinkFree(top, joined(record, name));
        if (!file)
            return;
        // The cap is not part of the question: it goes with the separator in the two calls below.
        // A call pairing a separator with another cap would be given answers found under the old
        // one.
        const RecordQuestion question{file->identity(), file->size(), file->modifiedMSecs(),
                                      separator, wanted};
        const auto known = answers ? answers->constFind(question) : RecordAnswers::const_iterator();
        // This copies the answer, so the insert below may rearrange the hash without harm. An
        // empty answer is kept too, which spares reading a file that lists nothing wanted again.
        const QStringList found =
            answers && known != answers->cend() ? *known : namesIn(*file, cap, separator);
        if (answers)
            answers->insert(question, found);
        for (const QString &first : found) {
            if (!named.contains(first)) {
                named.insert(first);
                names.append(first);
            }
        }
    };
    // Names from top_level.txt come first and RECORD adds only new ones: numfast, then numfast and
    // numfast.libs, gives numfast, numfast.libs. Either file may be absent.
    addFirstComponents("top_level.txt", kMaxPackageMetadataBytes, 0);
    // A RECORD lists every installed file: larger than other metadata, still capped.
    addFirstComponents("RECORD", 8 * kMaxPackageMetadataBytes, ',');
    return names;
}

} // namespace archvane
