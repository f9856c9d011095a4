#include "scan/package_scan.h"

#include "model/native_counterparts.h"
#include "platform/folder_handle.h"
#include "scan/homebrew.h"
#include "scan/package_metadata.h"
#include "scan/rooted_path.h"
#include "scan/scan_engine.h"
#include "support/qt_printers.h"
#include "support/temp_dir.h"
#include "support/test_application.h"
#include "support/volume_builder.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace archvane {
namespace {

using test::TempDir;
using test::VolumeBuilder;

class PackageScanTest : public ::testing::Test {
protected:
    PackageScanTest() : volume(dir) { test::testApplication(); }

    // The items of a scan of the whole temporary folder, by name.
    QMap<QString, ScanItem> scanByName(const QStringList &folders = {}) const
    {
        // Items with the same name replace each other in the map, so a test that uses it must give
        // its packages different names. Without folders the whole temporary folder is scanned.
        QMap<QString, ScanItem> byName;
        // The loop runs over a member of a temporary result. Naming the member directly keeps the
        // whole result alive until the loop ends.
        for (const ScanItem &item :
             scanFolders(folders.isEmpty() ? QStringList{dir.path()} : folders, ScanLocations())
                 .items)
            byName.insert(item.name, item);
        return byName;
    }

    // The folder must be declared before the volume, which is built from it: members are set up in
    // the order of their declaration.
    TempDir dir;
    VolumeBuilder volume;
};

// A bundle given as the folder is judged as the scan judges it: one package, its main
// executable deciding and its Intel parts as helpers, not one package per folder inside.
// A bundle without a property list is named without its extension, as by the scan.
TEST_F(PackageScanTest, ABundleIsOnePackageWithTheBundlesRules)
{
    volume.propertyList(QStringLiteral("Tab.app/Contents/Info.plist"),
                        QStringLiteral("<key>CFBundleExecutable</key><string>Tab</string>"
                                       "<key>CFBundleName</key><string>Tabs</string>"));
    volume.machO(QStringLiteral("Tab.app/Contents/MacOS/Tab"), QStringLiteral("arm64"));
    volume.machO(QStringLiteral("Tab.app/Contents/Frameworks/Old.dylib"), QStringLiteral("i386"));
    volume.machO(QStringLiteral("Tab.app/Contents/Resources/helper"), QStringLiteral("x86_64"));
    volume.machO(QStringLiteral("Plain.plugin/Contents/MacOS/Plain"), QStringLiteral("x86_64"));
    for (const QString &given : {dir.file(u"Tab.app"_qs), dir.file(u"Tab.app/"_qs)}) {
        SCOPED_TRACE(given.toStdString());
        const QList<ScanItem> items = scanFolders({given}, ScanLocations()).items;
        ASSERT_EQ(items.size(), 1);
        const ScanItem &item = items.first();
        EXPECT_EQ(item.name, u"Tabs"_qs);
        EXPECT_EQ(item.kind, ItemKind::package);
        EXPECT_EQ(item.status, CompatibilityStatus::native); // the main executable decides
        QStringList helpers = item.rosettaHelpers;
        helpers.sort();
        EXPECT_EQ(helpers, (QStringList{u"Contents/Frameworks/Old.dylib"_qs,
                                        u"Contents/Resources/helper"_qs}));
    }
    const auto byName = scanByName();
    EXPECT_TRUE(byName.contains(u"Plain"_qs)) << byName.keys().join(u", ").toStdString();
    EXPECT_TRUE(byName.contains(u"Tabs"_qs));
}

// Metadata from anywhere: each unusable file leaves the package named after its folder.
TEST_F(PackageScanTest, HostileMetadataNamesThePackageAfterItsFolder)
{
    const QByteArray longName(300, 'a');
    // An unusable name costs the version too: with 42 as the name, the version "1.0" is not
    // reported. An unusable version costs only itself, so "v" keeps its name. The 100000 open
    // brackets must end in a parse error and not use up the stack.
    const struct {
        const char *folder;
        QByteArray packageJson;
        const char *name;
        std::optional<QString> version;
    } rows[] = {
        {"good", R"({"name": "good-pkg", "version": "1.2.3"})", "good-pkg",
         QStringLiteral("1.2.3")},
        {"not-json", R"({"name": "x", )", "not-json", std::nullopt},
        {"an-array", R"(["name", "x"])", "an-array", std::nullopt},
        {"name-a-number", R"({"name": 42, "version": "1.0"})", "name-a-number", std::nullopt},
        {"name-too-long", R"({"name": ")" + longName + R"(", "version": "1.0"})", "name-too-long",
         std::nullopt},
        {"control-character", "{\"name\": \"evil\\u0007name\"}", "control-character", std::nullopt},
        {"version-too-long", R"({"name": "v", "version": ")" + longName + R"("})", "v",
         std::nullopt},
        {"blank-name", R"({"name": "   "})", "blank-name", std::nullopt},
        {"deeply-nested", QByteArray(100000, '['), "deeply-nested", std::nullopt},
    };
    for (const auto &row : rows) {
        const QString folder = QStringLiteral("node_modules/") + QLatin1String(row.folder);
        volume.file(folder + QStringLiteral("/package.json"), row.packageJson);
        // The Intel file gives the package something to report, so that it becomes an item
        // whatever its metadata says.
        volume.machO(folder + QStringLiteral("/addon.node"), QStringLiteral("x86_64"));
    }
    // Larger than the cap: not read at all (a sparse file, a few bytes on disk).
    volume.file(QStringLiteral("node_modules/huge/package.json"), R"({"name": "huge"})");
    QFile huge(dir.file(QStringLiteral("node_modules/huge/package.json")));
    // Opening for reading and writing keeps the text already there. The resize then adds to it
    // until the file is one byte over the limit.
    ASSERT_TRUE(huge.open(QIODevice::ReadWrite) && huge.resize(kMaxPackageMetadataBytes + 1));
    volume.machO(QStringLiteral("node_modules/huge/addon.node"), QStringLiteral("x86_64"));
    // A link planted as the metadata file is not the package's own.
    volume.file(QStringLiteral("elsewhere.json"), R"({"name": "borrowed"})");
    volume.link(QStringLiteral("node_modules/linked/package.json"),
                dir.file(QStringLiteral("elsewhere.json")));
    volume.machO(QStringLiteral("node_modules/linked/addon.node"), QStringLiteral("x86_64"));

    const auto items = scanByName();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.folder);
        ASSERT_TRUE(items.contains(QLatin1String(row.name)))
            << items.keys().join(u' ').toStdString();
        // Looking up a key in a const QMap returns a copy, and the reference keeps that copy alive
        // to the end of the block.
        const ScanItem &item = items[QLatin1String(row.name)];
        EXPECT_EQ(item.version, row.version);
        EXPECT_EQ(item.path, dir.file(QStringLiteral("node_modules/") + QLatin1String(row.folder)));
    }
    EXPECT_TRUE(items.contains(QStringLiteral("huge")));
    EXPECT_TRUE(items.contains(QStringLiteral("linked")));
    // Had the link been followed, the package would be listed under the name in the file it points
    // to.
    EXPECT_FALSE(items.contains(QStringLiteral("borrowed")));
}

