/*
 * Checks how scan options become folders, and folders become bundles, command line tools and
 * launch programs. The folder tests pick a group by its option flag and compare locationFolders
 * with the expected paths. The bundle and tool tests search a folder through a ScanVolume, and the
 * launch tests read property lists and look for the program named there. Most tests build a small
 * volume in a temporary folder, where absolute paths and links must be resolved from that folder
 * and not from the host. Where results are compared without sorting, their order is part of the
 * contract.
 */
#include "scan/discovery.h"

#include "platform/file_system.h"
#include "support/qt_printers.h"
#include "support/volume_builder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

namespace archvane {
namespace {

using test::TempDir;
using test::VolumeBuilder;

// Finds the group of one scan option by comparing pointers to members. Some group must carry the
// flag, because the search result is dereferenced without looking at the end. The reference points
// at a row behind locationGroups, so the rows have to live on after the local variable is gone.
const LocationGroup &group(bool ScanOptions::*flag)
{
    const auto groups = locationGroups();
    return *std::find_if(groups.begin(), groups.end(),
                         [flag](const LocationGroup &row) { return row.flag == flag; });
}

// Takes a copy, so the caller's list keeps its order. Directory listings come in no guaranteed
// order, so tests that search folders sort the found paths and the expected ones alike.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Native paths as text, sorted: every name in these tests is UTF-8.
QStringList sorted(const QByteArrayList &paths)
{
    QStringList list;
    for (const QByteArray &path : paths)
        list.append(QString::fromUtf8(path));
    // Picks the overload for text lists, since list is a QStringList by now; it does not call
    // itself.
    return sorted(list);
}

// Without locations the fixed folders are the host's own and the home is the current user's. The
// lists are compared in full and in order. The test creates none of these folders, so on a machine
// that lacks some it holds only if missing folders are listed here as well.
TEST(DiscoveryFoldersTest, DefaultRootUsesSystemFoldersAndTheUsersHome)
{
    const QString home = fs::homeFolder();
    EXPECT_EQ(locationFolders(group(&ScanOptions::includeApplications)),
              (QStringList{"/Applications", "/Applications/Utilities", home + "/Applications"}));
    EXPECT_EQ(locationFolders(group(&ScanOptions::includeSystemApps)),
              (QStringList{"/System/Applications", "/System/Applications/Utilities"}));
    EXPECT_EQ(
        locationFolders(group(&ScanOptions::includeAudioPlugins)),
        (QStringList{"/Library/Audio/Plug-Ins/Components", "/Library/Audio/Plug-Ins/VST",
                     "/Library/Audio/Plug-Ins/VST3",
                     "/Library/Application Support/Avid/Audio/Plug-Ins",
                     home + "/Library/Audio/Plug-Ins/Components",
                     home + "/Library/Audio/Plug-Ins/VST", home + "/Library/Audio/Plug-Ins/VST3"}));
    EXPECT_EQ(locationFolders(group(&ScanOptions::includeExtensions)),
              (QStringList{"/Library/PreferencePanes", home + "/Library/PreferencePanes",
                           "/Library/QuickLook", home + "/Library/QuickLook", "/Library/Spotlight",
                           "/Library/Screen Savers", home + "/Library/Screen Savers",
                           "/Library/SystemExtensions"}));
    EXPECT_EQ(locationFolders(group(&ScanOptions::includeCommandLineTools)),
              (QStringList{"/usr/local/bin", "/usr/local/sbin", "/opt/homebrew/bin",
                           "/opt/homebrew/sbin", "/opt/local/bin", home + "/.local/bin"}));
    EXPECT_EQ(locationFolders(group(&ScanOptions::includeLaunchServices)),
              (QStringList{"/Library/LaunchAgents", "/Library/LaunchDaemons",
                           home + "/Library/LaunchAgents"}));
}

// Below a given root the fixed folders must exist to be listed, hence the mkdir calls. Without a
// home the entries of the user drop out: compared with the default lists above, audio plug-ins go
// from seven to four, extensions from eight to five and command line tools from six to five.
TEST(DiscoveryFoldersTest, RootMovesFixedFoldersAndHomeIsOnlyUsedWhenGiven)
{
    TempDir dir;
    const ScanLocations volume{dir.path(), std::nullopt};
    for (const char *folder :
         {"Applications/Utilities", "Library/LaunchAgents", "Library/LaunchDaemons",
          "Library/Audio/Plug-Ins/Components", "Library/Audio/Plug-Ins/VST",
          "Library/Audio/Plug-Ins/VST3", "Library/Application Support/Avid/Audio/Plug-Ins",
          "Library/PreferencePanes", "Library/QuickLook", "Library/Spotlight",
          "Library/Screen Savers", "Library/SystemExtensions", "usr/local/bin", "usr/local/sbin",
          "opt/homebrew/bin", "opt/homebrew/sbin", "opt/local/bin"})
        dir.mkdir(QLatin1String(folder));
    EXPECT_EQ(locationFolders(group(&ScanOptions::includeApplications), volume),
              (QStringList{dir.file("Applications"), dir.file("Applications/Utilities")}));
    EXPECT_EQ(locationFolders(group(&ScanOptions::includeLaunchServices), volume),
              (QStringList{dir.file("Library/LaunchAgents"), dir.file("Library/LaunchDaemons")}));
    EXPECT_EQ(locationFolders(group(&ScanOptions::includeAudioPlugins), volume).size(), 4);
    EXPECT_EQ(locationFolders(group(&ScanOptions::includeExtensions), volume).size(), 5);
    EXPECT_EQ(locationFolders(group(&ScanOptions::includeCommandLineTools), volume).size(), 5);

    // Nothing is created below this home, yet its folders are expected at the end of each list.
    // Home folders are thus listed without a check that they exist, unlike the fixed folders of a
    // volume.
    const ScanLocations withHome{dir.path(), dir.file("Users/anna")};
    EXPECT_EQ(locationFolders(group(&ScanOptions::includeApplications), withHome).last(),
              dir.file("Users/anna/Applications"));
    EXPECT_EQ(locationFolders(group(&ScanOptions::includeCommandLineTools), withHome).last(),
              dir.file("Users/anna/.local/bin"));
}

// Of the entries under Users, just the two plain folders count as homes; the hidden one, Shared,
// the text file and the link drop out. The application list names a folder in both homes although
// the second one has none, while the volume's own Applications is left out because it is missing.
TEST(DiscoveryFoldersTest, AllUsersAreTheVisibleFoldersUnderUsersButShared)
{
    TempDir dir;
    VolumeBuilder volume(dir);
    for (const char *folder :
         {"Users/anna/Applications", "Users/ben", "Users/Shared/Applications", "Users/.guest"})
        volume.folder(QLatin1String(folder));
    volume.file("Users/notes.txt");
    volume.link("Users/carl", "/Users/ben"); // a link is nobody's home
    ScanLocations locations{dir.path(), std::nullopt};
    locations.allUsers = true;
    EXPECT_EQ(sorted(homeFolders(locations)),
              (QStringList{dir.file("Users/anna"), dir.file("Users/ben")}));
    EXPECT_EQ(
        sorted(locationFolders(group(&ScanOptions::includeApplications), locations)),
        (QStringList{dir.file("Users/anna/Applications"), dir.file("Users/ben/Applications")}));
    // With the flag off and no home given there is nothing to fall back on: the homes found a
    // moment ago must not be used.
    locations.allUsers = false;
    EXPECT_TRUE(homeFolders(locations).isEmpty());
}

// Root and home are made absolute during the call: "vol" becomes the vol folder inside the
// temporary one. The result therefore stays right when the working folder changes afterwards.
TEST(DiscoveryFoldersTest, RelativeRootAndHomeAreTakenFromTheWorkingFolder)
{
    TempDir dir;
    dir.mkdir("vol/Applications");
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const ScanLocations relative{"vol", QStringLiteral("vol/Users/anna")};
    const QStringList folders = locationFolders(group(&ScanOptions::includeApplications), relative);
    // The working folder belongs to the whole process, so it is put back before the check; later
    // tests would otherwise start in a folder that is about to be removed.
    QDir::setCurrent(previous);
    EXPECT_EQ(folders,
              (QStringList{dir.file("vol/Applications"), dir.file("vol/Users/anna/Applications")}));
}

// Of the fixed tool folders one is left. opt/homebrew/bin is listed under its target, the volume's
// usr/bin. opt/homebrew/sbin leads to /sbin, which the volume lacks. usr/local leads to an equally
// missing /etc, which takes both its bin and its sbin away, and opt/local/bin was not created.
TEST(DiscoveryFoldersTest, AbsoluteLinksOfTheVolumeStayInsideIt)
{
    TempDir dir;
    VolumeBuilder volume(dir);
    volume.folder("usr/bin");
    volume.link("opt/homebrew/bin", "/usr/bin"); // the volume's own /usr/bin
    volume.link("opt/homebrew/sbin", "/sbin");   // present on this machine only
    volume.link("usr/local", "/etc");            // likewise
    // Folders whose links lead nowhere inside the volume are left out, like missing ones.
    EXPECT_EQ(locationFolders(group(&ScanOptions::includeCommandLineTools),
                              ScanLocations{dir.path(), std::nullopt}),
              (QStringList{dir.file("usr/bin")}));
}

// Depth is counted from the searched folder: Games/Strategy/Old/Really/Deep.app is the fifth level
// and is found, Deeper/TooDeep.app is the sixth and is not. A found bundle ends the descent, so
// Inner.app stays out. Kit.framework has no wanted extension and is walked like a plain folder,
// which gives Found.app at the fourth level.
TEST(FindBundlesTest, FindsBundlesDownToDepthFiveAndNeverInsideThem)
{
    TempDir dir;
    VolumeBuilder volume(dir);
    const QString apps = volume.folder("Applications");
    volume.file("Applications/Top.app/Contents/Info.plist");
    volume.file("Applications/Top.app/Contents/Helpers/Inner.app/Contents/Info.plist");
    volume.file("Applications/Games/Strategy/Old/Really/Deep.app/Contents/Info.plist");
    volume.file("Applications/Games/Strategy/Old/Really/Deeper/TooDeep.app/Contents/Info.plist");
    volume.file("Applications/Kit.framework/Versions/A/Found.app/x");
    volume.file("Applications/Plain.app"); // a file, still a candidate
    volume.folder("Applications/Upper.APP");
    // The target does not exist in the volume. The link is still a candidate by its own name, so
    // the search must not drop it for leading nowhere.
    volume.link("Applications/Link.app", "/nowhere/Else.app");
    // Hidden names are left out in two ways: this one would match by its extension, the next one
    // is a folder that must not be entered.
    volume.file("Applications/.Hidden.app/x");
    volume.file("Applications/.hidden/Inside.app/x");
    volume.file("Applications/.DS_Store");
    volume.file("Applications/Readme.txt");

    EXPECT_EQ(sorted(findBundles(ScanVolume({dir.path(), std::nullopt}), apps,
                                 bundleExtensions(group(&ScanOptions::includeApplications)))),
              sorted({apps + "/Games/Strategy/Old/Really/Deep.app",
                      apps + "/Kit.framework/Versions/A/Found.app", apps + "/Link.app",
                      apps + "/Plain.app", apps + "/Top.app", apps + "/Upper.APP"}));
}

// The search is the same for all groups and just the extension list differs. Pane.prefPane is
// passed over among the audio plug-ins because it belongs to another group. Synth.vst3 is a plain
// file and Bar.Component has a capital letter, and both must still match.
TEST(FindBundlesTest, MatchesEachGroupsExtensionsIgnoringCase)
{
    TempDir dir;
    VolumeBuilder volume(dir);
    const QString plugins = volume.folder("Plug-Ins");
    volume.folder("Plug-Ins/Bar.Component");
    volume.file("Plug-Ins/Synth.vst3");
    volume.folder("Plug-Ins/Old.vst");
    volume.folder("Plug-Ins/Pro.aax");
    volume.folder("Plug-Ins/Unit.audiounit");
    volume.folder("Plug-Ins/Pane.prefPane");
    EXPECT_EQ(sorted(findBundles(ScanVolume({dir.path(), std::nullopt}), plugins,
                                 bundleExtensions(group(&ScanOptions::includeAudioPlugins)))),
              sorted({plugins + "/Bar.Component", plugins + "/Old.vst", plugins + "/Pro.aax",
                      plugins + "/Synth.vst3", plugins + "/Unit.audiounit"}));

    for (const char *name : {"A.prefpane", "B.qlgenerator", "C.mdimporter", "D.saver", "E.plugin",
                             "F.bundle", "G.systemextension"})
        volume.folder(QStringLiteral("Extensions/") + QLatin1String(name));
    // Belongs to the applications; if it matched here, the count would be 8 instead of 7.
    volume.folder("Extensions/H.app");
    EXPECT_EQ(findBundles(ScanVolume({dir.path(), std::nullopt}), dir.file("Extensions"),
                          bundleExtensions(group(&ScanOptions::includeExtensions)))
                  .size(),
              7);
}

// What inspecting one bundle calls it: the kind of the group whose extensions match.
TEST(FindBundlesTest, TheExtensionGivesTheBundleKind)
{
    // The test creates none of these paths, so the kind has to come from the text of the path.
    // Only the last component matters: the Documents folder and the framework have no matching
    // extension and give "other".
    const struct {
        const char *path;
        ItemKind kind;
    } cases[] = {{"/Applications/Editor.app", ItemKind::application},
                 {"/Volumes/Mac/Applications/Upper.APP", ItemKind::application},
                 {"/Library/Audio/Plug-Ins/Components/Bar.Component", ItemKind::audioPlugin},
                 {"/Plug-Ins/Synth.vst3", ItemKind::audioPlugin},
                 {"/Library/PreferencePanes/Pane.prefPane", ItemKind::systemExtension},
                 {"/Library/Extensions/G.systemextension", ItemKind::systemExtension},
                 {"/Library/Frameworks/Kit.framework", ItemKind::other},
                 {"/Users/anna/Documents", ItemKind::other},
                 {"/Applications/.app", ItemKind::other}}; // a hidden name, no extension
    for (const auto &c : cases)
        EXPECT_EQ(bundleKindOf(QString::fromLatin1(c.path)), c.kind) << c.path;
}

// A missing folder is an ordinary case and gives an empty list. The list for unreadable folders is
// optional and is left out here.
TEST(FindBundlesTest, MissingFolderGivesNothing)
{
    TempDir dir;
    EXPECT_TRUE(findBundles(ScanVolume({dir.path(), std::nullopt}), dir.file("Applications"),
                            bundleExtensions(group(&ScanOptions::includeApplications)))
                    .isEmpty());
}

// One locked folder must not end the search: its neighbours are still found, and the locked folder
// is reported through the extra argument. Secret.app is missing from the result, so the caller
// needs that report to know that the list may be incomplete.
TEST(FindBundlesTest, UnreadableSubfolderIsPassedOverAndNamed)
{
    TempDir dir;
    VolumeBuilder volume(dir);
    const QString apps = volume.folder("Applications");
    volume.file("Applications/Locked/Secret.app/x");
    volume.file("Applications/Open/Visible.app/x");
    volume.file("Applications/Last.app/x");
    test::openForEveryone(apps);
    // Comes after the files are written, since with mode 0 an ordinary user could create nothing
    // in the folder any more.
    ASSERT_EQ(::chmod(QFile::encodeName(apps + "/Locked").constData(), 0), 0);
    // Permission bits do not hold back root, so the search has to run without privileges for the
    // lock to take effect. Both comparisons leave the callback as a single bool, which is checked
    // after the mode has been restored; otherwise the temporary folder could not be cleared.
    const bool passedOver = test::runUnprivileged([&] {
        QByteArrayList unreadable;
        return sorted(findBundles(ScanVolume({dir.path(), std::nullopt}), apps,
                                  bundleExtensions(group(&ScanOptions::includeApplications)),
                                  &unreadable)) ==
                   sorted({apps + "/Last.app", apps + "/Open/Visible.app"}) &&
               sorted(unreadable) == QStringList{apps + "/Locked"};
    });
    ::chmod(QFile::encodeName(apps + "/Locked").constData(), 0755);
    EXPECT_TRUE(passedOver);
}

// Entries are listed by what they are in the folder and not by whether they can run: the script,
// the dangling link and the pipe all stay. Just the real subfolder and the hidden file are left
// out.
TEST(ListCommandLineToolsTest, KeepsEveryVisibleNonFolderEntry)
{
    TempDir dir;
    VolumeBuilder volume(dir);
    const QString bin = volume.folder("usr/local/bin");
    volume.machO("usr/local/bin/tool", "arm64");
    volume.script("usr/local/bin/script.sh");
    volume.link("usr/local/bin/alias", "tool");
    volume.link("usr/local/bin/dangling", "/nowhere");
    // On the host this path is a folder, but the entry itself is a link and is therefore kept,
    // unlike the real subfolder below.
    volume.link("usr/local/bin/folder-link", "/tmp");
    volume.fifo("usr/local/bin/pipe");
    volume.folder("usr/local/bin/subfolder");
    volume.file("usr/local/bin/.secret");
    const QList<ListedTool> tools =
        listCommandLineTools(ScanVolume({dir.path(), std::nullopt}), bin);
    QByteArrayList paths;
    for (const ListedTool &tool : tools) {
        paths.append(tool.path);
        // Only a regular file is known to lead nowhere else.
        const bool regular = tool.path.endsWith("/tool") || tool.path.endsWith("/script.sh");
        // An empty linkFreePath says that the real place is not known yet. It is expected for the
        // links and also for the pipe, which is no regular file.
        EXPECT_EQ(tool.linkFreePath, regular ? tool.path : QByteArray()) << tool.path.constData();
    }
    EXPECT_EQ(sorted(paths), sorted({bin + "/alias", bin + "/dangling", bin + "/folder-link",
                                     bin + "/pipe", bin + "/script.sh", bin + "/tool"}));
    EXPECT_TRUE(
        listCommandLineTools(ScanVolume({dir.path(), std::nullopt}), dir.file("opt/homebrew/bin"))
            .isEmpty());
}

// Launch property lists of one volume; the programs named in them live inside it.
class LaunchProgramsTest : public ::testing::Test {
protected:
    // Lays out what the property lists refer to: two bare executables, one inside an application,
    // a link that stays in the volume and one that does not. The tests add their own lists to
    // this.
    LaunchProgramsTest() : volume(dir), locations{dir.path(), std::nullopt}, scanVolume(locations)
    {
        volume.machO("usr/local/bin/agent", "x86_64");
        volume.machO("usr/local/libexec/agentd", "arm64");
        volume.machO("Applications/Foo.app/Contents/MacOS/Foo", "arm64");
        volume.link("usr/local/bin/agent-link", "/usr/local/libexec/agentd");
        // The volume has no etc/hostname, while the host may well have one. A reader that followed
        // the link on the host could take that file for the program.
        volume.link("usr/local/bin/escape", "/etc/hostname");
    }

