/*
 * Builds small bundles in temporary folders and checks what is read back from them: status, Intel
 * helpers, size, names, vendor and update source. Many tests hand a path to inspectBundle and look
 * at the finished ScanItem. Others enter lower down: resolveExecutable picks the main program,
 * resolveBundle returns the property list together with the opened executable, and walkBundle
 * takes such a resolved bundle and gives its size and helpers. The Mach-O files are fixtures named
 * after their architecture, so the expected status follows from which fixture is copied where.
 * Passing ScanLocations turns a temporary folder into the scanned volume; without them, links
 * resolve on this machine's own root.
 */
#include "scan/bundle_inspector.h"

#include "platform/file_system.h"
#include "platform/folder_walk.h"
#include "scan/code_signature.h"
#include "support/bundle_builder.h"
#include "support/startup_language.h"
#include "support/temp_dir.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace archvane {
namespace {

using test::BundleBuilder;
using test::PlistFormat;
using test::TempDir;

// Sizes come from the fixture at run time, so the expected totals follow when a fixture is
// rebuilt.
qint64 fixtureSize(const QString &name) { return QFileInfo(test::fixturePath(name)).size(); }

// A property list with nothing but the executable's name, so that every other field of the item
// has to come from its fallback.
QVariantMap executableNamed(const QString &name) { return {{u"CFBundleExecutable"_qs, name}}; }

// Runs the search for the main executable on its own, without inspecting the bundle. An empty
// result has two causes, a folder that cannot be opened and a search that found nothing, and
// callers cannot tell them apart.
std::optional<QString> executablePath(const QString &bundle, const QVariantMap &info,
                                      const ScanLocations &locations = {})
{
    const auto folder = fs::FolderHandle::open(nativePath(bundle));
    if (!folder)
        return std::nullopt;
    const auto executable =
        resolveExecutable(ScanVolume(locations), nativePath(bundle), *folder, info);
    // Converted back from the native form, so that tests can compare it with the QString paths
    // BundleBuilder and TempDir give.
    return executable ? std::optional(displayPath(executable->path)) : std::nullopt;
}

// The bundle looked up on this machine's own root.
ResolvedBundle resolved(const QString &bundle)
{
    return resolveBundle(ScanVolume(), nativePath(bundle));
}

// An i386 helper cannot run even with Rosetta and would make a bundle without a main executable
// incompatible. Here the x86_64 main executable settles the status as needsRosetta, and the helper
// is merely listed.
TEST(BundleInspectorTest, IntelMainExecutableDecidesWhateverTheHelpers)
{
    TempDir dir;
    const BundleBuilder app = BundleBuilder(dir, u"Legacy.app"_qs)
                                  .infoPlist(executableNamed(u"Legacy"_qs))
                                  .copyFixture(u"Contents/MacOS/Legacy"_qs, u"x86_64"_qs)
                                  .copyFixture(u"Contents/Helpers/old"_qs, u"i386"_qs);
    const ScanItem item = inspectBundle(app.path(), ItemKind::application);
    EXPECT_EQ(item.status, CompatibilityStatus::needsRosetta);
    EXPECT_EQ(item.architecture.architectures, QList<CPUArch>{CPUArch::x86_64});
    EXPECT_EQ(item.rosettaHelpers, QStringList{u"Contents/Helpers/old"_qs});
}

// The login item is a bundle of its own inside the app. The walk goes down into it and reports its
// executable by the path relative to the outer bundle, which is why the same string serves for
// building and for checking.
TEST(BundleInspectorTest, UniversalAppListsItsIntelLoginItem)
{
    TempDir dir;
    const QString agent = u"Contents/Library/LoginItems/Agent.app/Contents/MacOS/Agent"_qs;
    const BundleBuilder app =
        BundleBuilder(dir, u"Modern.app"_qs)
            .infoPlist(executableNamed(u"Modern"_qs))
            .copyFixture(u"Contents/MacOS/Modern"_qs, u"universal-x86_64-arm64"_qs)
            .copyFixture(u"Contents/Frameworks/Native.dylib"_qs, u"arm64"_qs)
            .copyFixture(agent, u"x86_64"_qs);
    const ScanItem item = inspectBundle(app.path(), ItemKind::application);
    EXPECT_EQ(item.status, CompatibilityStatus::native);
    EXPECT_EQ(item.rosettaHelpers, QStringList{agent});
    // A native status beside a list that is not empty is the hidden case: the app itself starts
    // without Rosetta, but its login item needs it. OnlyNativeHelpersGiveNoList checks the
    // opposite.
    EXPECT_TRUE(item.hasHiddenRosettaDependency());
}

// Contents/MacOS exists but is empty and the property list names no executable, so the status has
// to come from the helpers. The x86_64 one alone would give needsRosetta and the i386 one gives
// incompatible; the worse of the two wins.
TEST(BundleInspectorTest, BundleWithoutExecutableTakesItsWorstHelper)
{
    TempDir dir;
    const BundleBuilder plugin = BundleBuilder(dir, u"Effect.component"_qs)
                                     .infoPlist({{u"CFBundleName"_qs, u"Effect"_qs}})
                                     .mkdir(u"Contents/MacOS"_qs)
                                     .copyFixture(u"Contents/Resources/intel"_qs, u"x86_64"_qs)
                                     .copyFixture(u"Contents/Resources/old"_qs, u"i386"_qs);
    const ScanItem item = inspectBundle(plugin.path(), ItemKind::audioPlugin);
    EXPECT_EQ(item.kind, ItemKind::audioPlugin);
    EXPECT_EQ(item.status, CompatibilityStatus::incompatible);
    // The helpers decide the status but do not stand in for the main executable: the architecture
    // report stays that of a bundle without one.
    EXPECT_FALSE(item.architecture.isMachO);
    QStringList helpers = item.rosettaHelpers;
    // Both helpers lie in one folder, and the order in which a file system lists its entries is
    // not fixed, so the list is sorted before it is compared.
    helpers.sort();
    EXPECT_EQ(helpers, (QStringList{u"Contents/Resources/intel"_qs, u"Contents/Resources/old"_qs}));

    // Intel-only helpers alone give needsRosetta; native ones are never listed.
    const BundleBuilder intel = BundleBuilder(dir, u"Intel.bundle"_qs)
                                    .copyFixture(u"Contents/Resources/native"_qs, u"arm64"_qs)
                                    .copyFixture(u"Contents/Resources/intel"_qs, u"x86_64"_qs);
    const ScanItem intelItem = inspectBundle(intel.path(), ItemKind::systemExtension);
    EXPECT_EQ(intelItem.status, CompatibilityStatus::needsRosetta);
    EXPECT_EQ(intelItem.rosettaHelpers, QStringList{u"Contents/Resources/intel"_qs});
}

TEST(BundleInspectorTest, MainExecutableIsNeverItsOwnHelper)
{
    TempDir dir;
    const BundleBuilder direct = BundleBuilder(dir, u"Direct.app"_qs)
                                     .infoPlist(executableNamed(u"Direct"_qs))
                                     .copyFixture(u"Contents/MacOS/Direct"_qs, u"x86_64"_qs);
    EXPECT_TRUE(inspectBundle(direct.path(), ItemKind::application).rosettaHelpers.isEmpty());

    // CFBundleExecutable names a link; the walk meets the real file under another name.
    const BundleBuilder linked = BundleBuilder(dir, u"Linked.app"_qs)
                                     .infoPlist(executableNamed(u"Linked"_qs))
                                     .copyFixture(u"Contents/Resources/real"_qs, u"x86_64"_qs)
                                     .symlink(u"Contents/MacOS/Linked"_qs, u"../Resources/real"_qs);
    const ScanItem item = inspectBundle(linked.path(), ItemKind::application);
    EXPECT_EQ(item.status, CompatibilityStatus::needsRosetta);
    EXPECT_TRUE(item.rosettaHelpers.isEmpty());
    // The link adds nothing to the size and its target counts once: the x86_64 fixture plus the
    // property list make up the whole total.
    EXPECT_EQ(item.sizeOnDisk,
              fixtureSize(u"x86_64"_qs) + QFileInfo(linked.file(u"Contents/Info.plist"_qs)).size());
}

// A universal helper has an arm64 slice and therefore counts as native, unlike a helper that is
// x86_64 alone.
TEST(BundleInspectorTest, OnlyNativeHelpersGiveNoList)
{
    TempDir dir;
    const BundleBuilder app =
        BundleBuilder(dir, u"Clean.app"_qs)
            .infoPlist(executableNamed(u"Clean"_qs))
            .copyFixture(u"Contents/MacOS/Clean"_qs, u"arm64"_qs)
            .copyFixture(u"Contents/Helpers/a"_qs, u"arm64"_qs)
            .copyFixture(u"Contents/Helpers/b"_qs, u"universal-x86_64-arm64"_qs)
            // A Java class file (CA FE BA BE, then version 52) is no universal file.
            .write(u"Contents/Resources/Main.class"_qs,
                   QByteArray::fromHex("cafebabe00000034000f0a000200030700040c0005000601"));
    // The class file starts with the same four bytes as a universal file. Read as one, its next
    // four bytes, 00000034, would announce 52 architectures, which lies within the limit of 63
    // that WhyTheMainExecutableGaveNoArchitectures shows. The count alone therefore cannot tell
    // the two apart.
    const ScanItem item = inspectBundle(app.path(), ItemKind::application);
    EXPECT_EQ(item.status, CompatibilityStatus::native);
    EXPECT_TRUE(item.rosettaHelpers.isEmpty()) << item.rosettaHelpers.join(u", ").toStdString();
    EXPECT_FALSE(item.hasHiddenRosettaDependency());
}

// Debug symbols and object files are read by debuggers and linkers, never loaded: an Intel
// dSYM beside a native app changes nothing.
TEST(BundleInspectorTest, CodeThatNeverRunsIsNoHelper)
{
    TempDir dir;
    const BundleBuilder app =
        BundleBuilder(dir, u"Native.app"_qs)
            .infoPlist(executableNamed(u"Native"_qs))
            .copyFixture(u"Contents/MacOS/Native"_qs, u"arm64"_qs)
            .copyFixture(u"Contents/Resources/Native.dSYM/Contents/Resources/DWARF/Native"_qs,
                         u"x86_64.dsym"_qs)
            .copyFixture(u"Contents/Resources/sdk/lib/part.o"_qs, u"x86_64.o"_qs);
    // Both extra files are x86_64 Mach-O files, so judging by architecture alone would put them on
    // the list.
    const ScanItem item = inspectBundle(app.path(), ItemKind::application);
    EXPECT_EQ(item.status, CompatibilityStatus::native);
    EXPECT_TRUE(item.rosettaHelpers.isEmpty()) << item.rosettaHelpers.join(u", ").toStdString();
}

// Rosetta translates no kernel code: an Intel-only kernel extension cannot load at all.
TEST(BundleInspectorTest, IntelKernelExtensionCannotRun)
{
    TempDir dir;
    const BundleBuilder kext = BundleBuilder(dir, u"Driver.kext"_qs)
                                   .infoPlist(executableNamed(u"Driver"_qs))
                                   .copyFixture(u"Contents/MacOS/Driver"_qs, u"x86_64.kext"_qs);
    // The kind passed is only "other", so it does not announce a kernel extension. For an
    // application, an x86_64 main executable gives needsRosetta; here the report's kernelCode goes
    // with incompatible instead.
    const ScanItem item = inspectBundle(kext.path(), ItemKind::other);
    EXPECT_EQ(item.status, CompatibilityStatus::incompatible);
    EXPECT_TRUE(item.architecture.kernelCode);
    EXPECT_EQ(item.architecture.architectures, QList<CPUArch>{CPUArch::x86_64});
}

// A Python wheel keeps its libraries in a hidden folder beside the package: code that runs.
// Hidden entries beside Contents are none of the bundle's.
TEST(BundleInspectorTest, HiddenFoldersBelowContentsAreSearched)
{
    TempDir dir;
    const QString wheelLibrary =
        u"Contents/Resources/lib/python3.9/site-packages/PIL/.dylibs/libjpeg.dylib"_qs;
    const BundleBuilder app = BundleBuilder(dir, u"Viewer.app"_qs)
                                  .infoPlist(executableNamed(u"Viewer"_qs))
                                  .copyFixture(u"Contents/MacOS/Viewer"_qs, u"arm64"_qs)
                                  .copyFixture(wheelLibrary, u"x86_64.dylib"_qs)
                                  .copyFixture(u"Contents/.hidden-tool"_qs, u"x86_64"_qs)
                                  .copyFixture(u".backup/old-tool"_qs, u"x86_64"_qs);
    const ScanItem item = inspectBundle(app.path(), ItemKind::application);
    EXPECT_EQ(item.status, CompatibilityStatus::native);
    QStringList helpers = item.rosettaHelpers;
    helpers.sort();
    // In sorted order the dot of .hidden-tool comes before the R of Resources.
    EXPECT_EQ(helpers, (QStringList{u"Contents/.hidden-tool"_qs, wheelLibrary}));
    // Four files count: the property list, the main executable, the wheel's library and
    // .hidden-tool. If the copy in .backup counted too, the x86_64 fixture's size would appear
    // twice.
    EXPECT_EQ(item.sizeOnDisk, QFileInfo(app.path() + u"/Contents/Info.plist"_qs).size() +
                                   fixtureSize(u"arm64"_qs) + fixtureSize(u"x86_64.dylib"_qs) +
                                   fixtureSize(u"x86_64"_qs));
}

TEST(BundleInspectorTest, BundleWithoutPropertyList)
{
    TempDir dir;
    const BundleBuilder bare = BundleBuilder(dir, u"Bare Tool.plugin"_qs)
                                   .write(u"Contents/Resources/readme.txt"_qs, "hello")
                                   .write(u"Contents/Resources/.hidden"_qs, "counted")
                                   .write(u".DS_Store"_qs, "not counted");
    const ScanItem item = inspectBundle(bare.path(), ItemKind::systemExtension);
    // With no property list the name comes from the folder, without its extension.
    EXPECT_EQ(item.name, u"Bare Tool"_qs);
    EXPECT_EQ(item.path, bare.path());
    // One check for seven optionals: the expression is false only when none of them holds a value.
    // A failure therefore does not say which field was set.
    EXPECT_FALSE(item.bundleIdentifier || item.version || item.buildNumber ||
                 item.categoryDescription || item.vendor || item.teamIdentifier ||
                 item.sparkleFeedURL);
    EXPECT_EQ(item.status, CompatibilityStatus::unknown);
    // "hello" has 5 bytes and "counted" has 7. The 11 bytes of .DS_Store lie beside Contents and
    // are left out, while the hidden file below Contents is included.
    EXPECT_EQ(item.sizeOnDisk, 5 + 7);
    EXPECT_EQ(item.updateSource, UpdateSource::unsigned_);
    EXPECT_TRUE(item.lastModified.has_value());
    // Inspecting a bundle does not look for updates, so the result keeps its starting value.
    EXPECT_EQ(item.updateResult, UpdateCheckResult::notChecked());
}

// An iPhone or iPad app on a Mac is a folder around the app's own bundle, which the link
// WrappedBundle names: its property list and arm64 executable decide, and the app is native.
// A WrappedBundle that leads out of the bundle is not followed.
TEST(BundleInspectorTest, AnIPhoneAppIsReadFromTheBundleItWraps)
{
    TempDir dir;
    const QVariantMap info{{u"CFBundleExecutable"_qs, u"PocketGame"_qs},
                           {u"CFBundleDisplayName"_qs, u"Pocket Game"_qs},
                           {u"CFBundleShortVersionString"_qs, u"1.2"_qs}};
    // There is no Contents folder here. The property list and executable lie at the top of the
    // inner bundle, where they are found only by way of the WrappedBundle link.
    const BundleBuilder app =
        BundleBuilder(dir, u"Applications/Pocket Game.app"_qs)
            .infoPlist(info, PlistFormat::binary, u"Wrapper/PocketGame.app/Info.plist"_qs)
            .copyFixture(u"Wrapper/PocketGame.app/PocketGame"_qs, u"arm64"_qs)
            .symlink(u"WrappedBundle"_qs, u"Wrapper/PocketGame.app"_qs);
    // The temporary folder becomes the root of the scanned volume, so the absolute link target
    // further down, /Applications/Pocket Game.app/..., names a place below it.
    const ScanLocations locations{dir.path(), std::nullopt};
    const ScanItem item = inspectBundle(app.path(), ItemKind::application, locations);
    EXPECT_EQ(item.status, CompatibilityStatus::native);
    EXPECT_EQ(item.architecture.architectures, QList<CPUArch>{CPUArch::arm64});
    EXPECT_EQ(item.name, u"Pocket Game"_qs);
    EXPECT_EQ(item.version, u"1.2"_qs);
    // The name, version and architecture come from the inner bundle, but the item keeps the path
    // of the outer one, which is what was passed in.
    EXPECT_EQ(item.path, app.path());
    EXPECT_TRUE(item.rosettaHelpers.isEmpty());

    // The target exists on the scanned volume and is the very bundle that was just read as native.
    // An unknown status can therefore only mean that the link was not followed, not that it was
    // broken.
    const BundleBuilder astray =
        BundleBuilder(dir, u"Applications/Astray.app"_qs)
            .symlink(u"WrappedBundle"_qs,
                     u"/Applications/Pocket Game.app/Wrapper/PocketGame.app"_qs);
    EXPECT_EQ(inspectBundle(astray.path(), ItemKind::application, locations).status,
              CompatibilityStatus::unknown);
}

TEST(BundleInspectorTest, PlainFileCandidateHasOnlyItsOwnDateAndSignature)
{
    TempDir dir;
    const QString file =
        dir.write(u"Synth.vst3"_qs, *test::readFile(test::fixturePath(u"arm64"_qs)));
    // The path names a file and not a folder, so there is nothing to walk and the size stays 0,
    // although the file itself has bytes. Its signature is still read, directly from the file.
    const ScanItem item = inspectBundle(file, ItemKind::audioPlugin);
    EXPECT_EQ(item.name, u"Synth"_qs);
    EXPECT_EQ(item.status, CompatibilityStatus::unknown); // no bundle, so no main executable
    EXPECT_EQ(item.sizeOnDisk, 0);
    EXPECT_TRUE(item.lastModified.has_value());
    EXPECT_EQ(item.updateSource, UpdateSource::developerID); // signed ad hoc by the linker

    // A path that does not exist still gives an item, with its name taken from the path. The
    // missing date and the unsigned source are what set it apart.
    const ScanItem missing = inspectBundle(dir.file(u"Gone.app"_qs), ItemKind::application);
    EXPECT_EQ(missing.name, u"Gone"_qs);
    EXPECT_FALSE(missing.lastModified.has_value());
    EXPECT_EQ(missing.updateSource, UpdateSource::unsigned_);
}

// The display name wins over CFBundleName, and the vendor is the second piece of the identifier
// with a capital: com.example.editor gives Example.
TEST(BundleInspectorTest, ReadsItemFieldsFromXmlAndBinaryPropertyLists)
{
    const QVariantMap info{{u"CFBundleDisplayName"_qs, u"Editor Pro"_qs},
                           {u"CFBundleName"_qs, u"Editor"_qs},
                           {u"CFBundleExecutable"_qs, u"Editor"_qs},
                           {u"CFBundleIdentifier"_qs, u"com.example.editor"_qs},
                           {u"CFBundleShortVersionString"_qs, u"2.1"_qs},
                           {u"CFBundleVersion"_qs, u"210"_qs},
                           {u"LSApplicationCategoryType"_qs, u"public.app-category.music"_qs},
                           {u"SUFeedURL"_qs, u"not even a URL"_qs}};
    for (const PlistFormat format : {PlistFormat::xml, PlistFormat::binary}) {
        // A new folder for each format, so that the second bundle is not written over the first.
        TempDir dir;
        const BundleBuilder app = BundleBuilder(dir, u"Editor.app"_qs)
                                      .infoPlist(info, format)
                                      .copyFixture(u"Contents/MacOS/Editor"_qs, u"arm64"_qs);
        const ScanItem item = inspectBundle(app.path(), ItemKind::application);
        EXPECT_EQ(item.name, u"Editor Pro"_qs);
        EXPECT_EQ(item.bundleIdentifier, u"com.example.editor"_qs);
        EXPECT_EQ(item.version, u"2.1"_qs);
        EXPECT_EQ(item.buildNumber, u"210"_qs);
        EXPECT_EQ(item.categoryDescription, u"Musik"_qs);
        EXPECT_EQ(item.sparkleFeedURL, u"not even a URL"_qs); // kept unchanged
        // The feed entry alone makes this a Sparkle app, although its text is no usable address.
        // Without it the ad hoc signature would give developerID, as the last part of
        // StoreAndSparkleMarkers shows.
        EXPECT_EQ(item.updateSource, UpdateSource::sparkle);
        // Ad-hoc signed by the linker: no certificate, so the vendor comes from the identifier.
        EXPECT_EQ(item.vendor, u"Example"_qs);
        EXPECT_FALSE(item.teamIdentifier.has_value());
        EXPECT_EQ(item.status, CompatibilityStatus::native);
    }
}

TEST(BundleInspectorTest, PropertyListFallbacks)
{
    TempDir dir;
    // A number for the short version is not text; CFBundleName stands in for the display name.
    const BundleBuilder numeric = BundleBuilder(dir, u"Numeric.app"_qs)
                                      .infoPlist({{u"CFBundleName"_qs, u"Numbers"_qs},
                                                  {u"CFBundleShortVersionString"_qs, 3},
                                                  {u"CFBundleIdentifier"_qs, u"localapp"_qs}});
    // The bundle holds nothing but its property list, so there is no executable whose signature
    // could be read, and the source is unsigned.
    const ScanItem item = inspectBundle(numeric.path(), ItemKind::application);
    EXPECT_EQ(item.name, u"Numbers"_qs);
    EXPECT_FALSE(item.version.has_value());
    EXPECT_EQ(item.bundleIdentifier, u"localapp"_qs);
    EXPECT_FALSE(item.vendor.has_value()); // one piece only
    EXPECT_EQ(item.updateSource, UpdateSource::unsigned_);

    // A broken Contents/Info.plist counts as missing; a top-level one is read instead.
    const BundleBuilder flat =
        BundleBuilder(dir, u"Flat.bundle"_qs)
            .write(u"Contents/Info.plist"_qs, "<plist><dict>")
            .infoPlist({{u"CFBundleName"_qs, u"Flat"_qs}}, PlistFormat::binary, u"Info.plist"_qs);
    EXPECT_EQ(readInfoPlist(ScanVolume(), nativePath(flat.path())).value(u"CFBundleName"_qs),
              u"Flat"_qs);

    // A list is not a dictionary.
    const BundleBuilder list =
        BundleBuilder(dir, u"List.app"_qs)
            .write(u"Contents/Info.plist"_qs,
                   "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>");
    EXPECT_TRUE(readInfoPlist(ScanVolume(), nativePath(list.path())).isEmpty());
    // The property list parses but gives an empty map, so the name falls back to the folder's, as
    // it does with no list at all.
    EXPECT_EQ(inspectBundle(list.path(), ItemKind::application).name, u"List"_qs);
}

// None of the first two bundles has a property list. Their markers are found by path alone: a
// receipt below _MASReceipt, or a folder named Sparkle.framework.
TEST(BundleInspectorTest, StoreAndSparkleMarkers)
{
    TempDir dir;
    const BundleBuilder store = BundleBuilder(dir, u"Store.app"_qs)
                                    .copyFixture(u"Contents/MacOS/Store"_qs, u"x86_64"_qs)
                                    .write(u"Contents/_MASReceipt/receipt"_qs, "receipt");
    EXPECT_EQ(inspectBundle(store.path(), ItemKind::application).updateSource,
              UpdateSource::macAppStore);

    const BundleBuilder sparkle = BundleBuilder(dir, u"Sparkle.app"_qs)
                                      .copyFixture(u"Contents/MacOS/Sparkle"_qs, u"arm64"_qs)
                                      .mkdir(u"Contents/Frameworks/Sparkle.framework"_qs);
    const ScanItem item = inspectBundle(sparkle.path(), ItemKind::application);
    // The marker outranks the signature: this same arm64 fixture without the framework gives
    // developerID below. An empty framework folder is enough, and since no property list names a
    // feed, the feed address stays empty.
    EXPECT_EQ(item.updateSource, UpdateSource::sparkle);
    EXPECT_FALSE(item.sparkleFeedURL.has_value());

    // Signed ad hoc, no markers: a developer download, vendor from the identifier.
    const BundleBuilder adHoc =
        BundleBuilder(dir, u"AdHoc.app"_qs)
            .infoPlist({{u"CFBundleIdentifier"_qs, u"com.example.editor"_qs}})
            .copyFixture(u"Contents/MacOS/AdHoc"_qs, u"arm64"_qs);
    const ScanItem adHocItem = inspectBundle(adHoc.path(), ItemKind::application);
    EXPECT_EQ(adHocItem.updateSource, UpdateSource::developerID);
    EXPECT_EQ(adHocItem.vendor, u"Example"_qs);
}

TEST(ResolveBundleTest, PropertyListAndOpenMainExecutableForEveryReader)
{
    TempDir dir;
    const QString app = BundleBuilder(dir, u"Editor.app"_qs)
                            .infoPlist(executableNamed(u"Editor"_qs))
                            .copyFixture(u"Contents/MacOS/Editor"_qs, u"arm64"_qs)
                            .path();
    const ResolvedBundle bundle = resolved(app);
    EXPECT_EQ(bundle.location, nativePath(app));
    EXPECT_TRUE(bundle.isFolder());
    EXPECT_EQ(bundle.info.value(u"CFBundleExecutable"_qs), u"Editor"_qs);
    // A fatal check, because the lines below dereference both the executable and its open file.
    ASSERT_TRUE(bundle.executable && bundle.executable->file);
    EXPECT_EQ(bundle.executable->path, nativePath(app + u"/Contents/MacOS/Editor"_qs));
    // The signature is read through the same open file.
    EXPECT_EQ(readSigningInfo(*bundle.executable->file).identifier, u"arm64"_qs);
    // The walk need not open the property list again to know it is no Mach-O file.
    EXPECT_EQ(bundle.magicOfReadFiles,
              (QList<std::pair<QByteArray, bool>>{{"Contents/Info.plist", false}}));

    // An empty Contents/MacOS offers no first entry to fall back on, so no executable is set.
    const QString empty = BundleBuilder(dir, u"Empty.app"_qs).mkdir(u"Contents/MacOS"_qs).path();
    EXPECT_FALSE(resolved(empty).executable.has_value());
}

TEST(ResolveBundleTest, WhyTheMainExecutableGaveNoArchitectures)
{
    // The reasons are compared word for word, so the language is set to English before any bundle
    // is resolved.
    const test::StartupLanguage english(u"en"_qs);
    TempDir dir;
    // Built before the table because its path is needed twice, as the bundle and inside the
    // expected reason.
    const QString folder = BundleBuilder(dir, u"Folder.app"_qs)
                               .infoPlist(executableNamed(u"Folder"_qs))
                               .mkdir(u"Contents/MacOS/Folder"_qs)
                               .path();
    // Each row stops at a different point: nothing found, a folder where the executable should be,
    // a file whose header is refused, and a path that is no bundle. In the third row the bytes
    // after cafebabe are 00000000, a universal file that announces zero architectures.
    const struct {
        QString bundle;
        QString reason;
    } cases[] = {
        {BundleBuilder(dir, u"None.bundle"_qs).write(u"notes.txt"_qs, "text").path(),
         u"no main executable found"_qs},
        {folder,
         u"main executable "_qs + folder + u"/Contents/MacOS/Folder is no readable file"_qs},
        {BundleBuilder(dir, u"Broken.app"_qs)
             .write(u"Contents/MacOS/Broken"_qs, QByteArray::fromHex("cafebabe00000000"))
             .path(),
         u"fat_header nfat_arch 0 is not between 1 and 63"_qs},
        {dir.write(u"Synth.vst3"_qs, *test::readFile(test::fixturePath(u"arm64"_qs))),
         u"no bundle folder"_qs},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bundle.toStdString());
        const ResolvedBundle bundle = resolved(c.bundle);
        const auto architectures = mainExecutableArchitectures(bundle);
        ASSERT_FALSE(architectures.ok());
        EXPECT_EQ(architectures.error().message, c.reason);
        // Whatever went wrong, the item carries the same plain notMachO report; the reason is to
        // be had from mainExecutableArchitectures. This overload takes the bundle already
        // resolved, so both calls judge the same reading of it.
        EXPECT_EQ(inspectBundle(ScanVolume(), bundle, ItemKind::application).architecture,
                  ArchitectureReport::notMachO());
    }
}

