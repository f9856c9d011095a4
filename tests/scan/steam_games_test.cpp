/*
 * Checks how Steam's text files become game names and library folders, first in the two parsers
 * alone and then through a whole scan. The parser tests run tables of texts through
 * parseSteamManifest and parseSteamLibraryFolders, where damaged or oversized input must give no
 * result at all. The scan tests lay out libraries, manifests and bundles in a temporary volume,
 * then compare the items that ScanEngine::scan returns. Each test builds its own folders, so the
 * tests share no state and can run in any order.
 */
#include "scan/steam_games.h"

#include "scan/scan_engine.h"
#include "support/qt_printers.h"
#include "support/volume_builder.h"

#include <gtest/gtest.h>

namespace archvane {
namespace {

using test::TempDir;
using test::VolumeBuilder;

// Wraps the pairs in a complete AppState block, so what a case leaves out or adds is its only
// difference from a whole manifest. Texts with unbalanced braces or an open quote can't come from
// here, because the closing brace is always added; they are written out in full.
QByteArray manifest(const QByteArray &pairs)
{
    return "\"AppState\"\n{\n\t\"appid\"\t\t\"4711\"\n" + pairs + "}\n";
}

TEST(SteamGamesTest, AManifestNamesItsGameOnlyWhenItIsWhole)
{
    // Well formed and with both required keys: the padding alone is as long as the limit, so the
    // whole text exceeds it and size is the only ground for refusal.
    const QByteArray oversized =
        manifest("\t\"name\"\t\t\"Big\"\n\t\"installdir\"\t\t\"Big\"\n\t\"pad\"\t\t\"" +
                 QByteArray(kMaxSteamManifestSize, 'x') + "\"\n");
    struct Case {
        const char *what;
        QByteArray text;
        std::optional<SteamManifest> expected;
    };
    // The first case expects the two spaces in the name to become one, and the second expects the
    // name inside UserConfig to be ignored. A name of one space counts as missing. In the binary
    // case the length 7 covers six written bytes and the literal's closing NUL; without a length,
    // QByteArray would stop at the leading NUL and the text would be empty.
    const Case cases[] = {
        {"whole", manifest("\t\"name\"\t\t\"Space  Trader\"\n\t\"installdir\"\t\t\"ST\"\n"),
         SteamManifest{"Space Trader", "ST"}},
        {"escaped quote, comment, nested name",
         manifest("// written by the client\n\t\"UserConfig\" { \"name\" \"Nested\" }\n"
                  "\t\"name\" \"Say \\\"Hi\\\"\"\n\t\"installdir\" \"Hi\"\n"),
         SteamManifest{"Say \"Hi\"", "Hi"}},
        {"missing name", manifest("\t\"installdir\"\t\t\"ST\"\n"), std::nullopt},
        {"empty name", manifest("\t\"name\" \" \"\n\t\"installdir\" \"ST\"\n"), std::nullopt},
        {"missing installdir", manifest("\t\"name\" \"Space Trader\"\n"), std::nullopt},
        {"unterminated quote", "\"AppState\" { \"installdir\" \"ST\" \"name\" \"Space",
         std::nullopt},
        {"unclosed brace", "\"AppState\" { \"name\" \"A\" \"installdir\" \"ST\"", std::nullopt},
        {"extra brace", "\"AppState\" { \"name\" \"A\" \"installdir\" \"ST\" } }", std::nullopt},
        {"deep nesting", QByteArray(100000, '{'), std::nullopt},
        {"binary junk", QByteArray("\x00\xff\x7f{\"\\", 7), std::nullopt},
        {"oversized", oversized, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parseSteamManifest(c.text), c.expected);
    }
}

TEST(SteamGamesTest, AGameInALibraryTakesItsManifestsNameAndFallsBackToItsOwn)
{
    TempDir dir;
    VolumeBuilder volume(dir);
    const QString steamapps = QStringLiteral("home/Library/Application Support/Steam/steamapps/");
    // The folder name serves as game folder, bundle name and manifest suffix, so an item that
    // shows its folder's name has fallen back to the bundle's own. The installdir in the text must
    // equal the folder for the manifest to belong to the game.
    const auto game = [&](const QString &folder, const QByteArray &acf) {
        volume.application(steamapps + u"common/" + folder + u'/' + folder + u".app",
                           QStringLiteral("x86_64"));
        volume.file(steamapps + u"appmanifest_" + folder + u".acf", acf);
    };
    game(QStringLiteral("Named"),
         manifest("\"name\" \"Named Deluxe\"\n\"installdir\" \"Named\"\n"));
    game(QStringLiteral("NoName"), manifest("\"installdir\" \"NoName\"\n"));
    // Ends inside the quoted name, so an item called "Cut Del" would show that half a manifest had
    // been used.
    game(QStringLiteral("Cut"), "\"AppState\" { \"installdir\" \"Cut\" \"name\" \"Cut Del");
    game(QStringLiteral("Huge"),
         manifest("\"name\" \"Huge Deluxe\"\n\"installdir\" \"Huge\"\n\"pad\" \"" +
                  QByteArray(kMaxSteamManifestSize, ' ') + "\"\n"));
    // A helper deeper in a game's folder is not the game.
    volume.application(steamapps + u"common/Named/Tools/Helper.app", QStringLiteral("x86_64"));

    ScanOptions options;
    // The other kinds are switched off, so an item can only come from the search that keeps its
    // default setting.
    options.includeApplications = options.includeAudioPlugins = options.includeExtensions =
        options.includeLaunchServices = options.includeCommandLineTools = false;
    const ScanLocations locations{dir.path(), dir.file(QStringLiteral("home"))};
    QStringList names;
    for (const ScanItem &item : ScanEngine::scan(options, locations, {}, {}).items)
        names.append(item.name);
    names.sort();
    // Helper keeps its own name although it lies in the folder whose manifest says "Named Deluxe".
    // Comparing whole lists also catches an item reported twice.
    EXPECT_EQ(names, (QStringList{"Cut", "Helper", "Huge", "Named Deluxe", "NoName"}));
}

TEST(SteamGamesTest, TheLibraryListNamesEachFurtherLibraryOnce)
{
    // Ten more distinct libraries than the limit, in the older form where a number leads straight
    // to a path.
    QByteArray many = "\"LibraryFolders\" {\n";
    for (int i = 1; i <= kMaxSteamLibraries + 10; ++i)
        many += "\"" + QByteArray::number(i) + "\" \"/Volumes/L" + QByteArray::number(i) + "\"\n";
    many += "}\n";
    struct Case {
        const char *what;
        QByteArray text;
        QStringList expected;
    };
    // The numbers under "apps" must not be taken for libraries, and the double space in "Games  2"
    // has to survive, since a path, unlike a game's name, must match the disk exactly.
    const Case cases[] = {
        {"current form",
         "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"/Users/anna/Library/Application "
         "Support/Steam\"\n\t\t\"label\"\t\t\"\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"4711\"\t\t\"123\"\n"
         "\t\t}\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"/Volumes/Games  2/SteamLibrary\"\n\t}\n}\n",
         {"/Users/anna/Library/Application Support/Steam", "/Volumes/Games  2/SteamLibrary"}},
        {"older form",
         "\"LibraryFolders\" { \"TimeNextStatsReport\" \"1\" \"1\" \"/Volumes/G\" }",
         {"/Volumes/G"}},
        {"relative, empty and repeated paths",
         "\"libraryfolders\" { \"0\" { \"path\" \"Games\" } \"1\" { \"path\" \"\" } "
         "\"2\" { \"path\" \"/G\" } \"3\" { \"path\" \"/G\" } }",
         {"/G"}},
        {"unclosed brace", "\"libraryfolders\" { \"0\" { \"path\" \"/G\" }", {}},
        {"oversized",
         "\"libraryfolders\" { \"0\" { \"path\" \"/G\" } }" +
             QByteArray(kMaxSteamManifestSize, ' '),
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parseSteamLibraryFolders(c.text), c.expected);
    }
    // Checks only how many libraries are kept, not which ones.
    EXPECT_EQ(parseSteamLibraryFolders(many).size(), kMaxSteamLibraries);
}

// A library the home's list names is searched for games on the volume; one that points
// outside the volume is looked for below its root.
TEST(SteamGamesTest, GamesOfTheFurtherLibrariesOnTheVolumeAreFound)
{
    TempDir dir;
    VolumeBuilder volume(dir);
    TempDir outside;
    VolumeBuilder host(outside);
    const QString hostLibrary = outside.path() + u"/Library";
    // A real game at the very path that entry "2" names, so following that path outside the volume
    // would add a second item.
    host.application(u"Library/steamapps/common/Host/Host.app"_qs, QStringLiteral("x86_64"));
    const QString steamapps = QStringLiteral("home/Library/Application Support/Steam/steamapps/");
    // Paths in the list count from the volume's root: "/Games/Steam" means that folder below dir.
    // Entry "3" climbs: from Games, two steps up lead to the parent of dir, so it would end beside
    // the volume.
    volume.file(
        steamapps + u"libraryfolders.vdf",
        "\"libraryfolders\" { \"0\" { \"path\" \"/home/Library/Application Support/Steam\" }"
        " \"1\" { \"path\" \"/Games/Steam\" } \"2\" { \"path\" \"" +
            hostLibrary.toUtf8() + "\" } \"3\" { \"path\" \"/Games/../../Steam\" } }");
    volume.application(u"Games/Steam/steamapps/common/Orbit/Orbit.app"_qs,
                       QStringLiteral("x86_64"));
    volume.file(u"Games/Steam/steamapps/appmanifest_1.acf"_qs,
                manifest("\"name\" \"Orbit Racer\"\n\"installdir\" \"Orbit\"\n"));

    ScanOptions options;
    options.includeApplications = options.includeAudioPlugins = options.includeExtensions =
        options.includeLaunchServices = options.includeCommandLineTools = false;
    const ScanLocations locations{dir.path(), dir.file(QStringLiteral("home"))};
    QStringList paths;
    for (const ScanItem &item : ScanEngine::scan(options, locations, {}, {}).items) {
        paths.append(item.path);
        if (item.path.endsWith(u"Orbit.app")) {
            EXPECT_EQ(item.name, u"Orbit Racer"_qs);
        }
    }
    // The name is compared only if Orbit.app turns up, so this check is what proves that it was
    // found, and that nothing else was.
    EXPECT_EQ(paths, QStringList{dir.file(u"Games/Steam/steamapps/common/Orbit/Orbit.app"_qs)});
}

} // namespace
} // namespace archvane