TEST_F(PackageScanTest, MetadataOfPythonRubyAndBundles)
{
    const struct {
        const char *what;
        QByteArray text;
        std::optional<PackageIdentity> (*read)(const fs::FolderHandle &, QByteArrayView);
        std::optional<PackageIdentity> expected;
    } rows[] = {
        {"METADATA", "Metadata-Version: 2.1\r\nName: numfast\r\nVersion: 1.26.0\r\n\r\nName: no\n",
         readPythonMetadata, PackageIdentity{u"numfast"_qs, u"1.26.0"_qs, std::nullopt}},
        {"fields after the description", "Summary: x\n\nName: late\n", readPythonMetadata,
         std::nullopt},
        {"gemspec",
         "Gem::Specification.new do |s|\n  s.name = \"nokolite\".freeze\n"
         "  s.version = '1.15.0'\nend\n",
         readGemspec, PackageIdentity{u"nokolite"_qs, u"1.15.0"_qs, std::nullopt}},
        {"gemspec with %q", "spec.name = %q{oldgem}\n", readGemspec,
         PackageIdentity{u"oldgem"_qs, std::nullopt, std::nullopt}},
        {"gemspec that computes its name", "s.name = NAME\n", readGemspec, std::nullopt},
    };
    const auto top = fs::FolderHandle::open(QFile::encodeName(dir.path()));
    ASSERT_TRUE(top);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        volume.file(QStringLiteral("metadata"), row.text);
        EXPECT_EQ(row.read(*top, "metadata"), row.expected);
    }
    volume.propertyList(QStringLiteral("Kit.framework/Resources/Info.plist"),
                        QStringLiteral("<key>CFBundleIdentifier</key><string>org.kit</string>"));
    EXPECT_EQ(readBundleIdentity(*top, "Kit.framework"),
              (PackageIdentity{u"Kit"_qs, std::nullopt, u"org.kit"_qs}));
    EXPECT_EQ(readBundleIdentity(*top, "Missing.bundle"), std::nullopt);
    // A top-level name is a file name: a line longer than any (a sparse RECORD is one line
    // of megabytes) names nothing, and is not held.
    volume.file(QStringLiteral("huge-1.0.dist-info/RECORD"),
                QByteArray(kMaxPackageMetadataBytes, '\0') + "\n" + QByteArray(300, 'a') +
                    "/x.so,,\nhuge/x.so,,\n");
    const QSet<QString> wanted{u"huge"_qs, QString(300, u'a'), u"absent"_qs};
    EXPECT_EQ(pythonTopLevelNames(*top, "huge-1.0.dist-info", wanted), QStringList{u"huge"_qs});
}

