/*
 * Converts scan options to and from JSON and maps paths between a scanned volume and the system on
 * it. Writing and decoding walk the same flag table, so their keys cannot drift apart. The path
 * methods build on rootFolder(), and underRoot() and onSystem() undo each other for clean absolute
 * paths.
 */
#include "scan/scan_options.h"

#include "platform/decoding_error.h"
#include "platform/file_system.h"

#include <QDir>

#include <array>

namespace archvane {
namespace {

struct Flag {
    const char *key;
    bool ScanOptions::*field;
};

// A new entry also becomes a required key, so JSON written without it no longer decodes. The array
// size must match the entries: a spare slot would hold null pointers.
constexpr std::array<Flag, 6> kFlags{{
    {"includeApplications", &ScanOptions::includeApplications},
    {"includeSystemApps", &ScanOptions::includeSystemApps},
    {"includeCommandLineTools", &ScanOptions::includeCommandLineTools},
    {"includeLaunchServices", &ScanOptions::includeLaunchServices},
    {"includeAudioPlugins", &ScanOptions::includeAudioPlugins},
    {"includeExtensions", &ScanOptions::includeExtensions},
}};

} // namespace

void writeScanOptions(json::Writer &writer, const ScanOptions &options)
{
    writer.beginObject();
    for (const Flag &flag : kFlags) {
        writer.key(QString::fromLatin1(flag.key));
        writer.boolean(options.*flag.field);
    }
    writer.endObject();
}

Result<ScanOptions> decodeScanOptions(const json::Value &value)
{
    if (!value.isObject())
        return decoding::typeMismatch(QStringLiteral("options"), "Dictionary");
    const json::Object &object = value.toObject();
    ScanOptions options;
    // The first missing or non-boolean flag, in table order, fails the whole decode; other keys
    // are ignored.
    for (const Flag &flag : kFlags) {
        const QString key = QLatin1String(flag.key);
        const json::Value *entry = object.find(key);
        if (!entry)
            return decoding::keyNotFound(key);
        if (!entry->isBool())
            return decoding::typeMismatch(key, "Bool");
        options.*flag.field = entry->toBool();
    }
    return options;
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
    // Another root without an explicit home gets none, rather than the running system's.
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
    const QString root = rootFolder();
    if (path == root)
        return QStringLiteral("/");
    // The added slash keeps "/Volumes/Mac2/x" from matching root "/Volumes/Mac";
    // "/Volumes/Mac/Library" becomes "/Library".
    if (path.startsWith(root + QLatin1Char('/')))
        return path.mid(root.size());
    return path;
}

} // namespace archvane
