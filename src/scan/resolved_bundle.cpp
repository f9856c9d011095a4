#include "scan/resolved_bundle.h"

#include "platform/property_list.h"
#include "scan/macho_reader.h"

namespace archvane {
namespace {

QString joined(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name;
}

// Contents/Info.plist, else Info.plist; notes every file read in filesRead (when given).
QVariantMap readInfoPlistNoting(const QString &bundle, QHash<QString, bool> *filesRead)
{
    for (const char *relative : {"Contents/Info.plist", "Info.plist"}) {
        const QString path = joined(bundle, QLatin1String(relative));
        const auto bytes = fs::readAll(path, kMaxPropertyListFileSize);
        if (!bytes)
            continue;
        if (filesRead)
            filesRead->insert(path, hasMachOMagic(*bytes));
        if (auto info = parsePropertyList(*bytes))
            return *info;
    }
    return {};
}

} // namespace

QVariantMap readInfoPlist(const QString &bundle) { return readInfoPlistNoting(bundle, nullptr); }

std::optional<ResolvedFile> resolveExecutable(const QString &bundle, const QVariantMap &info,
                                              const ScanLocations &locations)
{
    const QString macos = joined(bundle, QStringLiteral("Contents/MacOS"));
    if (const QVariant name = info.value(QStringLiteral("CFBundleExecutable"));
        name.typeId() == QMetaType::QString && !name.toString().isEmpty()) {
        for (const QString &folder : {macos, bundle}) {
            if (auto found = openBelowRoot(joined(folder, name.toString()), locations))
                return found;
        }
    }
    // Listed where it really is, so a linked Contents/MacOS stays on the scanned volume.
    if (const auto folder = resolveBelowRoot(macos, locations)) {
        if (const auto entries = fs::listDirectory(*folder); entries && !entries->isEmpty())
            return openBelowRoot(entries->first(), locations);
    }
    const auto entries = fs::listDirectory(bundle);
    if (!entries)
        return std::nullopt;
    for (const QString &entry : *entries) {
        const auto values = fs::resourceValues(entry);
        if (!values || !values->isRegularFile || values->isDirectory)
            continue;
        if (auto file = ReadOnlyFile::open(entry); file && hasMachOMagic(*file))
            return ResolvedFile{entry, std::move(file)};
    }
    return std::nullopt;
}

ResolvedBundle resolveBundle(const QString &path, const ScanLocations &locations)
{
    return resolveBundle(path, resolveBelowRoot(path, locations), locations);
}

ResolvedBundle resolveBundle(const QString &path, const std::optional<QString> &location,
                             const ScanLocations &locations)
{
    ResolvedBundle bundle;
    bundle.path = path;
    bundle.location = location;
    if (!location)
        return bundle;
    bundle.values = fs::resourceValues(*location);
    if (!bundle.isFolder()) {
        // A plain-file candidate: no contents, but its own signature. The location is
        // link-free below the root already.
        bundle.executable = ResolvedFile{*location, ReadOnlyFile::open(*location)};
        return bundle;
    }
    bundle.info = readInfoPlistNoting(*location, &bundle.magicOfReadFiles);
    bundle.executable = resolveExecutable(*location, bundle.info, locations);
    return bundle;
}

} // namespace archvane