// The search goes from the most to the least specific place: the named file in Contents/MacOS, the
// named file at the bundle's top level, the first entry of Contents/MacOS, and without that folder
// the first Mach-O file at the top level.
TEST(ResolveExecutableTest, FirstSuccessWins)
{
    TempDir dir;
    BundleBuilder named = BundleBuilder(dir, u"Named.app"_qs)
                              .copyFixture(u"Contents/MacOS/Other"_qs, u"x86_64"_qs)
                              .copyFixture(u"Top"_qs, u"arm64"_qs);
    // Named but not in Contents/MacOS: the bundle's top level.
    EXPECT_EQ(executablePath(named.path(), executableNamed(u"Top"_qs)), named.file(u"Top"_qs));
    // Named nowhere: the first entry of Contents/MacOS.
    EXPECT_EQ(executablePath(named.path(), executableNamed(u"Gone"_qs)),
              named.file(u"Contents/MacOS/Other"_qs));
    // An empty name counts as no name; a folder of that name counts as found.
    EXPECT_EQ(executablePath(named.path(), executableNamed(QString())),
              named.file(u"Contents/MacOS/Other"_qs));
    // Added only now: the checks above expect Other as the first entry of Contents/MacOS, and a
    // second entry would make that depend on the listing order.
    named.mkdir(u"Contents/MacOS/Folder"_qs);
    EXPECT_EQ(executablePath(named.path(), executableNamed(u"Folder"_qs)),
              named.file(u"Contents/MacOS/Folder"_qs));

    // Without Contents/MacOS: the first Mach-O file at the top, text files passed over.
    const BundleBuilder flat = BundleBuilder(dir, u"Flat.bundle"_qs)
                                   .write(u"notes.txt"_qs, "text")
                                   .mkdir(u"Resources.bundle"_qs)
                                   .copyFixture(u"binary"_qs, u"x86_64"_qs);
    EXPECT_EQ(executablePath(flat.path(), {}), flat.file(u"binary"_qs));

    const BundleBuilder none = BundleBuilder(dir, u"None.app"_qs).write(u"notes.txt"_qs, "text");
    EXPECT_FALSE(executablePath(none.path(), {}).has_value());
    // Here the helper fails to open the folder and returns before resolveExecutable is called.
    EXPECT_FALSE(executablePath(dir.file(u"Missing.app"_qs), {}).has_value());
}

