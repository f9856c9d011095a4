/*
 * Turns scan options into JSON and back, and translates paths between the scanned system and this
 * machine. Writer and decoder both walk the locationGroups() table, whose rows pair a key with a
 * pointer to its flag, so a row added there is stored and read without a change here. The path
 * methods rest on rootFolder(), which gives the cleaned absolute root that underRoot() prepends
 * and onSystem() strips.
 */
#include "model/scan_options.h"

#include "model/location_groups.h"
#include "platform/decoding_error.h"
#include "platform/file_system.h"
#include "platform/strings.h"

#include <QDir>

#include <optional>

namespace archvane {
namespace {

// "folders": an array of texts, or null for none; a value of another type is the fault.
json::Read readFolders(json::Reader &reader, json::Value value, QStringList &folders,
                       std::optional<Error> &fault)
{
    // Starts from an empty list, so null yields no folders and a second call replaces entries
    // instead of adding to them.
    folders.clear();
    bool null = false;
    if (const json::Read read = reader.isNull(value, null); read != json::Read::ok || null)
        return read;
    const json::Read read = reader.elements(value, [&](json::Value entry) {
        QString folder;
        const json::Read text = reader.string(entry, folder);
        if (text == json::Read::ok)
            folders.append(folder);
        else if (text == json::Read::wrongType && !fault)
            fault = decoding::typeMismatch(QStringLiteral("folders"), "String");
        return text;
    });
    if (read == json::Read::wrongType)
        fault = decoding::typeMismatch(QStringLiteral("folders"), "Array");
    return read;
}

} // namespace

void writeScanOptions(json::Writer &writer, const ScanOptions &options)
{
    writer.beginObject();
    for (const LocationGroup &group : locationGroups()) {
        writer.key(QLatin1StringView(group.key));
        writer.boolean(options.*group.flag);
    }
    // Leaving the key out loses nothing: the decoder then keeps the default, an empty list.
    if (!options.folders.isEmpty()) {
        writer.key(QLatin1StringView("folders"));
        writer.strings(options.folders);
    }
    writer.endObject();
}

Result<ScanOptions> decodeScanOptions(json::Reader &reader, json::Value value)
{
    // A key the file lacks keeps the value a new install has: a file written before an option
    // existed stays readable. A key that is there with the wrong type is a fault.
    ScanOptions options;
    std::optional<Error> fault;
    const json::Read read = reader.members(value, [&](std::string_view key, json::Value member) {
        if (key == "folders")
            return readFolders(reader, member, options.folders, fault);
        for (const LocationGroup &group : locationGroups()) {
            if (key != group.key)
                continue;
            const json::Read flagRead = reader.boolean(member, options.*group.flag);
            if (flagRead == json::Read::wrongType && !fault)
                fault = decoding::typeMismatch(QLatin1String(group.key), "Bool");
            return flagRead;
        }
        // An unknown key is no fault, but its value must still be read past to reach the next
        // member.
        return reader.skip(member);
    });
    // Tested before the recorded fault, because a type fault means nothing once the text itself is
    // broken.
    if (read == json::Read::notJson)
        return reader.notJsonError();
    if (fault)
        return *fault;
    if (read == json::Read::wrongType)
        return decoding::typeMismatch(QStringLiteral("options"), "Dictionary");
    return options;
}

QString ScanProgress::phaseText() const { return localized(phase); }

bool ScanProgress::operator==(const ScanProgress &other) const
{
    // Compares the characters of the phase keys; a defaulted operator would compare their
    // addresses.
    return qstrcmp(phase, other.phase) == 0 && completed == other.completed && total == other.total;
}

QString ScanLocations::rootFolder() const
{
    // Absolute, so items carry full paths and link resolution below the root applies.
    return root.isEmpty() ? QStringLiteral("/") : QDir::cleanPath(QDir(root).absolutePath());
}

std::optional<QString> ScanLocations::homeFolder() const
{
    if (home)
        return QDir::cleanPath(QDir(*home).absolutePath());
    // Under another root, the current user's home belongs to a different system, so none is
    // assumed.
    if (isDefaultRoot())
        return fs::homeFolder();
    return std::nullopt;
}

QString ScanLocations::underRoot(const QString &systemPath) const
{
    if (isDefaultRoot())
        return systemPath;
    return QDir::cleanPath(rootFolder() + QLatin1Char('/') + systemPath);
}

QString ScanLocations::onSystem(const QString &path) const
{
    if (isDefaultRoot())
        return path;
    // Compares plain text, so a path matches only in absolute, cleaned form.
    for (const QString &root :
         {rootFolder(), dataRoot ? QDir::cleanPath(QDir(*dataRoot).absolutePath()) : QString()}) {
        if (root.isEmpty())
            continue;
        if (path == root)
            return QStringLiteral("/");
        // The added slash keeps "/mnt/disk" from matching "/mnt/disk2/x". Cutting only the root's
        // 9 characters from "/mnt/disk/Applications" leaves the leading slash: "/Applications".
        if (path.startsWith(root + QLatin1Char('/')))
            return path.mid(root.size());
    }
    return path;
}

} // namespace archvane