// A RECORD hard-linked into several distributions is one file: asked the same question
// again through another link, it is answered from what it gave before; another question,
// or another file with the same lines, is read.
TEST_F(PackageScanTest, ARecordHardLinkedIntoSeveralFoldersIsReadOncePerQuestion)
{
    const QByteArray lines = "numfast/_core.so,,\nother/_x.so,,\nnumfast/_y.so,,\n";
    const QString record = volume.file(QStringLiteral("a-1.0.dist-info/RECORD"), lines);
    volume.folder(QStringLiteral("b-1.0.dist-info"));
    ASSERT_EQ(::link(QFile::encodeName(record),
                     QFile::encodeName(dir.file(QStringLiteral("b-1.0.dist-info/RECORD")))),
              0);
    volume.file(QStringLiteral("c-1.0.dist-info/RECORD"), lines);
    const auto top = fs::FolderHandle::open(QFile::encodeName(dir.path()));
    ASSERT_TRUE(top);
    const QSet<QString> numfast{u"numfast"_qs};
    const QSet<QString> both{u"numfast"_qs, u"other"_qs};
    RecordAnswers answers;
    EXPECT_EQ(pythonTopLevelNames(*top, "a-1.0.dist-info", numfast, &answers),
              QStringList{u"numfast"_qs});
    ASSERT_EQ(answers.size(), 1);
    // What the link gives is what the first read found, without reading the file again.
    answers.begin().value() = QStringList{u"kept"_qs};
    EXPECT_EQ(pythonTopLevelNames(*top, "b-1.0.dist-info", numfast, &answers),
              QStringList{u"kept"_qs});
    EXPECT_EQ(answers.size(), 1);
    EXPECT_EQ(pythonTopLevelNames(*top, "b-1.0.dist-info", both, &answers),
              (QStringList{u"numfast"_qs, u"other"_qs}));
    EXPECT_EQ(pythonTopLevelNames(*top, "c-1.0.dist-info", numfast, &answers),
              QStringList{u"numfast"_qs}); // another file
    EXPECT_EQ(answers.size(), 3);
    EXPECT_EQ(pythonTopLevelNames(*top, "c-1.0.dist-info", both),
              (QStringList{u"numfast"_qs, u"other"_qs})); // the same without answers
}