TEST(BundleWalkTest, AnalysesAtMost4000MachOFilesButCountsAll)
{
    TempDir dir;
    BundleBuilder big(dir, u"Big.bundle"_qs);
    const QByteArray tiny = *test::readFile(test::fixturePath(u"x86_64h"_qs));
    // The files are spread over 50 folders of 100 each: number 137 becomes
    // Contents/Resources/37/tool137. Every one is Intel-only, so without the limit all 5000 would
    // be listed as helpers.
    for (int i = 0; i < 5000; ++i)
        big.write(u"Contents/Resources/%1/tool%2"_qs.arg(i % 50).arg(i), tiny);

    // Which files fall within the limit depends on the listing order, which is not known
    // beforehand. The same folder is therefore walked once here to record it, and must not change
    // before walkBundle runs. Every regular file can be noted unchecked, because the bundle holds
    // nothing but Mach-O files.
    QStringList machOInOrder;
    fs::walkFolder(*fs::FolderHandle::open(nativePath(big.path())),
                   [&](const fs::WalkEntry &entry) {
                       if (entry.type() == fs::EntryType::regularFile)
                           machOInOrder.append(displayPath(entry.relativePath()));
                       return fs::WalkAction::Continue;
                   });
    const BundleWalk walk = walkBundle(resolved(big.path()));
    // The limit applies to the analysis and not to the size, which still covers all 5000 files.
    EXPECT_EQ(walk.size, 5000 * tiny.size());
    ASSERT_EQ(walk.helpers.size(), kMaxAnalysedMachOFiles);
    EXPECT_EQ(walk.helpers, machOInOrder.mid(0, kMaxAnalysedMachOFiles));
    EXPECT_EQ(walk.helperStatus, CompatibilityStatus::needsRosetta);
}

