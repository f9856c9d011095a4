#include "scan/candidate_discovery.h"

#include "model/location_groups.h"
#include "scan/discovery.h"
#include "scan/homebrew.h"
#include "scan/steam_games.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace archvane {
namespace {

void addBundles(ScanCandidates &candidates, const ScanVolume &volume, const QString &folder,
                const QSet<QString> &extensions, ItemKind kind)
{
    for (QByteArray &bundle :
         findBundles(volume, folder, extensions, &candidates.unreadableFolders))
        candidates.bundles.append({std::move(bundle), kind});
}

void addTools(ScanCandidates &candidates, const ScanVolume &volume, const QString &folder,
              ItemKind kind)
{
    for (ListedTool &tool : listCommandLineTools(volume, folder, &candidates.unreadableFolders))
        candidates.components.append(
            {std::move(tool.path), kind, std::nullopt, false, std::move(tool.linkFreePath)});
}

// The bundles of one folder of the runtimes group. A game of a Steam library (a bundle in
// steamapps/common/<installdir>) takes the name of the manifest for that installdir.
void addRuntimeBundles(ScanCandidates &candidates, const ScanVolume &volume, const QString &folder,
                       const QSet<QString> &extensions, QByteArrayList *files = nullptr)
{
    const QByteArray native = nativePath(folder);
    const QByteArrayList bundles =
        findBundles(volume, folder, extensions, &candidates.unreadableFolders, files);
    constexpr QByteArrayView kLibraryGames = "/steamapps/common";
    const QHash<QString, QString> games =
        native.endsWith(kLibraryGames) && !bundles.isEmpty()
            ? steamGameNames(volume, native.chopped(QByteArrayView("/common").size()))
            : QHash<QString, QString>{};
    for (const QByteArray &bundle : bundles) {
        BundleCandidate candidate{bundle, runtimeBundleKind(bundle)};
        const QByteArrayView relative = QByteArrayView(bundle).sliced(native.size() + 1);
        const qsizetype slash = relative.indexOf('/');
        // Only the bundles right in a game's folder: a launcher or helper deeper down is not
        // the game.
        if (!games.isEmpty() && slash > 0 && relative.lastIndexOf('/') == slash) {
            const auto name = games.constFind(displayPath(relative.first(slash)));
            if (name != games.constEnd())
                candidate.name = *name;
        }
        candidates.bundles.append(std::move(candidate));
    }
}

// One piece of discovery (a folder of a group, the formulae, the runtimes), which finds its
// candidates in its own order; put together in the order of the pieces, they are what one
// thread finds going through the groups.
using DiscoveryPiece = std::function<void(ScanCandidates &found)>;

// The launch property lists of one folder, listed here, read by up to threads pieces of at
// least kListsPerPiece each: the few hundred lists of /Library/LaunchDaemons are otherwise
// the largest piece by far. The first piece names what could not be read of the folder.
void addLaunchListPieces(QList<DiscoveryPiece> &pieces, const ScanVolume &volume,
                         const QString &folder, const ScanVolume *otherHalf, int threads)
{
    constexpr qsizetype kListsPerPiece = 16;
    QByteArrayList unreadable;
    const QByteArrayList lists = listLaunchPropertyLists(volume, folder, &unreadable);
    const qsizetype count =
        std::clamp<qsizetype>(lists.size() / kListsPerPiece, 1, std::max(threads, 1));
    for (qsizetype piece = 0; piece < count; ++piece) {
        const qsizetype begin = lists.size() * piece / count;
        const qsizetype end = lists.size() * (piece + 1) / count;
        pieces.append(
            [&volume, lists, begin, end, otherHalf,
             unreadable = piece == 0 ? unreadable : QByteArrayList()](ScanCandidates &found) {
                found.unreadableFolders.append(unreadable);
                for (qsizetype i = begin; i < end; ++i) {
                    if (auto program = readLaunchServiceProgram(volume, lists[i], otherHalf))
                        found.components.append({nativePath(program->path), program->kind,
                                                 program->label, program->onOtherHalf});
                }
            });
    }
}

QList<DiscoveryPiece> discoveryPieces(const ScanOptions &options, const ScanVolume &volume,
                                      const ScanVolume *otherHalf, int threads)
{
    QList<DiscoveryPiece> pieces;
    for (const LocationGroup &group : locationGroups()) {
        if (!(options.*group.flag))
            continue;
        const QStringList folders = locationFolders(group, volume.locations());
        const QSet<QString> extensions = bundleExtensions(group);
        switch (group.discovery) {
        case LocationDiscovery::bundles:
            for (const QString &folder : folders)
                pieces.append(
                    [&volume, folder, extensions, kind = group.kind](ScanCandidates &found) {
                        addBundles(found, volume, folder, extensions, kind);
                    });
            break;
        case LocationDiscovery::tools:
            pieces.append([&volume](ScanCandidates &found) {
                found.formulae = findIntelHomebrewKegs(volume, &found.unreadableFolders);
            });
            for (const QString &folder : folders)
                pieces.append([&volume, folder, kind = group.kind](ScanCandidates &found) {
                    addTools(found, volume, folder, kind);
                });
            break;
        case LocationDiscovery::runtimes:
            for (const QString &folder : folders + furtherSteamGameFolders(volume, folders))
                pieces.append([&volume, folder, extensions](ScanCandidates &found) {
                    addRuntimeBundles(found, volume, folder, extensions);
                });
            for (const QString &folder : driverFolders(group, volume.locations()))
                pieces.append([&volume, folder, extensions](ScanCandidates &found) {
                    QByteArrayList files;
                    addRuntimeBundles(found, volume, folder, extensions, &files);
                    // Those that are not Mach-O are passed over when inspected.
                    for (QByteArray &file : files)
                        found.components.append(
                            {std::move(file), ItemKind::systemExtension, std::nullopt});
                });
            for (const QString &folder : toolFolders(group, volume.locations()))
                pieces.append([&volume, folder](ScanCandidates &found) {
                    addTools(found, volume, folder, ItemKind::commandLineTool);
                });
            pieces.append([&volume](ScanCandidates &found) {
                found.runtimes =
                    findRuntimes(volume, homeFolders(volume.locations()), &found.unreadableFolders);
            });
            break;
        case LocationDiscovery::launchPrograms:
            for (const QString &folder : folders)
                addLaunchListPieces(pieces, volume, folder, otherHalf, threads);
            break;
        }
    }
    return pieces;
}

} // namespace