TEST_F(PackageScanTest, EachFileBelongsToItsNearestPackage)
{
    // The helper two folders down belongs to app, but files below node_modules/inner do not: the
    // nearest package above a file takes it.
    volume.file(QStringLiteral("app/package.json"), R"({"name": "app", "version": "1.0.0"})");
    volume.machO(QStringLiteral("app/bin/helper"), QStringLiteral("x86_64"));
    // A package inside a package, and a bundle inside that one.
    volume.file(QStringLiteral("app/node_modules/inner/package.json"), R"({"name": "inner"})");
    volume.machO(QStringLiteral("app/node_modules/inner/inner.node"), QStringLiteral("arm64"));
    volume.propertyList(QStringLiteral("app/node_modules/inner/Tool.app/Contents/Info.plist"),
                        QStringLiteral("<key>CFBundleName</key><string>Inner Tool</string>"));
    volume.machO(QStringLiteral("app/node_modules/inner/Tool.app/Contents/MacOS/Tool"),
                 QStringLiteral("x86_64"));
    // Python: a top-level module file, an egg-info folder, a module no record claims.
    const QString site = QStringLiteral("venv/lib/python3.12/site-packages/");
    volume.machO(site + QStringLiteral("_speedups.cpython-312-darwin.so"),
                 QStringLiteral("x86_64"));
    volume.file(site + QStringLiteral("speedups-0.4.dist-info/METADATA"),
                "Name: speedups\nVersion: 0.4\n");
    volume.file(site + QStringLiteral("speedups-0.4.dist-info/RECORD"),
                "_speedups.cpython-312-darwin.so,sha256=x,10\n");
    // Nothing in this folder names the package. The link to Pillow is the line PIL in
    // top_level.txt, since this distribution has no RECORD.
    volume.machO(site + QStringLiteral("PIL/_imaging.so"), QStringLiteral("x86_64"));
    volume.file(site + QStringLiteral("Pillow-10.0.egg-info/PKG-INFO"),
                "Name: Pillow\nVersion: 10.0\n");
    volume.file(site + QStringLiteral("Pillow-10.0.egg-info/top_level.txt"), "PIL\n");
    volume.machO(site + QStringLiteral("orphan/_orphan.so"), QStringLiteral("x86_64"));
    // A distribution whose record claims several top-level entries is one item over them all.
    volume.machO(site + QStringLiteral("numwide/core.so"), QStringLiteral("x86_64"));
    volume.machO(site + QStringLiteral("numwide.libs/libz.dylib"), QStringLiteral("x86_64"));
    // A single module file beside two folders: the three have only site-packages in common, which
    // becomes the path of the item.
    volume.machO(site + QStringLiteral("nw.so"), QStringLiteral("x86_64"));
    volume.file(site + QStringLiteral("numwide-2.0.dist-info/METADATA"),
                "Name: numwide\nVersion: 2.0\n");
    volume.file(site + QStringLiteral("numwide-2.0.dist-info/RECORD"),
                "numwide/core.so,,\nnumwide.libs/libz.dylib,,\nnw.so,,\n");
    // Ruby: a gem's own gemspec in its folder.
    volume.file(QStringLiteral("gems/fast/fast.gemspec"), "s.name = 'fast'\ns.version = '2.0'\n");
    volume.machO(QStringLiteral("gems/fast/ext/fast.bundle"), QStringLiteral("arm64"));

    const auto items = scanByName();
    // The files are given relative to the item's path, and only those without native code are
    // listed, so the arm64 packages inner and fast have none. A distribution with one top-level
    // folder has that folder as its path, as Pillow has PIL. The files are sorted by character:
    // numwide.libs comes before numwide/ because the full stop (0x2E) is lower than the slash
    // (0x2F).
    const struct {
        const char *name;
        const char *path;
        std::optional<QString> version;
        QStringList files;
    } rows[] = {
        {"app", "app", u"1.0.0"_qs, {u"bin/helper"_qs}},
        {"inner", "app/node_modules/inner", std::nullopt, {}},
        {"Inner Tool",
         "app/node_modules/inner/Tool.app",
         std::nullopt,
         {u"Contents/MacOS/Tool"_qs}},
        {"speedups",
         "venv/lib/python3.12/site-packages",
         u"0.4"_qs,
         {u"_speedups.cpython-312-darwin.so"_qs}},
        {"Pillow", "venv/lib/python3.12/site-packages/PIL", u"10.0"_qs, {u"_imaging.so"_qs}},
        {"orphan", "venv/lib/python3.12/site-packages/orphan", std::nullopt, {u"_orphan.so"_qs}},
        {"numwide",
         "venv/lib/python3.12/site-packages",
         u"2.0"_qs,
         {u"numwide.libs/libz.dylib"_qs, u"numwide/core.so"_qs, u"nw.so"_qs}},
        {"fast", "gems/fast", u"2.0"_qs, {}},
    };
    // The count catches what the loop below cannot, such as a package listed under a name that no
    // row expects.
    EXPECT_EQ(items.size(), std::size(rows)) << items.keys().join(u", ").toStdString();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(items.contains(QString::fromUtf8(row.name)));
        const ScanItem &item = items[QString::fromUtf8(row.name)];
        EXPECT_EQ(item.path, dir.file(QLatin1String(row.path)));
        EXPECT_EQ(item.kind, ItemKind::package);
        EXPECT_EQ(item.version, row.version);
        EXPECT_EQ(item.rosettaHelpers, row.files);
    }
}

