#include "scan/bundle_inspector.h"

#include "platform/file_system.h"
#include "scan/code_signature.h"
#include "scan/macho_reader.h"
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

Result<ArchitectureReport> mainExecutableArchitectures(const ResolvedBundle &bundle)
{
    if (!bundle.isFolder())
        return Error{QStringLiteral("no bundle folder")};
    if (!bundle.executable)
        return Error{QStringLiteral("no main executable found")};
    if (!bundle.executable->file)
        return Error{
            QStringLiteral("main executable %1 is no readable file").arg(bundle.executable->path)};
    return readArchitectures(*bundle.executable->file);
}

BundleWalk walkBundle(const ResolvedBundle &bundle)
{
    BundleWalk walk;
    if (!bundle.isFolder())
        return walk;
    const QString &folder = *bundle.location;
    const ResolvedFile *main = bundle.executable ? &*bundle.executable : nullptr;

    int examined = 0;
    // The walk starts at the resolved folder and never follows links, so every entry
    // path is already link-free and can be compared with the main executable's as it is.
    fs::enumerate(folder, [&](const fs::WalkEntry &entry) {
        if (entry.values.isSymbolicLink || !entry.values.isRegularFile)
            return fs::WalkAction::Continue;
        walk.size += entry.values.fileSize.value_or(0);
        if (examined >= kMaxAnalysedMachOFiles)
            return fs::WalkAction::Continue;
        if (main && entry.path == main->path) {
            // Counted like any Mach-O file met, but not its own helper; already open.
            if (main->file && hasMachOMagic(*main->file))
                ++examined;
            return fs::WalkAction::Continue;
        }
        if (const auto known = bundle.magicOfReadFiles.constFind(entry.path);
            known != bundle.magicOfReadFiles.cend() && !*known)
            return fs::WalkAction::Continue;
        const auto file = ReadOnlyFile::open(entry.path);
        if (!file || !hasMachOMagic(*file))
            return fs::WalkAction::Continue;
        ++examined;
        const CompatibilityStatus status = analyzeExecutable(*file).status();
        if (status != CompatibilityStatus::needsRosetta &&
            status != CompatibilityStatus::incompatible)
            return fs::WalkAction::Continue;
        walk.helpers.append(relativePath(entry.path, folder));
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
    return inspectBundle(resolveBundle(bundle, locations), kind);
}

ScanItem inspectBundle(const ResolvedBundle &bundle, ItemKind kind)
{
    const QVariantMap &info = bundle.info;
    const auto architectures = mainExecutableArchitectures(bundle);
    const ArchitectureReport report =
        architectures ? *architectures : ArchitectureReport::notMachO();
    const BundleWalk walk = walkBundle(bundle);
    const ReadOnlyFile *signedCode =
        bundle.executable && bundle.executable->file ? &*bundle.executable->file : nullptr;
    const SigningInfo signing = signedCode ? readSigningInfo(*signedCode) : SigningInfo{};
    const auto bundleIdentifier = textValue(info, "CFBundleIdentifier");

    ScanItem item;
    item.name =
        textValue(info, "CFBundleDisplayName")
            .value_or(textValue(info, "CFBundleName")
                          .value_or(QFileInfo(QDir::cleanPath(bundle.path)).completeBaseName()));
    item.path = bundle.path;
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
    if (bundle.values)
        item.lastModified = bundle.values->modificationDate;
    // A bundle that is not there has no markers and no signature.
    item.updateSource = bundle.location ? determineUpdateSource(*bundle.location, info,
                                                                signing.isSigned, isApple(signing))
                                        : UpdateSource::unsigned_;
    item.sparkleFeedURL = textValue(info, "SUFeedURL");
    return item;
}

} // namespace archvane