ScanCandidates discoverCandidates(const ScanOptions &options, const ScanVolume &volume,
                                  const ScanVolume *otherHalf, int threads)
{
    const QList<DiscoveryPiece> pieces = discoveryPieces(options, volume, otherHalf, threads);
    std::vector<ScanCandidates> found(static_cast<std::size_t>(pieces.size()));
    // Each thread takes the next piece not taken yet.
    std::atomic<qsizetype> next{0};
    const auto takePieces = [&] {
        for (qsizetype piece; (piece = next.fetch_add(1)) < pieces.size();)
            pieces[piece](found[static_cast<std::size_t>(piece)]);
    };
    {
        std::vector<std::jthread> helpers;
        for (qsizetype i = 1; i < std::min<qsizetype>(threads, pieces.size()); ++i)
            helpers.emplace_back(takePieces);
        takePieces();
    } // joins the helpers
    ScanCandidates candidates;
    for (ScanCandidates &piece : found) {
        candidates.bundles.append(std::move(piece.bundles));
        candidates.formulae.append(std::move(piece.formulae));
        candidates.runtimes.append(std::move(piece.runtimes));
        candidates.components.append(std::move(piece.components));
        candidates.unreadableFolders.append(std::move(piece.unreadableFolders));
    }
    return candidates;
}

} // namespace archvane