TEST_F(PackageScanTest, WorstFileDecidesAndNothingOutsideIsRead)
{
    // An Intel-only file is not hidden by a 32-bit one, nor by native ones.
    volume.machO(QStringLiteral("mixed/a-old"), QStringLiteral("i386"));
    volume.machO(QStringLiteral("mixed/b-native"), QStringLiteral("arm64"));
    volume.machO(QStringLiteral("mixed/c-intel"), QStringLiteral("x86_64"));
    volume.machO(QStringLiteral("mixed/d-universal"), QStringLiteral("universal-x86_64-arm64"));
    volume.script(QStringLiteral("mixed/e-script.sh"));
    volume.file(QStringLiteral("mixed/f-named.dylib"), "not a Mach-O file at all");
    // Hidden folders hold code (a virtual environment), .git does not count.
    volume.machO(QStringLiteral(".venv/bin/python"), QStringLiteral("x86_64"));
    volume.machO(QStringLiteral(".git/objects/stray"), QStringLiteral("x86_64"));
    // Links lead nowhere: neither to a file outside nor to a folder outside.
    TempDir outside;
    VolumeBuilder(outside).machO(QStringLiteral("lib/intel.dylib"), QStringLiteral("x86_64"));
    volume.link(QStringLiteral("linked/intel.dylib"),
                outside.file(QStringLiteral("lib/intel.dylib")));
    volume.link(QStringLiteral("linked/lib"), outside.file(QStringLiteral("lib")));
    volume.fifo(QStringLiteral("linked/pipe"));

    const auto items = scanByName();
    // A hidden folder's name is no package's: the environment is named after its project.
    const QString project = QFileInfo(dir.path()).fileName();
    ASSERT_EQ(items.keys(), (QStringList{project, u"mixed"_qs}));
    const ScanItem &mixed = items[u"mixed"_qs];
    EXPECT_EQ(mixed.status, CompatibilityStatus::needsRosetta);
    EXPECT_EQ(mixed.architecture.architectures, QList<CPUArch>{CPUArch::x86_64});
    EXPECT_EQ(mixed.rosettaHelpers, (QStringList{u"a-old"_qs, u"c-intel"_qs}));
    EXPECT_EQ(items[project].path, dir.file(QStringLiteral(".venv/bin")));
}

// A folder such as bin or lib says nothing of whose code it holds: the package is named after
// what holds it, a Homebrew keg's formula (the whole keg, when it is walked) or the nearest
// folder above that is not generic.
TEST_F(PackageScanTest, AGenericCodeFolderIsNamedAfterWhatHoldsIt)
{
    const struct {
        const char *file;   // below the volume's root
        const char *walked; // the folder given, on the scanned system
        const char *name;
        std::optional<QString> version;
        const char *package = nullptr; // below the volume's root; the file's folder if none
    } cases[] = {
        {"usr/local/Cellar/wget/1.21.4/bin/wget", "/usr/local", "wget", u"1.21.4"_qs,
         "usr/local/Cellar/wget/1.21.4"},
        {"usr/local/Cellar/openssl@3/3.2.0/lib/libssl.dylib",
         "/usr/local/Cellar/openssl@3/3.2.0/lib", "openssl@3", u"3.2.0"_qs},
        {"opt/homebrew/Cellar/jq/1.7/libexec/bin/jq", "/opt/homebrew", "jq", u"1.7"_qs,
         "opt/homebrew/Cellar/jq/1.7"},
        {"opt/tool/bin/run", "/opt", "tool", std::nullopt},
        {"opt/suite/libexec/lib64/helper", "/opt/suite/libexec/lib64", "suite", std::nullopt},
        {"sw/BIN/run", "/sw/BIN", "sw", std::nullopt},
        {"Cellar/bin/run", "/Cellar/bin", "Cellar", std::nullopt}, // no formula, no version
        {"opt/kit/tools/run", "/opt/kit", "tools", std::nullopt},
        // A hidden folder is one a package keeps what it bundles in.
        {"opt/py/numpy/.dylibs/libgfortran.dylib", "/opt/py", "numpy", std::nullopt},
        {"opt/py/numpy/.dylibs/lib/libquadmath.dylib", "/opt/py/numpy/.dylibs/lib", "numpy",
         std::nullopt},
        {".hidden/bin/run", "/.hidden/bin", "bin", std::nullopt}, // nothing above it is named
        // Right in a code folder of the system's own, the program is the package.
        {"bin/ls", "/bin", "ls", std::nullopt, "bin/ls"},
        {"usr/libexec/rosetta-helper", "/usr", "rosetta-helper", std::nullopt,
         "usr/libexec/rosetta-helper"},
        {"usr/lib/libobjc.dylib", "/usr/lib", "libobjc.dylib", std::nullopt,
         "usr/lib/libobjc.dylib"},
        {"usr/libexec/kit/run", "/usr/libexec", "kit", std::nullopt},
    };
    ScanLocations locations;
    locations.root = dir.path();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = volume.machO(QLatin1String(c.file), QStringLiteral("x86_64"));
        const ScanResult scan = scanFolders({QLatin1String(c.walked)}, locations);
        ASSERT_EQ(scan.items.size(), 1);
        EXPECT_EQ(scan.items.first().name, QLatin1String(c.name));
        EXPECT_EQ(scan.items.first().version, c.version);
        EXPECT_EQ(scan.items.first().path,
                  c.package ? dir.file(QLatin1String(c.package)) : QFileInfo(file).path());
        ASSERT_TRUE(QFile::remove(file));
    }
}

