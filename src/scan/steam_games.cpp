#include "scan/steam_games.h"

#include "platform/folder_walk.h"

#include <QDir>

#include <algorithm>

namespace archvane {
namespace {

// Enough for any real library; a folder of more is not searched further.
constexpr int kMaxManifests = 4096;

// A quoted token starting after the opening quote at pos; pos ends past the closing quote.
// Backslash escapes the next character. Nothing when the closing quote is missing.
std::optional<QByteArray> quotedToken(QByteArrayView text, qsizetype &pos)
{
    QByteArray token;
    while (pos < text.size()) {
        const char c = text[pos++];
        if (c == '"')
            return token;
        if (c == '\\' && pos < text.size())
            token.append(text[pos++]);
        else
            token.append(c);
    }
    return std::nullopt;
}

// Calls pair with every "key" "value" of the text and the depth of its block (one pass with a
// depth count, no recursion; a key followed by a block is no pair). False when the text is
// larger than kMaxSteamManifestSize or broken: an unterminated string, unbalanced braces.
template <typename Pair> bool forEachSteamPair(QByteArrayView text, Pair pair)
{
    if (text.size() > kMaxSteamManifestSize)
        return false;
    int depth = 0;
    std::optional<QByteArray> key; // waiting for its value
    qsizetype pos = 0;
    while (pos < text.size()) {
        const char c = text[pos++];
        if (c == '{') {
            ++depth;
            key.reset();
        } else if (c == '}') {
            if (--depth < 0)
                return false;
            key.reset();
        } else if (c == '/' && pos < text.size() && text[pos] == '/') {
            while (pos < text.size() && text[pos] != '\n')
                ++pos;
        } else if (c == '"') {
            auto token = quotedToken(text, pos);
            if (!token)
                return false;
            if (!key) {
                key = std::move(*token);
                continue;
            }
            pair(depth, QByteArrayView(*key), QByteArrayView(*token));
            key.reset();
        }
        // Anything else (white space, stray bytes) separates tokens.
    }
    return depth == 0;
}

} // namespace

std::optional<SteamManifest> parseSteamManifest(QByteArrayView text)
{
    std::optional<QString> name;
    std::optional<QString> installDir;
    // The pairs of the outermost block ("AppState" { … }) are at depth 1.
    const bool whole =
        forEachSteamPair(text, [&](int depth, QByteArrayView key, QByteArrayView value) {
            if (depth != 1)
                return;
            if (key.compare("name", Qt::CaseInsensitive) == 0)
                name = QString::fromUtf8(value).simplified();
            else if (key.compare("installdir", Qt::CaseInsensitive) == 0)
                installDir = QString::fromUtf8(value).simplified();
        });
    if (!whole || !name || name->isEmpty() || !installDir || installDir->isEmpty())
        return std::nullopt;
    return SteamManifest{*name, *installDir};
}

QStringList parseSteamLibraryFolders(QByteArrayView text)
{
    QStringList paths;
    // "libraryfolders" { "0" { "path" "…" … } … }; the older form "LibraryFolders" { "1" "…" }
    // names each further library by a number at depth 1.
    const bool whole =
        forEachSteamPair(text, [&](int depth, QByteArrayView key, QByteArrayView bytes) {
            const QString value = QString::fromUtf8(bytes); // a folder's name as it is
            const bool numbered = !key.isEmpty() && std::all_of(key.begin(), key.end(), [](char c) {
                return c >= '0' && c <= '9';
            });
            if ((depth == 2 && key.compare("path", Qt::CaseInsensitive) == 0) ||
                (depth == 1 && numbered)) {
                if (value.startsWith(u'/') && !paths.contains(value) &&
                    paths.size() < kMaxSteamLibraries)
                    paths.append(value);
            }
        });
    return whole ? paths : QStringList{};
}

QHash<QString, QString> steamGameNames(const ScanVolume &volume, const QByteArray &steamapps)
{
    QHash<QString, QString> names;
    auto found = volume.find(steamapps);
    auto folder = found && found->isFolder() ? found->adoptFolder() : std::nullopt;
    if (!folder)
        return names;
    const QByteArray resolved = found->path;
    int manifests = 0;
    fs::walkFolder(*folder, [&](const fs::WalkEntry &entry) {
        const QByteArrayView fileName = entry.name();
        if (entry.type() != fs::EntryType::regularFile || !fileName.startsWith("appmanifest_") ||
            !fileName.endsWith(".acf"))
            return fs::WalkAction::SkipDescendants;
        if (++manifests > kMaxManifests)
            return fs::WalkAction::Stop;
        auto manifest = volume.find(QByteArray(resolved + '/' + fileName.toByteArray()));
        const auto file = manifest ? manifest->adoptFile() : std::nullopt;
        const auto bytes =
            file ? volume.readFile(*file, manifest->path, kMaxSteamManifestSize) : std::nullopt;
        if (const auto parsed = bytes ? parseSteamManifest(*bytes) : std::nullopt)
            names.insert(parsed->installDir, parsed->name);
        return fs::WalkAction::SkipDescendants;
    });
    return names;
}

QStringList furtherSteamGameFolders(const ScanVolume &volume, const QStringList &folders)
{
    static const QString kGames = QStringLiteral("/steamapps/common");
    QStringList further;
    for (const QString &games : folders) {
        if (!games.endsWith(kGames))
            continue;
        const QString list =
            games.chopped(QStringLiteral("common").size()) + QStringLiteral("libraryfolders.vdf");
        auto found = volume.find(nativePath(list));
        const auto file = found ? found->adoptFile() : std::nullopt;
        const auto bytes =
            file ? volume.readFile(*file, found->path, kMaxSteamManifestSize) : std::nullopt;
        if (!bytes)
            continue;
        for (const QString &library : parseSteamLibraryFolders(*bytes)) {
            const QString folder = QDir::cleanPath(volume.locations().underRoot(library + kGames));
            if (!folders.contains(folder) && !further.contains(folder))
                further.append(folder);
        }
    }
    return further;
}

} // namespace archvane
