/*
 * Builds the ScanItem of one bundle from its Info.plist values, its main executable and a walk
 * through its folder. inspectBundle() first reads the architectures of the main executable, then
 * has walkBundle() add up the size and collect helpers that can't run natively, damaged files and
 * unreadable folders. The signature and the plist supply vendor, version, category and update
 * source. A problem with one part doesn't stop the rest: the item is still made from what could be
 * read.
 */
#include "scan/bundle_inspector.h"

#include "model/status_order.h"
#include "platform/file_system.h"
#include "platform/folder_walk.h"
#include "platform/strings.h"
#include "scan/code_signature.h"
#include "scan/file_inspection.h"
#include "scan/macho_reader.h"
#include "scan/word_capitalization.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace archvane {
namespace {

// Only real strings count: a version stored as a number in the plist is treated as absent, not
// converted.
std::optional<QString> textValue(const QVariantMap &info, const char *key)
{
    const QVariant value = info.value(QLatin1String(key));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

// The keys have to match exactly, including case; categoryLabel() makes up a label for anything
// not listed.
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

} // namespace

// Tests from the outside in, so the message names the first thing that is lacking. inspectBundle()
// turns an error into a report of "not Mach-O" and keeps the message only if the file has the
// Mach-O magic.
Result<ArchitectureReport> mainExecutableArchitectures(const ResolvedBundle &bundle)
{
    if (!bundle.isFolder())
        return Error{localized("kein Bundle-Ordner")};
    if (!bundle.executable)
        return Error{localized("kein Hauptprogramm gefunden")};
    if (!bundle.executable->file)
        return Error{localized("Hauptprogramm %1 ist keine lesbare Datei",
                               displayPath(bundle.executable->path))};
    return readArchitectures(*bundle.executable->file);
}

// Gives an empty result for a bundle that is no folder, and only the bundle's own location as
// unreadable when the folder couldn't be opened.
BundleWalk walkBundle(const ResolvedBundle &bundle)
{
    BundleWalk walk;
    if (!bundle.isFolder())
        return walk;
    const QByteArray &location = *bundle.location;
    if (!bundle.folder) {
        walk.unreadableFolders.append(location);
        return walk;
    }
    // The main executable, when it lies in the bundle: the walk meets it under this path
    // (it starts at the link-free location and follows no link).
    const ResolvedFile *main =
        bundle.executable && bundle.executable->file ? &*bundle.executable : nullptr;
    // Relative to the bundle, like the paths of the walk. It stays empty when the main executable
    // lies outside, and then no entry is compared with it.
    const QByteArray mainInside =
        main ? pathBelow(main->path, location).value_or(QByteArray()) : QByteArray();
    const bool mainIsMachO = main && hasMachOMagic(*main->file);
    // Three answers: true or false for a file whose magic was read while the bundle was resolved,
    // nothing for one not read yet.
    const auto readAlready = [&bundle](QByteArrayView path) -> std::optional<bool> {
        for (const auto &[read, magic] : bundle.magicOfReadFiles) {
            if (read == path)
                return magic;
        }
        return std::nullopt;
    };
    // The size from the entry's attributes, for files that aren't opened; 0 when there are none.
    const auto sizeOf = [](const fs::WalkEntry &entry) -> qint64 {
        const struct stat *info = entry.info();
        return info ? static_cast<qint64>(info->st_size) : 0;
    };

    int examined = 0;
    const auto visit = [&](const fs::WalkEntry &entry) {
        // Hidden folders below Contents hold real code (a Python wheel's PACKAGE/.dylibs);
        // hidden entries beside it (.DS_Store, a copy tool's leftovers) are none of the bundle's.
        if (entry.name().startsWith('.') && !entry.relativePath().startsWith("Contents/"))
            return entry.type() == fs::EntryType::folder ? fs::WalkAction::SkipDescendants
                                                         : fs::WalkAction::Continue;
        if (entry.type() != fs::EntryType::regularFile)
            return fs::WalkAction::Continue; // folders are entered, links never followed
        // Past the limit files are no longer opened, but their sizes still count. The limit covers
        // intact Mach-O files, the main executable among them; other files and damaged ones don't
        // use it up.
        if (examined >= kMaxAnalysedMachOFiles) {
            walk.size += sizeOf(entry);
            return fs::WalkAction::Continue;
        }
        if (!mainInside.isEmpty() && entry.relativePath() == mainInside) {
            // Counted like any Mach-O file met, but not its own helper; already open.
            walk.size += main->file->size();
            if (mainIsMachO)
                ++examined;
            return fs::WalkAction::Continue;
        }
        // The comparison with false matters: an unread file gives nothing, which isn't equal to
        // false, and so goes on to be opened. A plain "!" test on the optional would skip nearly
        // every file.
        if (readAlready(entry.relativePath()) == false) {
            walk.size += sizeOf(entry);
            return fs::WalkAction::Continue;
        }
        const auto file = entry.openFile();
        // A file that can't be opened still adds its size, but isn't reported as unreadable or
        // damaged.
        if (!file) {
            walk.size += sizeOf(entry);
            return fs::WalkAction::Continue;
        }
        walk.size += file->size();
        const auto inspection = inspectFile(*file, SigningFacts::skip);
        if (!inspection)
            return fs::WalkAction::Continue;
        if (inspection->damage) {
            // Damaged files are listed with their full path, helpers further down with the path
            // inside the bundle.
            walk.damagedFiles.append(
                {displayPath(QByteArray(location + '/' + entry.relativePath().toByteArray())),
                 *inspection->damage});
            return fs::WalkAction::Continue;
        }
        ++examined;
        // Helpers that run natively leave no trace beyond their size and their place in the limit.
        if (!cannotRunNatively(inspection->status))
            return fs::WalkAction::Continue;
        walk.helpers.append(displayPath(entry.relativePath()));
        // Folds the statuses into the worst one met so far, whatever the order of the walk.
        walk.helperStatus = worseHelperStatus(walk.helperStatus, inspection->status);
        return fs::WalkAction::Continue;
    };
    fs::walkFolder(*bundle.folder, visit, notingUnreadableBelow(location, &walk.unreadableFolders),
                   fs::HiddenEntries::visit);
    return walk;
}

QString categoryLabel(const QString &identifier)
{
    if (const auto found = categoryTable().constFind(identifier); found != categoryTable().cend())
        return *found;
    // For an unlisted category: "public.app-category.puzzle-games" loses its prefix and hyphen and
    // reaches capitalizeWords() as "puzzle games".
    QString words = identifier;
    words.remove(QStringLiteral("public.app-category."));
    words.replace(QLatin1Char('-'), QLatin1Char(' '));
    return capitalizeWords(words);
}

// For a single bundle, with a volume made just for this call. No walk result is asked for, so
// unreadable folders are dropped, and so are damaged files.
ScanItem inspectBundle(const QString &bundle, ItemKind kind, const ScanLocations &locations)
{
    const ScanVolume volume(locations);
    return inspectBundle(volume, resolveBundle(volume, nativePath(bundle)), kind);
}

ScanItem inspectBundle(const ScanVolume &volume, const ResolvedBundle &bundle, ItemKind kind,
                       BundleWalk *walkResult)
{
    const QVariantMap &info = bundle.info;
    const auto architectures = mainExecutableArchitectures(bundle);
    const ArchitectureReport report =
        architectures ? *architectures : ArchitectureReport::notMachO();
    BundleWalk walk = walkBundle(bundle);
    const ReadOnlyFile *signedCode =
        bundle.executable && bundle.executable->file ? &*bundle.executable->file : nullptr;
    // The walk passes over the main executable, so its damage is noted here, ahead of the files
    // found in the walk. The magic is required because a script as main program is no damaged
    // Mach-O file.
    if (!architectures && signedCode && hasMachOMagic(*signedCode))
        walk.damagedFiles.prepend(
            {displayPath(bundle.executable->path), architectures.error().message});
    const SigningInfo signing = signedCode ? readSigningInfo(*signedCode) : SigningInfo{};
    const auto bundleIdentifier = textValue(info, "CFBundleIdentifier");

    ScanItem item;
    // The first of display name, bundle name and file name. cleanPath() removes a trailing slash,
    // which would leave the file name empty; only the last suffix is cut, so "Foo 2.1.app" gives
    // "Foo 2.1".
    item.name =
        textValue(info, "CFBundleDisplayName")
            .value_or(
                textValue(info, "CFBundleName")
                    .value_or(
                        QFileInfo(QDir::cleanPath(displayPath(bundle.path))).completeBaseName()));
    item.path = displayPath(bundle.path);
    item.kind = kind;
    item.architecture = report;
    item.status = report.status();
    // The helpers decide only when the main executable says nothing; otherwise its own status
    // stands, and the helpers are merely listed in rosettaHelpers.
    if (item.status == CompatibilityStatus::unknown && walk.helperStatus)
        item.status = *walk.helperStatus;
    item.rosettaHelpers = walk.helpers;
    item.bundleIdentifier = bundleIdentifier;
    item.version = textValue(info, "CFBundleShortVersionString");
    item.buildNumber = textValue(info, "CFBundleVersion");
    item.vendor = signing.vendor;
    // The vendor named by the signature comes first; the bundle identifier is only the fallback.
    if (!item.vendor && bundleIdentifier)
        item.vendor = vendorFromBundleIdentifier(*bundleIdentifier);
    item.teamIdentifier = signing.teamIdentifier;
    if (const auto category = textValue(info, "LSApplicationCategoryType"))
        item.categoryDescription = categoryLabel(*category);
    item.sizeOnDisk = walk.size;
    if (bundle.attributes)
        item.lastModified =
            QDateTime::fromMSecsSinceEpoch(modificationMSecs(*bundle.attributes), Qt::UTC);
    // Markers are looked for on the volume: a link in the bundle never leads out of it.
    const auto existsInBundle = [&](const char *relative) {
        // The folder is tested first, since location is dereferenced right after it.
        return bundle.folder &&
               volume.resolve(QByteArray(*bundle.location + '/' + relative)).has_value();
    };
    item.updateSource =
        determineUpdateSource(existsInBundle, info, signing.isSigned, isApple(signing));
    item.sparkleFeedURL = textValue(info, "SUFeedURL");
    // Has to stay behind the last use of walk, which is moved from here.
    if (walkResult)
        *walkResult = std::move(walk);
    return item;
}

} // namespace archvane
