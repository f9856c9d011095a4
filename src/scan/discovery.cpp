/*
 * Turns location groups into folder paths and lists what lies in those folders: bundles,
 * command-line tools and the programs that launch property lists start. Folder paths are built as
 * display strings; the listing functions turn them into native bytes, open them on a ScanVolume
 * and walk them. A missing folder yields an empty result, while one that is there but cannot be
 * read is noted in the caller's unreadable list, if one was given. Nothing is kept between calls,
 * so results depend on the arguments and the disk alone.
 */
#include "scan/discovery.h"

#include "platform/folder_walk.h"
#include "platform/property_list.h"
#include "scan/rooted_path.h"

#include <QVariantList>

#include <span>

namespace archvane {
namespace {

// Without a slash lastIndexOf gives -1, so the text from position 0, the whole string, is the
// name.
QString nameOf(const QString &path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

// The lower-cased text after the last dot of a name ("" when there is none).
QString lowerExtension(QByteArrayView name)
{
    const qsizetype dot = name.lastIndexOf('.');
    // A dot at position 0 starts a hidden name, not an extension: ".plist" gives "", while
    // "Game.APP" gives "app".
    return dot <= 0 ? QString() : QString::fromUtf8(name.sliced(dot + 1)).toLower();
}

// The folder at path on the volume, open; nothing when it is missing, and a note in
// unreadable when it is there but cannot be read. Its path without links goes to linkFree.
std::optional<fs::FolderHandle> openFolder(const ScanVolume &volume, const QByteArray &path,
                                           QByteArrayList *unreadable,
                                           QByteArray *linkFree = nullptr)
{
    auto found = volume.find(path);
    // A path that leads to something other than a folder is treated like a missing one, without a
    // note.
    if (!found || !found->isFolder())
        return std::nullopt;
    // Set before the folder is opened, so the caller has the path even when opening fails.
    if (linkFree)
        *linkFree = found->path;
    auto folder = found->adoptFolder();
    if (!folder && unreadable)
        unreadable->append(found->path);
    return folder;
}

// Every visible direct entry of a folder of the volume, in listing order, handed to add with
// its full path and the folder's path without links.
template <typename Add>
void listFolder(const ScanVolume &volume, const QString &path, QByteArrayList *unreadable,
                Add &&add)
{
    const QByteArray native = nativePath(path);
    QByteArray linkFree;
    const auto folder = openFolder(volume, native, unreadable, &linkFree);
    if (!folder)
        return;
    fs::walkFolder(
        *folder,
        [&](const fs::WalkEntry &entry) {
            // The full path keeps the folder as the caller spelled it; the link-free folder is
            // handed over beside it, for callers that compare locations.
            add(entry, native + '/' + entry.name().toByteArray(), linkFree);
            return fs::WalkAction::SkipDescendants;
        },
        notingUnreadableBelow(native, unreadable));
}

// Expands each folder in group order: one below the home folders becomes one path per home, so two
// homes and one such entry give two neighbouring paths. These are not checked for existence here;
// openFolder passes over the missing ones when they are listed.
QStringList folderList(const ScanLocations &locations, std::span<const LocationFolder> folders)
{
    const QStringList homes = homeFolders(locations);
    const ScanVolume volume(locations);
    QStringList paths;
    for (const LocationFolder &folder : folders) {
        const QString path = QString::fromUtf8(folder.path);
        if (folder.base == LocationFolder::home) {
            for (const QString &home : homes)
                paths.append(home + QLatin1Char('/') + path);
        } else if (locations.isDefaultRoot()) {
            // On the default root the path is taken as it stands, without a lookup, so a link in
            // it is still unresolved in the result.
            paths.append(path);
        } else if (const auto inVolume = volume.resolve(nativePath(locations.underRoot(path)))) {
            // The volume's own links are followed inside it; a folder missing there is left out.
            paths.append(displayPath(*inVolume));
        }
    }
    return paths;
}

std::optional<QString> programOf(const QVariantMap &list)
{
    const QVariant program = list.value(QStringLiteral("Program"));
    // Program wins over ProgramArguments when both are strings to start from. An empty string is
    // returned as it is and falls at the leading slash test in readLaunchServiceProgram.
    if (program.typeId() == QMetaType::QString)
        return program.toString();
    const QVariant arguments = list.value(QStringLiteral("ProgramArguments"));
    if (arguments.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList values = arguments.toList();
    if (values.isEmpty())
        return std::nullopt;
    // All arguments are checked although the first alone is returned: a single one that is no
    // string makes the whole list count as naming no program.
    for (const QVariant &value : values) {
        if (value.typeId() != QMetaType::QString)
            return std::nullopt;
    }
    return values.first().toString();
}

} // namespace

QStringList homeFolders(const ScanLocations &locations)
{
    if (!locations.allUsers) {
        const std::optional<QString> home = locations.homeFolder();
        return home ? QStringList{*home} : QStringList{};
    }
    const ScanVolume volume(locations);
    QStringList homes;
    const auto users = volume.resolve(nativePath(locations.underRoot(QStringLiteral("/Users"))));
    if (!users)
        return homes;
    // No unreadable list is passed on, so a users folder that cannot be opened gives no homes and
    // leaves no note.
    listFolder(volume, displayPath(*users), nullptr,
               [&](const fs::WalkEntry &entry, const QByteArray &home, const QByteArray &) {
                   if (entry.type() == fs::EntryType::folder && entry.name() != "Shared")
                       homes.append(displayPath(home));
               });
    return homes;
}

QStringList locationFolders(const LocationGroup &group, const ScanLocations &locations)
{
    return folderList(locations, group.folders);
}

QStringList toolFolders(const LocationGroup &group, const ScanLocations &locations)
{
    return folderList(locations, group.toolFolders);
}

QStringList driverFolders(const LocationGroup &group, const ScanLocations &locations)
{
    return folderList(locations, group.driverFolders);
}

ItemKind runtimeBundleKind(const QByteArray &path)
{
    const QString extension =
        lowerExtension(QByteArrayView(path).sliced(path.lastIndexOf('/') + 1));
    if (extension == QLatin1String("jdk"))
        return ItemKind::runtime;
    if (extension == QLatin1String("app"))
        return ItemKind::application;
    // Anything that is neither jdk nor app ends here, an unknown or empty extension included, so
    // callers should pass bundles of the runtimes group.
    return ItemKind::systemExtension;
}

QSet<QString> bundleExtensions(const LocationGroup &group)
{
    QSet<QString> extensions;
    for (const char *extension : group.extensions)
        extensions.insert(QString::fromLatin1(extension));
    return extensions;
}

ItemKind bundleKindOf(const QString &path)
{
    const QString extension = lowerExtension(nativePath(nameOf(path)));
    // Group order matters: when two groups share an extension, the earlier one decides the kind.
    for (const LocationGroup &group : locationGroups()) {
        for (const char *candidate : group.extensions) {
            if (extension == QLatin1StringView(candidate))
                return group.kind;
        }
    }
    return ItemKind::other;
}

QByteArrayList findBundles(const ScanVolume &volume, const QString &folder,
                           const QSet<QString> &extensions, QByteArrayList *unreadable,
                           QByteArrayList *files)
{
    QByteArrayList bundles;
    const QByteArray native = nativePath(folder);
    const auto start = openFolder(volume, native, unreadable);
    if (!start)
        return bundles;
    const auto visit = [&](const fs::WalkEntry &entry) {
        // Tested before the entry's type and depth. A regular file with a matching extension is
        // therefore listed as a bundle and not in files, and a match at the deepest level still
        // counts.
        if (extensions.contains(lowerExtension(entry.name()))) {
            bundles.append(native + '/' + entry.relativePath().toByteArray());
            return fs::WalkAction::SkipDescendants; // a bundle's inside is no place for bundles
        }
        if (files && entry.type() == fs::EntryType::regularFile)
            files->append(native + '/' + entry.relativePath().toByteArray());
        // Entries at level 5 are still visited, but a folder there is not entered, so nothing at
        // level 6 is seen.
        return entry.level() >= kMaxBundleSearchDepth ? fs::WalkAction::SkipDescendants
                                                      : fs::WalkAction::Continue;
    };
    fs::walkFolder(*start, visit, notingUnreadableBelow(native, unreadable));
    return bundles;
}

QList<ListedTool> listCommandLineTools(const ScanVolume &volume, const QString &folder,
                                       QByteArrayList *unreadable)
{
    // Links stay as they are; the engine resolves them.
    QList<ListedTool> tools;
    listFolder(volume, folder, unreadable,
               [&](const fs::WalkEntry &entry, const QByteArray &path, const QByteArray &linkFree) {
                   // A regular file is no link itself, so the folder's link-free path plus its
                   // name is already its link-free path. Folders match neither branch and are
                   // dropped.
                   if (entry.type() == fs::EntryType::regularFile)
                       tools.append({path, linkFree + '/' + entry.name().toByteArray()});
                   else if (entry.type() != fs::EntryType::folder)
                       tools.append({path, {}});
               });
    return tools;
}

std::optional<LaunchServiceProgram> readLaunchServiceProgram(const ScanVolume &volume,
                                                             const QByteArray &propertyList,
                                                             const ScanVolume *otherHalf)
{
    // The name is tested first, so other files in the folder are passed over without being opened.
    // A file named just ".plist" has no extension here and is passed over too.
    if (lowerExtension(QByteArrayView(propertyList).sliced(propertyList.lastIndexOf('/') + 1)) !=
        QLatin1String("plist"))
        return std::nullopt;
    auto found = volume.find(propertyList);
    // Each step runs only if the one before gave a value, so a list that is missing, cannot be
    // opened or read, or does not parse ends in the one test below.
    const auto file = found ? found->adoptFile() : std::nullopt;
    const auto bytes =
        file ? volume.readFile(*file, found->path, kMaxPropertyListFileSize) : std::nullopt;
    const auto list = bytes ? parsePropertyList(*bytes) : std::nullopt;
    if (!list)
        return std::nullopt;
    const auto program = programOf(*list);
    // Relative names are not looked up in any search path. A program inside an app is kept:
    // the engine passes it over when the app is an item of the scan.
    if (!program || !program->startsWith(QLatin1Char('/')))
        return std::nullopt;
    const QVariant label = list->value(QStringLiteral("Label"));
    // The path is put below the scan root, but otherwise stays as the list names it. Without a
    // string label the program's file name stands in: "/opt/bin/helper" gives "helper".
    LaunchServiceProgram started{volume.locations().underRoot(*program), ItemKind::launchService,
                                 label.typeId() == QMetaType::QString ? label.toString()
                                                                      : nameOf(*program)};
    // Resolving serves as the existence test; its result is not kept. The scanned volume is asked
    // first, so a program present on both halves is reported from this one.
    if (volume.resolve(nativePath(started.path)))
        return started;
    if (!otherHalf)
        return std::nullopt; // nothing there (on the scanned volume)
    // The path is rebuilt from the program's name, not from the path tried above, because the
    // other half may have a different root. The label stays.
    started.path = otherHalf->locations().underRoot(*program);
    started.onOtherHalf = true;
    if (!otherHalf->resolve(nativePath(started.path)))
        return std::nullopt; // on neither half
    return started;
}

QByteArrayList listLaunchPropertyLists(const ScanVolume &volume, const QString &folder,
                                       QByteArrayList *unreadable)
{
    QByteArrayList entries;
    // Entries are not filtered by type or extension; readLaunchServiceProgram rejects what is no
    // property list.
    listFolder(volume, folder, unreadable,
               [&](const fs::WalkEntry &, const QByteArray &path, const QByteArray &) {
                   entries.append(path);
               });
    return entries;
}

QList<LaunchServiceProgram> findLaunchServicePrograms(const ScanVolume &volume,
                                                      const QStringList &folders,
                                                      QByteArrayList *unreadable,
                                                      const ScanVolume *otherHalf)
{
    QList<LaunchServiceProgram> programs;
    for (const QString &folder : folders) {
        for (const QByteArray &entry : listLaunchPropertyLists(volume, folder, unreadable)) {
            // A list that yields no program is skipped without a note: unreadable receives
            // folders, not single lists.
            if (auto program = readLaunchServiceProgram(volume, entry, otherHalf))
                programs.append(std::move(*program));
        }
    }
    return programs;
}

} // namespace archvane