// However the folders are given, each file is walked once and belongs to the same package.
TEST_F(PackageScanTest, AFolderGivenTwiceOrInsideAnotherAddsNothing)
{
    volume.file(QStringLiteral("app/package.json"), R"({"name": "app", "version": "1.0.0"})");
    volume.machO(QStringLiteral("app/bin/helper"), QStringLiteral("x86_64"));
    volume.file(QStringLiteral("app/README.md"));
    const QString app = dir.file(QStringLiteral("app"));
    const QString bin = dir.file(QStringLiteral("app/bin"));
    // The cases repeat a folder, spell it differently, or give a part before the whole. In {bin,
    // app} the inner folder comes first, and its file must still go to app and be named relative
    // to it.
    const QStringList orders[] = {
        {app},
        {app, app + QStringLiteral("/")},
        {app, bin},
        {bin, app},
        {bin, dir.file(QStringLiteral("app/bin/../bin")), app},
    };
    for (const QStringList &folders : orders) {
        SCOPED_TRACE(folders.join(u' ').toStdString());
        int files = 0;
        // Each report overwrites the number, so what is left is the last one, the count of the
        // finished scan.
        const ScanResult scan =
            scanFolders(folders, ScanLocations(), {},
                        [&](const ScanProgress &progress) { files = progress.completed; });
        ASSERT_EQ(scan.items.size(), 1);
        EXPECT_EQ(scan.items.first().name, u"app"_qs);
        EXPECT_EQ(scan.items.first().rosettaHelpers, QStringList{u"bin/helper"_qs});
        // The three files are package.json, README.md and bin/helper. A folder walked twice would
        // count more.
        EXPECT_EQ(files, 3);
    }
}

TEST_F(PackageScanTest, ProgressCountsTheFilesAndUnreadableFoldersAreNamed)
{
    for (int i = 0; i < 250; ++i)
        volume.file(QStringLiteral("data/file%1.txt").arg(i));
    volume.machO(QStringLiteral("data/tool"), QStringLiteral("x86_64"));
    const QString locked = volume.folder(QStringLiteral("locked"));
    volume.machO(QStringLiteral("locked/inside"), QStringLiteral("x86_64"));
    ::chmod(QFile::encodeName(locked).constData(), 0);
    test::openForEveryone(dir.path());

    // As a user who may not read "locked" (root may read everything).
    ASSERT_TRUE(test::runUnprivileged([&] {
        QList<ScanProgress> reports;
        const ScanResult scan =
            scanFolders({dir.path(), locked, dir.file(QStringLiteral("missing"))}, ScanLocations(),
                        {}, [&](const ScanProgress &progress) { reports.append(progress); });
        const QList<int> completed = [&] {
            QList<int> counts;
            for (const ScanProgress &progress : reports)
                counts.append(progress.completed);
            return counts;
        }();
        return scan.items.size() == 1 && scan.items.first().name == u"data"_qs &&
               scan.unreadableFolders == QStringList{locked, dir.file(QStringLiteral("missing"))} &&
               completed == QList<int>{0, 100, 200, 251} && reports[1].total == 0 &&
               reports.first().phaseText() == u"Durchsuche Ordner …"_qs &&
               reports[1].phaseText() == u"Analysiere Dateien …"_qs &&
               reports.last().phaseText() == u"Fertig"_qs && reports.last().total == 251;
    }));
    ::chmod(QFile::encodeName(locked).constData(), 0755);
}

