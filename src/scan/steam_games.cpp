#include "scan/steam_games.h"

#include "platform/file_system.h"
#include "platform/folder_walk.h"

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

} // namespace

std::optional<SteamManifest> parseSteamManifest(QByteArrayView text)
{
    if (text.size() > kMaxSteamManifestSize)
        return std::nullopt;
    // One pass over the tokens with a depth count (no recursion): the pairs of the outermost
    // block ("AppState" { … }) are at depth 1.
    int depth = 0;
    std::optional<QByteArray> key; // a key at depth 1 waiting for its value
    std::optional<QString> name;
    std::optional<QString> installDir;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const char c = text[pos++];
        if (c == '{') {
            ++depth;
            key.reset();
        } else if (c == '}') {
            if (--depth < 0)
                return std::nullopt;
            key.reset();
        } else if (c == '/' && pos < text.size() && text[pos] == '/') {
            while (pos < text.size() && text[pos] != '\n')
                ++pos;
        } else if (c == '"') {
            auto token = quotedToken(text, pos);
            if (!token)
                return std::nullopt;
            if (depth != 1)
                continue;
            if (!key) {
                key = std::move(*token);
                continue;
            }
            const QString value = QString::fromUtf8(*token).simplified();
            if (key->compare("name", Qt::CaseInsensitive) == 0)
                name = value;
            else if (key->compare("installdir", Qt::CaseInsensitive) == 0)
                installDir = value;
            key.reset();
        }
        // Anything else (white space, stray bytes) separates tokens.
    }
    if (depth != 0 || !name || name->isEmpty() || !installDir || installDir->isEmpty())
        return std::nullopt;
    return SteamManifest{*name, *installDir};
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
            file ? fs::readAll(*file, displayPath(manifest->path), kMaxSteamManifestSize)
                 : std::nullopt;
        if (const auto parsed = bytes ? parseSteamManifest(*bytes) : std::nullopt)
            names.insert(parsed->installDir, parsed->name);
        return fs::WalkAction::SkipDescendants;
    });
    return names;
}

} // namespace archvane