TEST(BundleWalkTest, FilesReadWhileResolvingStillCount)
{
    TempDir dir;
    // A "property list" that is an Intel Mach-O file: read (and refused) as the list,
    // then analysed by the walk like any other file.
    const BundleBuilder odd =
        BundleBuilder(dir, u"Odd.bundle"_qs).copyFixture(u"Contents/Info.plist"_qs, u"x86_64"_qs);
    const ResolvedBundle bundle = resolved(odd.path());
    EXPECT_TRUE(bundle.info.isEmpty());
    // Resolving has already opened this file. If the walk passed over files read earlier, the
    // Intel code in it would go unreported.
    EXPECT_EQ(walkBundle(bundle).helpers, QStringList{u"Contents/Info.plist"_qs});
}

TEST(BundleWalkTest, LinksAreNeitherFollowedNorCounted)
{
    TempDir dir;
    // An Intel program, so following either the link to its folder or the link to the file itself
    // would show up as a helper.
    const QString outside =
        dir.write(u"outside/intel"_qs, *test::readFile(test::fixturePath(u"x86_64"_qs)));
    const BundleBuilder framework = BundleBuilder(dir, u"Linky.bundle"_qs)
                                        .write(u"Versions/A/data"_qs, "12345678")
                                        .symlink(u"Versions/Current"_qs, u"A"_qs)
                                        .symlink(u"Contents/Outside"_qs, dir.file(u"outside"_qs))
                                        .symlink(u"Contents/intel"_qs, outside);
    const BundleWalk walk = walkBundle(resolved(framework.path()));
    // The 8 bytes of Versions/A/data count once. Following Versions/Current as well would make 16.
    EXPECT_EQ(walk.size, 8);
    EXPECT_TRUE(walk.helpers.isEmpty());
    // No Mach-O file was met, so there is no status at all, which is different from a native one.
    EXPECT_FALSE(walk.helperStatus.has_value());
    // A bundle that does not exist gives an empty walk rather than an error.
    EXPECT_EQ(walkBundle(resolved(dir.file(u"Missing.bundle"_qs))), BundleWalk{});
}