// The Homebrew of an Intel Mac under /usr/local, beside the native one under /opt/homebrew.
TEST_F(PackageScanTest, IntelHomebrewFormulaeAreItemsOfTheirOwn)
{
    volume.folder(QStringLiteral("usr/local/Homebrew/Library"));
    const QString cellar = QStringLiteral("usr/local/Cellar/");
    volume.machO(cellar + QStringLiteral("wget/1.21.4/bin/wget"), QStringLiteral("x86_64"));
    volume.machO(cellar + QStringLiteral("coreutils/9.4/bin/gls"), QStringLiteral("x86_64"));
    volume.machO(cellar + QStringLiteral("coreutils/9.4/bin/gcat"), QStringLiteral("x86_64"));
    volume.machO(cellar + QStringLiteral("coreutils/9.4/lib/libcore.dylib"),
                 QStringLiteral("x86_64"));
    volume.machO(cellar + QStringLiteral("jq/1.7/bin/jq"),
                 QStringLiteral("universal-x86_64-arm64"));
    volume.script(cellar + QStringLiteral("scripts-only/1.0/bin/tool"));
    // Versions side by side until a clean-up: the one opt links to is in use (even when it
    // is older), else the highest; the others are left over.
    volume.machO(cellar + QStringLiteral("coreutils/9.3/bin/gls"), QStringLiteral("x86_64"));
    volume.link(QStringLiteral("usr/local/opt/coreutils"),
                QStringLiteral("../Cellar/coreutils/9.4"));
    volume.machO(cellar + QStringLiteral("jq/1.6/bin/jq"), QStringLiteral("x86_64"));
    volume.link(QStringLiteral("usr/local/opt/jq"), QStringLiteral("../Cellar/jq/1.6"));
    volume.machO(cellar + QStringLiteral("wget/1.9.1/bin/wget"), QStringLiteral("x86_64"));
    for (const char *tool : {"wget", "gls", "gcat", "jq"}) {
        const QString name = QLatin1String(tool);
        const QString formula = name == u"gls"_qs || name == u"gcat"_qs ? u"coreutils/9.4"_qs
                                : name == u"jq"_qs                      ? u"jq/1.7"_qs
                                                                        : u"wget/1.21.4"_qs;
        volume.link(QStringLiteral("usr/local/bin/") + name,
                    QStringLiteral("../Cellar/") + formula + QStringLiteral("/bin/") + name);
    }
    volume.machO(QStringLiteral("usr/local/bin/own-tool"), QStringLiteral("x86_64"));
    volume.machO(QStringLiteral("opt/homebrew/bin/gls"), QStringLiteral("arm64"));

    ScanLocations locations;
    locations.root = dir.path();
    ScanOptions options;
    options.includeApplications = options.includeAudioPlugins = options.includeExtensions =
        options.includeLaunchServices = false;
    const QList<ScanItem> items = ScanEngine::scan(options, locations, {}, {}).items;
    const auto counterparts = NativeCounterparts::fromItems(items);
    QStringList rows;
    for (const ScanItem &item : items) {
        const Recommendation recommendation = counterparts.recommendation(item);
        rows.append(QStringLiteral("%1 %2 %3 %4 %5 [%6] {%7}")
                        .arg(item.name, item.version.value_or(u"-"_qs),
                             serializedName(item.updateSource), title(recommendation.urgency),
                             item.path.mid(dir.path().size() + 1), item.rosettaHelpers.join(u','),
                             item.leftoverVersions.join(u',')));
    }
    EXPECT_EQ(rows,
              (QStringList{
                  // One native gls stands in for gls, not for the whole of coreutils.
                  u"coreutils 9.4 homebrew Benötigt Rosetta 2 usr/local/Cellar/coreutils/9.4 "
                  "[bin/gcat,bin/gls,lib/libcore.dylib] {9.3}"_qs,
                  u"jq 1.6 homebrew Benötigt Rosetta 2 usr/local/Cellar/jq/1.6 [bin/jq] {1.7}"_qs,
                  u"own-tool - unsigned Benötigt Rosetta 2 usr/local/bin/own-tool [] {}"_qs,
                  u"wget 1.21.4 homebrew Benötigt Rosetta 2 usr/local/Cellar/wget/1.21.4 "
                  "[bin/wget] {1.9.1}"_qs,
                  u"gls - developerID Bereit opt/homebrew/bin/gls [] {}"_qs,
              }))
        << rows.join(u'\n').toStdString();
    const ScanItem &wget = items[3];
    EXPECT_TRUE(counterparts.recommendation(wget).advice.contains(u"/opt/homebrew"_qs));
    EXPECT_EQ(counterparts.recommendation(wget).verdict, u"Benötigt Rosetta 2"_qs);

    // Without /usr/local/Homebrew the Cellar is no Homebrew's: the tools are listed as found.
    ASSERT_TRUE(QDir(dir.file(QStringLiteral("usr/local/Homebrew"))).removeRecursively());
    EXPECT_TRUE(findIntelHomebrewKegs(ScanVolume(locations)).isEmpty());
    EXPECT_EQ(ScanEngine::scan(options, locations, {}, {}).items.size(), 6);
}

