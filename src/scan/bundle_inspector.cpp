#include "scan/bundle_inspector.h"

#include "platform/file_system.h"
#include "platform/property_list.h"
#include "scan/code_signature.h"
#include "scan/macho_reader.h"
#include "scan/rooted_path.h"
#include "scan/word_capitalization.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace archvane {
namespace {

std::optional<QString> textValue(const QVariantMap &info, const char *key)
{
    const QVariant value = info.value(QLatin1String(key));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

QString joined(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name;
}

const QHash<QString, QString> &categoryTable()
{
    // Built once on first use (thread-safe static initialisation), then only read.
    static const QHash<QString, QString> table{
        {QStringLiteral("public.app-category.business"), QStringLiteral("Business / Büro")},
        {QStringLiteral("public.app-category.developer-tools"),
         QStringLiteral("Entwicklerwerkzeuge")},
        {QStringLiteral("public.app-category.education"), QStringLiteral("Bildung")},
        {QStringLiteral("public.app-category.entertainment"), QStringLiteral("Unterhaltung")},
        {QStringLiteral("public.app-category.finance"), QStringLiteral("Finanzen")},
        {QStringLiteral("public.app-category.games"), QStringLiteral("Spiele")},
        {QStringLiteral("public.app-category.graphics-design"), QStringLiteral("Grafik & Design")},
        {QStringLiteral("public.app-category.healthcare-fitness"),
         QStringLiteral("Gesundheit & Fitness")},
        {QStringLiteral("public.app-category.lifestyle"), QStringLiteral("Lifestyle")},
        {QStringLiteral("public.app-category.medical"), QStringLiteral("Medizin")},
        {QStringLiteral("public.app-category.music"), QStringLiteral("Musik")},
        {QStringLiteral("public.app-category.news"), QStringLiteral("Nachrichten")},
        {QStringLiteral("public.app-category.photography"), QStringLiteral("Fotografie")},
        {QStringLiteral("public.app-category.productivity"), QStringLiteral("Produktivität")},
        {QStringLiteral("public.app-category.reference"), QStringLiteral("Nachschlagewerke")},
        {QStringLiteral("public.app-category.social-networking"),
         QStringLiteral("Soziale Netzwerke")},
        {QStringLiteral("public.app-category.sports"), QStringLiteral("Sport")},
        {QStringLiteral("public.app-category.travel"), QStringLiteral("Reisen")},
        {QStringLiteral("public.app-category.utilities"), QStringLiteral("Dienstprogramme")},
        {QStringLiteral("public.app-category.video"), QStringLiteral("Video")},
        {QStringLiteral("public.app-category.weather"), QStringLiteral("Wetter")},
    };
    return table;
}

// The bundle folder as this machine sees it: links resolved below the scan root.
std::optional<QString> bundleFolder(const QString &bundle, const ScanLocations &locations)
{
    const auto folder = resolveBelowRoot(bundle, locations);
    if (!folder || !fs::isDirectory(*folder))
        return std::nullopt;
    return folder;
}

} // namespace

QVariantMap readInfoPlist(const QString &bundle)
{
    for (const char *relative : {"Contents/Info.plist", "Info.plist"}) {
        if (auto info = readPropertyListFile(joined(bundle, QLatin1String(relative))))
            return *info;
    }
    return {};
}

std::optional<QString> resolveExecutable(const QString &bundle, const QVariantMap &info,
                                         const ScanLocations &locations)
{
    const QString macos = joined(bundle, QStringLiteral("Contents/MacOS"));
    if (const auto name = textValue(info, "CFBundleExecutable"); name && !name->isEmpty()) {
        for (const QString &folder : {macos, bundle}) {
            if (auto found = resolveBelowRoot(joined(folder, *name), locations))
                return found;
        }
    }
    // Listed where it really is, so a linked Contents/MacOS stays on the scanned volume.
    if (const auto folder = resolveBelowRoot(macos, locations)) {
        if (const auto entries = fs::listDirectory(*folder); entries && !entries->isEmpty())
            return resolveBelowRoot(entries->first(), locations);
    }
    const auto entries = fs::listDirectory(bundle);
    if (!entries)
        return std::nullopt;
    for (const QString &entry : *entries) {
        const auto values = fs::resourceValues(entry);
        if (values && values->isRegularFile && !values->isDirectory && hasMachOMagic(entry))
            return entry;
    }
    return std::nullopt;
}

BundleWalk walkBundle(const QString &bundle, const std::optional<QString> &mainExecutable,
                      const ScanLocations &locations)
{
    BundleWalk walk;
    const auto folder = bundleFolder(bundle, locations);
    if (!folder)
        return walk;
    std::optional<QString> mainPath;
    if (mainExecutable)
        mainPath = resolveBelowRoot(*mainExecutable, locations);

    int examined = 0;
    // The walk starts at the resolved folder and never follows links, so every entry
    // path is already link-free and can be compared with mainPath as it is.
    fs::enumerate(*folder, [&](const fs::WalkEntry &entry) {
        if (entry.values.isSymbolicLink || !entry.values.isRegularFile)
            return fs::WalkAction::Continue;
        walk.size += entry.values.fileSize.value_or(0);
        if (examined >= kMaxAnalysedMachOFiles || !hasMachOMagic(entry.path))
            return fs::WalkAction::Continue;
        ++examined;
        if (entry.path == mainPath)
            return fs::WalkAction::Continue;
        const CompatibilityStatus status = analyzeExecutable(entry.path).status();
        if (status != CompatibilityStatus::needsRosetta &&
            status != CompatibilityStatus::incompatible)
            return fs::WalkAction::Continue;
        walk.helpers.append(relativePath(entry.path, *folder));
        const bool incompatible = walk.helperStatus == CompatibilityStatus::incompatible ||
                                  status == CompatibilityStatus::incompatible;
        walk.helperStatus =
            incompatible ? CompatibilityStatus::incompatible : CompatibilityStatus::needsRosetta;
        return fs::WalkAction::Continue;
    });
    return walk;
}

QString relativePath(const QString &file, const QString &bundle)
{
    if (!file.startsWith(bundle))
        return QFileInfo(file).fileName();
    QString rest = file.mid(bundle.size());
    qsizetype begin = 0;
    qsizetype end = rest.size();
    while (begin < end && rest.at(begin) == QLatin1Char('/'))
        ++begin;
    while (end > begin && rest.at(end - 1) == QLatin1Char('/'))
        --end;
    return rest.mid(begin, end - begin);
}

QString categoryLabel(const QString &identifier)
{
    if (const auto found = categoryTable().constFind(identifier); found != categoryTable().cend())
        return *found;
    QString words = identifier;
    words.remove(QStringLiteral("public.app-category."));
    words.replace(QLatin1Char('-'), QLatin1Char(' '));
    return capitalizeWords(words);
}

ScanItem inspectBundle(const QString &bundle, ItemKind kind, const ScanLocations &locations)
{
    // A candidate can also be a plain file (Foo.vst3): it has no contents, but its own
    // date and signature.
    const auto location = resolveBelowRoot(bundle, locations);
    const auto folder = bundleFolder(bundle, locations);
    const QVariantMap info = folder ? readInfoPlist(*folder) : QVariantMap();
    const auto executable = folder ? resolveExecutable(*folder, info, locations) : std::nullopt;
    const ArchitectureReport report =
        executable ? analyzeExecutable(*executable) : ArchitectureReport::notMachO();
    const BundleWalk walk = folder ? walkBundle(*folder, executable, locations) : BundleWalk{};
    const SigningInfo signing = location ? readSigningInfo(*location, locations) : SigningInfo{};
    const auto bundleIdentifier = textValue(info, "CFBundleIdentifier");

    ScanItem item;
    item.name = textValue(info, "CFBundleDisplayName")
                    .value_or(textValue(info, "CFBundleName")
                                  .value_or(QFileInfo(QDir::cleanPath(bundle)).completeBaseName()));
    item.path = bundle;
    item.kind = kind;
    item.architecture = report;
    item.status = report.status();
    if (item.status == CompatibilityStatus::unknown && walk.helperStatus)
        item.status = *walk.helperStatus;
    item.rosettaHelpers = walk.helpers;
    item.bundleIdentifier = bundleIdentifier;
    item.version = textValue(info, "CFBundleShortVersionString");
    item.buildNumber = textValue(info, "CFBundleVersion");
    item.vendor = signing.vendor;
    if (!item.vendor && bundleIdentifier)
        item.vendor = vendorFromBundleIdentifier(*bundleIdentifier);
    item.teamIdentifier = signing.teamIdentifier;
    if (const auto category = textValue(info, "LSApplicationCategoryType"))
        item.categoryDescription = categoryLabel(*category);
    item.sizeOnDisk = walk.size;
    if (location) {
        if (const auto values = fs::resourceValues(*location))
            item.lastModified = values->modificationDate;
    }
    // A bundle that is not there has no markers and no signature.
    item.updateSource =
        location ? determineUpdateSource(*location, info, signing.isSigned, isApple(signing))
                 : UpdateSource::unsigned_;
    item.sparkleFeedURL = textValue(info, "SUFeedURL");
    return item;
}

} // namespace archvane