    // Writes the body as a property list of the given name and reads it back. The name is part of
    // the case, because the extension decides: UPPER.PLIST is read, while not-a-list.txt is
    // skipped in spite of a valid body.
    std::optional<LaunchServiceProgram> read(const QString &name, const QString &body)
    {
        return readLaunchServiceProgram(
            scanVolume,
            nativePath(volume.propertyList(QStringLiteral("Library/LaunchDaemons/") + name, body)));
    }
    // For paths that hold no well-formed list, such as a pipe, a folder or nothing at all, which
    // the helper above cannot produce.
    std::optional<LaunchServiceProgram> readFile(const QString &path)
    {
        return readLaunchServiceProgram(scanVolume, nativePath(path));
    }

    // Fields are constructed in this order: volume is built on dir, locations takes the path of
    // dir, and scanVolume takes locations. Moving one above what it needs would hand it an object
    // that does not exist yet.
    TempDir dir;
    VolumeBuilder volume;
    ScanLocations locations;
    ScanVolume scanVolume;
};

// The value goes into the XML unescaped, so it must not hold characters such as < or &. Passing
// both arguments in one call keeps a "%1" inside a value from being replaced.
QString keyString(const char *key, const QString &value)
{
    return QStringLiteral("<key>%1</key><string>%2</string>").arg(QLatin1String(key), value);
}

// The first value is the program and the others are its arguments. An empty list gives an empty
// array, which is a case of its own below.
QString arguments(const QStringList &values)
{
    QString body = QStringLiteral("<key>ProgramArguments</key><array>");
    for (const QString &value : values)
        body += QStringLiteral("<string>%1</string>").arg(value);
    return body + QStringLiteral("</array>");
}

// Program is taken when it is text; otherwise the first argument is, provided that all of them are
// text. That is why the integer in mixed-arguments.plist rules out the whole list, although its
// first entry is a good path. A program must be absolute and present in the volume. Without a text
// label the file name of the program takes its place.
TEST_F(LaunchProgramsTest, ReadsTheProgramOfEachCase)
{
    struct Case {
        const char *name;
        QString body;
        std::optional<QString> program; // below the volume; none: skipped
        QString label;
    };
    const QString label = keyString("Label", "com.example.agent");
    const Case cases[] = {
        {"program.plist", keyString("Program", "/usr/local/bin/agent") + label,
         "usr/local/bin/agent", "com.example.agent"},
        {"arguments.plist", arguments({"/usr/local/bin/agent", "--daemon"}) + label,
         "usr/local/bin/agent", "com.example.agent"},
        {"both.plist",
         keyString("Program", "/usr/local/libexec/agentd") + arguments({"/usr/local/bin/agent"}),
         "usr/local/libexec/agentd", "agentd"},
        {"program-not-text.plist",
         "<key>Program</key><integer>1</integer>" + arguments({"/usr/local/bin/agent"}),
         "usr/local/bin/agent", "agent"},
        {"no-label.plist", keyString("Program", "/usr/local/libexec/agentd"),
         "usr/local/libexec/agentd", "agentd"},
        {"label-not-text.plist",
         keyString("Program", "/usr/local/libexec/agentd") + "<key>Label</key><true/>",
         "usr/local/libexec/agentd", "agentd"},
        {"through-link.plist", keyString("Program", "/usr/local/bin/agent-link"),
         "usr/local/bin/agent-link", "agent-link"},
        {"UPPER.PLIST", keyString("Program", "/usr/local/bin/agent"), "usr/local/bin/agent",
         "agent"},
        {"empty-arguments.plist", arguments({}), std::nullopt, {}},
        {"mixed-arguments.plist",
         "<key>ProgramArguments</key><array><string>/usr/local/bin/agent</string>"
         "<integer>2</integer></array>",
         std::nullopt,
         {}},
        {"relative.plist", keyString("Program", "agent") + label, std::nullopt, {}},
        {"in-app.plist", keyString("Program", "/Applications/Foo.app/Contents/MacOS/Foo"),
         "Applications/Foo.app/Contents/MacOS/Foo", "Foo"},
        {"missing.plist", keyString("Program", "/usr/local/bin/gone"), std::nullopt, {}},
        {"host-only.plist", keyString("Program", "/bin/sh"), std::nullopt, {}},
        {"escaping-link.plist", keyString("Program", "/usr/local/bin/escape"), std::nullopt, {}},
        {"no-program.plist", label, std::nullopt, {}},
        {"not-a-list.txt", keyString("Program", "/usr/local/bin/agent"), std::nullopt, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto program = read(QLatin1String(c.name), c.body);
        if (!c.program) {
            EXPECT_FALSE(program.has_value());
            continue;
        }
        ASSERT_TRUE(program.has_value());
        // The list names the program from the root of the system, the result from the host:
        // "/usr/local/bin/agent" comes back as that path below the temporary folder. A link has to
        // lead to something inside the volume, but it is reported as itself, so agent-link is not
        // replaced by agentd.
        EXPECT_EQ(program->path, dir.file(*c.program));
        EXPECT_EQ(program->kind, ItemKind::launchService);
        EXPECT_EQ(program->label, c.label);
    }
}

// Each of these gives no program and must not stop the search: XML that breaks off, a valid list
// with an array at the top, a pipe, a folder with a matching name and a path with nothing there.
TEST_F(LaunchProgramsTest, SkipsFilesThatAreNoDictionaryWithoutWaiting)
{
    const QString daemons = dir.file("Library/LaunchDaemons/");
    EXPECT_FALSE(
        readFile(volume.file("Library/LaunchDaemons/broken.plist", "<plist><dict><key>Program")));
    EXPECT_FALSE(
        readFile(volume.file("Library/LaunchDaemons/array.plist",
                             "<plist version=\"1.0\"><array><string>/usr/local/bin/agent</string>"
                             "</array></plist>")));
    // Nobody writes to this FIFO: reading it must not block discovery.
    EXPECT_FALSE(readFile(volume.fifo("Library/LaunchDaemons/pipe.plist")));
    EXPECT_FALSE(readFile(volume.folder("Library/LaunchDaemons/folder.plist")));
    EXPECT_FALSE(readFile(daemons + "absent.plist"));
}

// On a split disk a list names its program as the Mac sees it: one not on the list's own half
// is looked for on the other half, from that half's root (a link there stays inside it).
TEST_F(LaunchProgramsTest, ProgramOnTheOtherHalfOfASplitDiskIsFound)
{
    // A second root for the other half. The volume of the fixture is the half that holds the
    // property list.
    TempDir systemDir;
    VolumeBuilder system(systemDir);
    system.machO("usr/libexec/mirror", "x86_64");
    // Climbs six levels from a folder two below the root, so it would leave this half if the root
    // did not stop it. Stopped there, it ends at etc/hostname, which this half lacks, and the
    // program is not found.
    system.link("usr/bin/escape", "../../../../../../etc/hostname");
    const ScanVolume systemHalf(ScanLocations{systemDir.path(), std::nullopt});
    const struct {
        const char *program;
        std::optional<QString> path; // none: no program
        // Tells under which root the path lies. Rows that set it must find nothing when the other
        // half is not passed, which the last check of the loop tests.
        bool onOtherHalf;
    } cases[] = {
        {"/usr/libexec/mirror", systemDir.file("usr/libexec/mirror"), true},
        {"/usr/local/bin/agent", dir.file("usr/local/bin/agent"), false}, // its own half first
        {"/usr/bin/escape", std::nullopt, false},
        {"/usr/libexec/absent", std::nullopt, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program);
        // Every row writes the list anew under the same name, so it has to be read before the next
        // row replaces it.
        const QString list = volume.propertyList(
            QStringLiteral("Library/LaunchDaemons/x.plist"),
            keyString("Program", QString::fromUtf8(c.program)) + keyString("Label", "x"));
        const auto found = readLaunchServiceProgram(scanVolume, nativePath(list), &systemHalf);
        ASSERT_EQ(found.has_value(), c.path.has_value());
        if (found) {
            EXPECT_EQ(found->path, *c.path);
            EXPECT_EQ(found->onOtherHalf, c.onOtherHalf);
        }
        // A volume that is no half looks on itself only.
        EXPECT_EQ(readLaunchServiceProgram(scanVolume, nativePath(list)).has_value(),
                  c.path && !c.onOtherHalf);
    }
}

// A default ScanVolume puts no folder in front of the program, so the list holds the full host
// path and the same text must come back. Read through the volume of the fixture, that path would
// be looked for below the temporary folder a second time.
TEST_F(LaunchProgramsTest, DefaultRootTakesProgramPathsAsTheyAre)
{
    const QString program = dir.file("usr/local/bin/agent");
    const auto found = readLaunchServiceProgram(
        ScanVolume(),
        nativePath(volume.propertyList("plain.plist", keyString("Program", program))));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->path, program);
    EXPECT_EQ(found->label, "agent");
}

// Gets the folders of the launch service group and then the programs named in them. Both steps
// take the same locations, as the folders must belong to the volume that reads them.
QList<LaunchServiceProgram> programsOf(const ScanLocations &locations)
{
    return findLaunchServicePrograms(
        ScanVolume(locations),
        locationFolders(group(&ScanOptions::includeLaunchServices), locations));
}

// The order comes from the folder list: agents, daemons, then the agents of the home. The files
// are written the other way round, so creation order cannot produce the expected result by chance.
// The daemon and the user agent name the same program and both stay, so a caller that wants each
// program once has to merge them itself.
TEST_F(LaunchProgramsTest, VisitsFoldersInListOrderAndKeepsRepeats)
{
    const ScanLocations withHome{dir.path(), dir.file("Users/anna")};
    volume.propertyList("Users/anna/Library/LaunchAgents/user.plist",
                        keyString("Program", "/usr/local/bin/agent") + keyString("Label", "user"));
    volume.propertyList("Library/LaunchDaemons/daemon.plist",
                        keyString("Program", "/usr/local/bin/agent") +
                            keyString("Label", "daemon"));
    volume.propertyList("Library/LaunchAgents/agent.plist",
                        keyString("Program", "/usr/local/libexec/agentd") +
                            keyString("Label", "agent"));
    // Has a valid program and no label, so if hidden names were read it would add a second "agent"
    // to the labels.
    volume.propertyList("Library/LaunchAgents/.hidden.plist",
                        keyString("Program", "/usr/local/bin/agent"));
    QStringList labels;
    for (const LaunchServiceProgram &program : programsOf(withHome))
        labels.append(program.label);
    EXPECT_EQ(labels, (QStringList{"agent", "daemon", "user"}));
    EXPECT_EQ(programsOf(scanVolume.locations()).size(), 2); // no home: no user agents
}

} // namespace
} // namespace archvane