// A folder scan of a Homebrew prefix shows what a scan of the Mac shows there: each formula
// once, by its keg in use (the one opt links to, else the highest), with the other
// versions' kegs folded into it; the programs right in the prefix's bin and libexec each a
// package named after the file. An old keg walked alone is shown as it is.
TEST_F(PackageScanTest, AFolderScanOfAPrefixNamesAndFoldsAsTheScanOfTheMac)
{
    volume.folder(u"usr/local/Homebrew/Library"_qs);
    const QString cellar = u"usr/local/Cellar/"_qs;
    volume.machO(cellar + u"wget/1.21.4/bin/wget"_qs, u"x86_64"_qs);
    volume.machO(cellar + u"wget/1.9.1/bin/wget"_qs, u"x86_64"_qs);
    volume.machO(cellar + u"openssl@3/3.2.0/bin/openssl"_qs, u"x86_64"_qs);
    volume.machO(cellar + u"openssl@3/3.2.0/lib/libssl.3.dylib"_qs, u"x86_64"_qs);
    volume.machO(cellar + u"jq/1.7/bin/jq"_qs, u"arm64"_qs);
    volume.machO(cellar + u"jq/1.6/bin/jq"_qs, u"x86_64"_qs);
    volume.link(u"usr/local/opt/jq"_qs, u"../Cellar/jq/1.6"_qs);
    for (const char *tool : {"usr/local/bin/agentctl", "usr/local/bin/fastgrep",
                             "usr/local/libexec/backupd", "usr/local/libexec/syncd"})
        ::chmod(QFile::encodeName(volume.machO(QLatin1String(tool), u"x86_64"_qs)).constData(),
                0755);

    ScanLocations locations;
    locations.root = dir.path();
    const auto rows = [&](const QList<ScanItem> &items, bool formulaeOnly) {
        QStringList rows;
        for (const ScanItem &item : items) {
            if (formulaeOnly && item.updateSource != UpdateSource::homebrew)
                continue;
            rows.append(QStringLiteral("%1 %2 %3 %4 {%5}")
                            .arg(item.name, item.version.value_or(u"-"_qs),
                                 serializedName(item.updateSource), locations.onSystem(item.path),
                                 item.leftoverVersions.join(u',')));
        }
        rows.sort();
        return rows;
    };
    const QList<ScanItem> folderScan = scanFolders({u"/usr/local"_qs}, locations).items;
    ScanOptions options;
    options.includeApplications = options.includeAudioPlugins = options.includeExtensions =
        options.includeLaunchServices = false;
    EXPECT_EQ(rows(folderScan, true),
              rows(ScanEngine::scan(options, locations, {}, {}).items, true));
    EXPECT_EQ(rows(folderScan, false),
              (QStringList{
                  u"agentctl - unsigned /usr/local/bin/agentctl {}"_qs,
                  u"backupd - unsigned /usr/local/libexec/backupd {}"_qs,
                  u"fastgrep - unsigned /usr/local/bin/fastgrep {}"_qs,
                  u"jq 1.6 homebrew /usr/local/Cellar/jq/1.6 {1.7}"_qs,
                  u"openssl@3 3.2.0 homebrew /usr/local/Cellar/openssl@3/3.2.0 {}"_qs,
                  u"syncd - unsigned /usr/local/libexec/syncd {}"_qs,
                  u"wget 1.21.4 homebrew /usr/local/Cellar/wget/1.21.4 {1.9.1}"_qs,
              }));
    for (const ScanItem &item : folderScan)
        EXPECT_TRUE(item.rosettaHelpers.isEmpty() || item.path.contains(u"/Cellar/"_qs))
            << item.path.toStdString();

    EXPECT_EQ(rows(scanFolders({u"/usr/local/Cellar/wget/1.9.1"_qs}, locations).items, false),
              QStringList{u"wget 1.9.1 homebrew /usr/local/Cellar/wget/1.9.1 {}"_qs});
}

// The native Homebrew links its tools from /opt/homebrew/bin into its Cellar: those are
// updated by Homebrew, a tool of its own there is not.
TEST_F(PackageScanTest, NativeHomebrewToolsAreUpdatedByHomebrew)
{
    volume.machO(QStringLiteral("opt/homebrew/Cellar/ripgrep/14.1.0/bin/rg"),
                 QStringLiteral("arm64"));
    volume.link(QStringLiteral("opt/homebrew/bin/rg"),
                QStringLiteral("../Cellar/ripgrep/14.1.0/bin/rg"));
    volume.machO(QStringLiteral("opt/homebrew/bin/own-tool"), QStringLiteral("arm64"));
    // Named like the Cellar, but outside it.
    volume.machO(QStringLiteral("opt/homebrew/Cellar-old/bin/old"), QStringLiteral("arm64"));
    volume.link(QStringLiteral("opt/homebrew/bin/old"), QStringLiteral("../Cellar-old/bin/old"));

    ScanLocations locations;
    locations.root = dir.path();
    ScanOptions options;
    options.includeApplications = options.includeAudioPlugins = options.includeExtensions =
        options.includeLaunchServices = false;
    QStringList sources;
    for (const ScanItem &item : ScanEngine::scan(options, locations, {}, {}).items)
        sources.append(item.name + u' ' + serializedName(item.updateSource));
    sources.sort();
    EXPECT_EQ(sources,
              (QStringList{u"old developerID"_qs, u"own-tool developerID"_qs, u"rg homebrew"_qs}));
}

} // namespace
} // namespace archvane
