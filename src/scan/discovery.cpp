#include "scan/discovery.h"

#include "platform/file_system.h"
#include "platform/property_list.h"
#include "scan/rooted_path.h"

#include <QVariantList>

#include <initializer_list>

namespace archvane {
namespace {

// One entry of a folder list: a fixed folder of the system, or one below the user's home.
struct Folder {
    enum Base { System, Home } base;
    const char *path;
};

QString nameOf(const QString &path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

// The lower-cased text after the last dot of the entry's name ("" when there is none).
QString lowerExtension(const QString &path)
{
    const QString name = nameOf(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? QString() : name.mid(dot + 1).toLower();
}

QStringList folderList(const ScanLocations &locations, std::initializer_list<Folder> folders)
{
    const std::optional<QString> home = locations.homeFolder();
    QStringList paths;
    for (const Folder &folder : folders) {
        const QString path = QString::fromUtf8(folder.path);
        if (folder.base == Folder::Home) {
            if (home)
                paths.append(*home + QLatin1Char('/') + path);
        } else if (locations.isDefaultRoot()) {
            paths.append(path);
        } else if (const auto inVolume = resolveBelowRoot(locations.underRoot(path), locations)) {
            // The volume's own links are followed inside it; a folder missing there is left out.
            paths.append(*inVolume);
        }
    }
    return paths;
}

std::optional<QString> programOf(const QVariantMap &list)
{
    const QVariant program = list.value(QStringLiteral("Program"));
    if (program.typeId() == QMetaType::QString)
        return program.toString();
    const QVariant arguments = list.value(QStringLiteral("ProgramArguments"));
    if (arguments.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList values = arguments.toList();
    if (values.isEmpty())
        return std::nullopt;
    for (const QVariant &value : values) {
        if (value.typeId() != QMetaType::QString)
            return std::nullopt;
    }
    return values.first().toString();
}

} // namespace

QStringList applicationFolders(const ScanLocations &locations)
{
    return folderList(locations, {{Folder::System, "/Applications"},
                                  {Folder::System, "/Applications/Utilities"},
                                  {Folder::Home, "Applications"}});
}

QStringList systemApplicationFolders(const ScanLocations &locations)
{
    return folderList(locations, {{Folder::System, "/System/Applications"},
                                  {Folder::System, "/System/Applications/Utilities"}});
}

QStringList audioPluginFolders(const ScanLocations &locations)
{
    return folderList(locations,
                      {{Folder::System, "/Library/Audio/Plug-Ins/Components"},
                       {Folder::System, "/Library/Audio/Plug-Ins/VST"},
                       {Folder::System, "/Library/Audio/Plug-Ins/VST3"},
                       {Folder::System, "/Library/Application Support/Avid/Audio/Plug-Ins"},
                       {Folder::Home, "Library/Audio/Plug-Ins/Components"},
                       {Folder::Home, "Library/Audio/Plug-Ins/VST"},
                       {Folder::Home, "Library/Audio/Plug-Ins/VST3"}});
}

QStringList extensionFolders(const ScanLocations &locations)
{
    return folderList(locations, {{Folder::System, "/Library/PreferencePanes"},
                                  {Folder::Home, "Library/PreferencePanes"},
                                  {Folder::System, "/Library/QuickLook"},
                                  {Folder::Home, "Library/QuickLook"},
                                  {Folder::System, "/Library/Spotlight"},
                                  {Folder::System, "/Library/Screen Savers"},
                                  {Folder::Home, "Library/Screen Savers"},
                                  {Folder::System, "/Library/SystemExtensions"}});
}

QStringList commandLineToolFolders(const ScanLocations &locations)
{
    return folderList(locations, {{Folder::System, "/usr/local/bin"},
                                  {Folder::System, "/usr/local/sbin"},
                                  {Folder::System, "/opt/homebrew/bin"},
                                  {Folder::System, "/opt/homebrew/sbin"},
                                  {Folder::System, "/opt/local/bin"},
                                  {Folder::Home, ".local/bin"}});
}

QStringList launchFolders(const ScanLocations &locations)
{
    return folderList(locations, {{Folder::System, "/Library/LaunchAgents"},
                                  {Folder::System, "/Library/LaunchDaemons"},
                                  {Folder::Home, "Library/LaunchAgents"}});
}

const QSet<QString> &applicationExtensions()
{
    static const QSet<QString> set{QStringLiteral("app")};
    return set;
}

const QSet<QString> &audioPluginExtensions()
{
    static const QSet<QString> set{QStringLiteral("component"), QStringLiteral("vst"),
                                   QStringLiteral("vst3"), QStringLiteral("aax"),
                                   QStringLiteral("audiounit")};
    return set;
}

const QSet<QString> &extensionBundleExtensions()
{
    static const QSet<QString> set{QStringLiteral("prefpane"),       QStringLiteral("qlgenerator"),
                                   QStringLiteral("mdimporter"),     QStringLiteral("saver"),
                                   QStringLiteral("plugin"),         QStringLiteral("bundle"),
                                   QStringLiteral("systemextension")};
    return set;
}

ItemKind bundleKindOf(const QString &path)
{
    const QString extension = lowerExtension(path);
    if (applicationExtensions().contains(extension))
        return ItemKind::application;
    if (audioPluginExtensions().contains(extension))
        return ItemKind::audioPlugin;
    if (extensionBundleExtensions().contains(extension))
        return ItemKind::systemExtension;
    return ItemKind::other;
}

QStringList findBundles(const QString &folder, const QSet<QString> &extensions)
{
    QStringList bundles;
    fs::enumerate(folder, [&](const fs::WalkEntry &entry) {
        if (extensions.contains(lowerExtension(entry.path))) {
            bundles.append(entry.path);
            return fs::WalkAction::SkipDescendants; // a bundle's inside is no place for bundles
        }
        return entry.level >= kMaxBundleSearchDepth ? fs::WalkAction::SkipDescendants
                                                    : fs::WalkAction::Continue;
    });
    return bundles;
}

QStringList listCommandLineTools(const QString &folder)
{
    QStringList tools;
    for (const QString &entry : fs::listDirectory(folder).value_or(QStringList())) {
        const auto values = fs::resourceValues(entry);
        if (!values || !values->isDirectory)
            tools.append(entry); // links stay as they are; the engine resolves them
    }
    return tools;
}

std::optional<LaunchServiceProgram> readLaunchServiceProgram(const QString &propertyList,
                                                             const ScanLocations &locations)
{
    if (lowerExtension(propertyList) != QLatin1String("plist"))
        return std::nullopt;
    const auto list = readPropertyListFile(propertyList);
    if (!list)
        return std::nullopt;
    const auto program = programOf(*list);
    // Relative names are not looked up in any search path; programs inside application
    // bundles are covered by the application scan.
    if (!program || !program->startsWith(QLatin1Char('/')) ||
        program->contains(QLatin1String(".app/")))
        return std::nullopt;
    const QString path = locations.underRoot(*program);
    // Looked up without opening it: the engine opens the program right after.
    if (!resolveBelowRootLinkByLink(path, locations))
        return std::nullopt; // nothing there (on the scanned volume)
    const QVariant label = list->value(QStringLiteral("Label"));
    return LaunchServiceProgram{path, ItemKind::launchService,
                                label.typeId() == QMetaType::QString ? label.toString()
                                                                     : nameOf(*program)};
}

QList<LaunchServiceProgram> findLaunchServicePrograms(const ScanLocations &locations)
{
    QList<LaunchServiceProgram> programs;
    for (const QString &folder : launchFolders(locations)) {
        for (const QString &entry : fs::listDirectory(folder).value_or(QStringList())) {
            if (auto program = readLaunchServiceProgram(entry, locations))
                programs.append(std::move(*program));
        }
    }
    return programs;
}

} // namespace archvane