TEST(BundleInspectorTest, LinksStayInsideTheScannedVolume)
{
    TempDir volume;
    // The temporary folder is the volume's root, so the link target /Shared/Real means the file
    // Shared/Real written below it.
    const ScanLocations locations{volume.path(), std::nullopt};
    volume.write(u"Shared/Real"_qs, *test::readFile(test::fixturePath(u"x86_64"_qs)));
    // Absolute targets name places on the scanned volume, not on this machine.
    const BundleBuilder app = BundleBuilder(volume, u"Applications/Linked.app"_qs)
                                  .infoPlist(executableNamed(u"Linked"_qs))
                                  .symlink(u"Contents/MacOS/Linked"_qs, u"/Shared/Real"_qs);
    const ScanItem item = inspectBundle(app.path(), ItemKind::application, locations);
    EXPECT_EQ(item.status, CompatibilityStatus::needsRosetta);
    // An unnamed executable is looked for in the volume's folder a linked Contents/MacOS names.
    const BundleBuilder linkedFolder = BundleBuilder(volume, u"Applications/Folder.app"_qs)
                                           .symlink(u"Contents/MacOS"_qs, u"/Shared"_qs);
    EXPECT_EQ(executablePath(linkedFolder.path(), {}, locations), volume.file(u"Shared/Real"_qs));

    // A link to a file that exists only on this machine does not count as found.
    TempDir host;
    // The target is an arm64 file, so a link wrongly followed off the volume would show at once as
    // a native status.
    const QString hostFile =
        host.write(u"tool"_qs, *test::readFile(test::fixturePath(u"arm64"_qs)));
    const BundleBuilder escape = BundleBuilder(volume, u"Applications/Escape.app"_qs)
                                     .infoPlist(executableNamed(u"Escape"_qs))
                                     .symlink(u"Contents/MacOS/Escape"_qs, hostFile);
    EXPECT_FALSE(
        executablePath(escape.path(), executableNamed(u"Escape"_qs), locations).has_value());
    const ScanItem escaped = inspectBundle(escape.path(), ItemKind::application, locations);
    EXPECT_EQ(escaped.status, CompatibilityStatus::unknown);
    // The signature is not read through the link either: this fixture is signed ad hoc and would
    // otherwise give developerID.
    EXPECT_EQ(escaped.updateSource, UpdateSource::unsigned_);
    // On this machine's own root the same link is followed.
    EXPECT_EQ(inspectBundle(escape.path(), ItemKind::application).status,
              CompatibilityStatus::native);
}

TEST(CategoryLabelTest, TableAndFallback)
{
    const struct {
        QString identifier;
        QString label;
    } cases[] = {
        {u"public.app-category.music"_qs, u"Musik"_qs},
        {u"public.app-category.business"_qs, u"Business / Büro"_qs},
        {u"public.app-category.graphics-design"_qs, u"Grafik & Design"_qs},
        {u"public.app-category.weather"_qs, u"Wetter"_qs},
        {u"public.app-category.kids-games"_qs, u"Kids Games"_qs},
        {u"public.app-category.action-games"_qs, u"Action Games"_qs},
        {u"public.app-category.MUSIC"_qs, u"Music"_qs}, // exact match only
        {u"com.example.x-Y"_qs, u"Com.example.x Y"_qs},
        {QString(), QString()},
    };
    // QString treats a null and an empty text as equal, so the last row accepts either as the
    // label.
    for (const auto &c : cases)
        EXPECT_EQ(categoryLabel(c.identifier), c.label) << c.identifier.toStdString();
}

} // namespace
} // namespace archvane
