#include "scan/resolved_bundle.h"

#include "platform/folder_walk.h"
#include "platform/property_list.h"
#include "scan/macho_reader.h"

namespace archvane {
namespace {

QByteArray joined(const QByteArray &folder, QByteArrayView name)
{
    return folder + '/' + name.toByteArray();
}

// Contents/Info.plist, else Info.plist; notes every file read in filesRead (when given), by
// its path below notedBelow.
QVariantMap readInfoPlistNoting(const ScanVolume &volume, const QByteArray &bundle,
                                QList<std::pair<QByteArray, bool>> *filesRead,
                                const QByteArray &notedBelow)
{
    for (const char *relative : {"Contents/Info.plist", "Info.plist"}) {
        auto found = volume.find(joined(bundle, relative));
        const auto file = found ? found->adoptFile() : std::nullopt;
        if (!file)
            continue;
        const auto bytes = volume.readFile(*file, found->path, kMaxPropertyListFileSize);
        if (!bytes)
            continue;
        if (filesRead) {
            if (auto inside = pathBelow(found->path, notedBelow))
                filesRead->append({std::move(*inside), hasMachOMagic(*bytes)});
        }
        if (auto info = parsePropertyList(*bytes))
            return *info;
    }
    return {};
}

// The first visible entry of an open folder, in listing order, that accepts takes.
template <typename Accept>
std::optional<ResolvedFile> firstEntry(const fs::FolderHandle &folder, Accept &&accept)
{
    std::optional<ResolvedFile> first;
    fs::walkFolder(folder, [&](const fs::WalkEntry &entry) {
        first = accept(entry);
        // SkipDescendants keeps the walk to the folder's own entries when accept declines one.
        return first ? fs::WalkAction::Stop : fs::WalkAction::SkipDescendants;
    });
    return first;
}

} // namespace

QVariantMap readInfoPlist(const ScanVolume &volume, const QByteArray &bundle)
{
    return readInfoPlistNoting(volume, bundle, nullptr, bundle);
}

std::optional<ResolvedFile> resolveExecutable(const ScanVolume &volume, const QByteArray &bundle,
                                              const fs::FolderHandle &folder,
                                              const QVariantMap &info)
{
    const QByteArray macos = joined(bundle, "Contents/MacOS");
    // The type is checked because toString would also turn a number into a name.
    if (const QVariant name = info.value(QStringLiteral("CFBundleExecutable"));
        name.typeId() == QMetaType::QString && !name.toString().isEmpty()) {
        const QByteArray native = nativePath(name.toString());
        // For /Applications/Foo.app and the name Tool this tries
        // /Applications/Foo.app/Contents/MacOS/Tool, then /Applications/Foo.app/Tool. The first
        // that exists is taken, even when it cannot be opened; its file is then empty.
        for (const QByteArray &where : {macos, bundle}) {
            if (auto found = volume.find(joined(where, native)))
                return ResolvedFile{found->path, found->adoptFile()};
        }
    }
    // Listed where it really is, so a linked Contents/MacOS stays on the scanned volume.
    if (auto found = volume.find(macos)) {
        const QByteArray resolved = found->path;
        if (const auto folderOfMacOS = found->adoptFolder()) {
            if (auto first = firstEntry(*folderOfMacOS, [&](const fs::WalkEntry &entry) {
                    return std::optional(ResolvedFile{joined(resolved, entry.name()), {}});
                })) {
                // The first entry, whatever it is; a link in it is followed on the volume.
                auto file = volume.find(first->path);
                // A first entry that leads nowhere ends the search. The top of the bundle is
                // searched only when Contents/MacOS is missing, cannot be opened or yields no
                // entry.
                if (!file)
                    return std::nullopt;
                return ResolvedFile{file->path, file->adoptFile()};
            }
        }
    }
    return firstEntry(folder, [&](const fs::WalkEntry &entry) -> std::optional<ResolvedFile> {
        // The entry's own type counts, so a link at the top is passed over.
        if (entry.type() != fs::EntryType::regularFile)
            return std::nullopt;
        auto file = entry.openFile();
        if (!file || !hasMachOMagic(*file))
            return std::nullopt;
        return ResolvedFile{joined(bundle, entry.name()), std::move(file)};
    });
}

ResolvedBundle resolveBundle(const ScanVolume &volume, const QByteArray &path)
{
    return resolveBundle(volume, path, volume.find(path));
}

ResolvedBundle resolveBundle(const ScanVolume &volume, const QByteArray &path,
                             std::optional<fs::FolderHandle::Found> found)
{
    ResolvedBundle bundle;
    bundle.path = path;
    if (!found)
        return bundle;
    bundle.location = found->path;
    bundle.attributes = found->info;
    if (!found->isFolder()) {
        // A plain-file candidate: no contents, but its own signature.
        bundle.executable = ResolvedFile{found->path, found->adoptFile()};
        return bundle;
    }
    bundle.folder = found->adoptFolder();
    if (!bundle.folder)
        return bundle; // a folder that cannot be opened: nothing of it can be read
    const QByteArray &location = *bundle.location;
    bundle.info = readInfoPlistNoting(volume, location, &bundle.magicOfReadFiles, location);
    if (bundle.info.isEmpty()) {
        // An iPhone or iPad app installed on a Mac: the app's own bundle lies inside, where the
        // link WrappedBundle leads (Wrapper/NAME.app), with its property list and executable at
        // its top. Only a place inside this bundle is taken.
        if (auto wrapped = volume.find(joined(location, "WrappedBundle"));
            wrapped && wrapped->isFolder() && pathBelow(wrapped->path, location)) {
            const QByteArray inner = wrapped->path;
            if (const auto innerFolder = wrapped->adoptFolder()) {
                bundle.info =
                    readInfoPlistNoting(volume, inner, &bundle.magicOfReadFiles, location);
                bundle.executable = resolveExecutable(volume, inner, *innerFolder, bundle.info);
                return bundle;
            }
        }
    }
    bundle.executable = resolveExecutable(volume, location, *bundle.folder, bundle.info);
    return bundle;
}

} // namespace archvane
