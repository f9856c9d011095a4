/*
 * Lays out runtime folders and driver files on a temporary volume, then compares what the scan
 * code makes of them with expected rows of text. findRuntimes turns the volume and a list of home
 * folders into named runtimes, and runtimeItem turns one of those into a scan item, or into
 * nothing when there is none to show. The driver test goes through ScanEngine::scan instead, with
 * most groups switched off. Each test builds its volume completely before it looks at it, and
 * shares no state with the others.
 */
#include "scan/runtimes.h"

#include "scan/scan_engine.h"
#include "support/qt_printers.h"
#include "support/volume_builder.h"

#include <QFileInfo>
#include <QHash>

#include <gtest/gtest.h>

namespace archvane {
namespace {

using test::TempDir;
using test::VolumeBuilder;

TEST(RuntimesTest, EachVersionAndEnvironmentIsOneNamedRuntime)
{
    TempDir dir;
    VolumeBuilder volume(dir);
    // Two of these folders must give no runtime: envs/no-meta and anaconda3 lack a conda-meta
    // folder, which is what marks a conda environment here.
    for (const char *folder :
         {"Users/anna/.pyenv/versions/3.8.10", "Users/anna/.rbenv/versions/3.2.2",
          "Users/anna/.nvm/versions/node/v18.17.0", "Users/anna/.asdf/installs/python/3.11.4",
          "Users/anna/.rustup/toolchains/stable-x86_64-apple-darwin",
          "Library/Frameworks/Python.framework/Versions/3.8", "Users/anna/miniconda3/conda-meta",
          "Users/anna/miniconda3/envs/legacy/conda-meta", "Users/anna/miniconda3/envs/no-meta",
          "Users/anna/anaconda3/bin"})
        volume.folder(QLatin1String(folder));
    // A second way to the 3.8 folder. The expected list holds "Python 3.8 (python.org)" once, so
    // the link must not count as another version.
    volume.link("Library/Frameworks/Python.framework/Versions/Current", "3.8");
    const ScanLocations locations{dir.path(), std::nullopt};
    QStringList names;
    for (const RuntimeFolder &runtime :
         findRuntimes(ScanVolume(locations), {dir.file("Users/anna")}))
        names.append(runtime.name);
    // Compared without sorting, so the order of the kinds is checked too: rustup comes before asdf
    // although its folder was made later. The names also show the rewriting: "v18.17.0" loses its
    // "v", while asdf's "python" keeps the spelling of its folder.
    EXPECT_EQ(names,
              (QStringList{"Python 3.8.10 (pyenv)", "Ruby 3.2.2 (rbenv)", "Node.js 18.17.0 (nvm)",
                           "Rust stable-x86_64-apple-darwin (rustup)", "python 3.11.4 (asdf)",
                           "Python 3.8 (python.org)", "conda: base", "conda: legacy"}));
}

TEST(RuntimesTest, ARuntimeIsAnItemOfItsProgramsAndCondaSaysWhatItWasBuiltFor)
{
    TempDir dir;
    VolumeBuilder volume(dir);
    volume.machO("Users/anna/.pyenv/versions/3.8.10/bin/python3.8", "x86_64");
    volume.machO("Users/anna/miniconda3/bin/python3.11", "arm64");
    // The "subdir" value decides for conda: osx-arm64 gives native, and osx-64 gives needsRosetta
    // even where the program itself is arm64. The "{}" of the legacy environment says nothing, so
    // there the x86_64 program decides.
    volume.file("Users/anna/miniconda3/conda-meta/python.json",
                "{\n  \"name\": \"python\",\n  \"subdir\": \"osx-arm64\"\n}\n");
    volume.machO("Users/anna/miniconda3/envs/legacy/bin/python3.7", "x86_64");
    volume.file("Users/anna/miniconda3/envs/legacy/conda-meta/python.json", "{}");
    volume.machO("Users/anna/miniconda3/envs/rosetta/bin/python3.9", "arm64");
    volume.file("Users/anna/miniconda3/envs/rosetta/conda-meta/python.json",
                "{\n  \"name\": \"python\",\n  \"subdir\": \"osx-64\"\n}\n");
    // A version folder without programs is still found by findRuntimes, but runtimeItem returns
    // nothing for it, hence the row "Python empty (pyenv) none".
    volume.folder("Users/anna/.pyenv/versions/empty/bin");
    // Its size is that of all its files, as a bundle's: not only the programs.
    volume.file("Users/anna/.pyenv/versions/3.8.10/lib/python3.8/os.py", QByteArray(3000, 'x'));
    // Neither this link nor the 7000 bytes under .git are in the expected size, which adds up just
    // python3.8 and os.py.
    volume.link("Users/anna/.pyenv/versions/3.8.10/lib/linked.py", "python3.8/os.py");
    volume.file("Users/anna/.pyenv/versions/3.8.10/.git/objects/pack", QByteArray(7000, 'x'));
    const auto sizeOf = [&dir](std::initializer_list<const char *> files) {
        qint64 size = 0;
        for (const char *file : files)
            size += QFileInfo(dir.file(QLatin1String(file))).size();
        return size;
    };
    // The base entry names its own two files only. Its folder also contains envs/legacy and
    // envs/rosetta, whose files are counted in their own entries and must not be added here.
    const QHash<QString, qint64> sizes{
        {"Python 3.8.10 (pyenv)",
         sizeOf({"Users/anna/.pyenv/versions/3.8.10/bin/python3.8",
                 "Users/anna/.pyenv/versions/3.8.10/lib/python3.8/os.py"})},
        {"conda: base", sizeOf({"Users/anna/miniconda3/bin/python3.11",
                                "Users/anna/miniconda3/conda-meta/python.json"})},
        {"conda: legacy", sizeOf({"Users/anna/miniconda3/envs/legacy/bin/python3.7",
                                  "Users/anna/miniconda3/envs/legacy/conda-meta/python.json"})},
        {"conda: rosetta", sizeOf({"Users/anna/miniconda3/envs/rosetta/bin/python3.9",
                                   "Users/anna/miniconda3/envs/rosetta/conda-meta/python.json"})},
    };
    const ScanVolume scanVolume(ScanLocations{dir.path(), std::nullopt});
    QStringList rows;
    for (const RuntimeFolder &runtime : findRuntimes(scanVolume, {dir.file("Users/anna")})) {
        const auto item = runtimeItem(scanVolume, runtime);
        // The last field lists the programs that need Rosetta. It is empty for "conda: base" and
        // "conda: rosetta", so their expected rows end in a space.
        rows.append(item ? QStringLiteral("%1 %2 %3 %4")
                               .arg(item->name, serializedName(item->kind),
                                    serializedName(item->status), item->rosettaHelpers.join(','))
                         : runtime.name + QStringLiteral(" none"));
        if (item) {
            // The two fallbacks differ on purpose: an item without a size gives -1 and a name
            // missing from the table gives 0, so neither gap can pass as a match.
            EXPECT_EQ(item->sizeOnDisk.value_or(-1), sizes.value(item->name))
                << item->name.toStdString();
        }
    }
    // The environments are no part of the base installation.
    rows.sort(); // environments come in listing order
    EXPECT_EQ(rows, (QStringList{"Python 3.8.10 (pyenv) runtime needsRosetta bin/python3.8",
                                 "Python empty (pyenv) none", "conda: base runtime native ",
                                 "conda: legacy runtime needsRosetta bin/python3.7",
                                 "conda: rosetta runtime needsRosetta "}));
}

TEST(RuntimesTest, DriverFiltersThatArePlainProgramsAreItems)
{
    TempDir dir;
    VolumeBuilder volume(dir);
    // Of the two Intel filters only this one is expected as an item; pstoaltbau, five folders
    // further down, lies too deep to be found.
    volume.machO("Library/Printers/Altbau/Filters/rastertoaltbau", "x86_64");
    volume.machO("Library/Printers/Altbau/Filters/Deep/er/than/bundles/go/pstoaltbau", "x86_64");
    volume.file("Library/Printers/Altbau/PPDs/Altbau.ppd", "*PPD-Adobe: \"4.3\"\n");
    volume.script("Library/Printers/Altbau/Filters/altbau-wrapper");
    volume.application("Library/Printers/Altbau/Utility.app", "x86_64");
    volume.machO("Library/Image Capture/Devices/Scanner/scanhelper", "arm64");
    // Leads to scanhelper, which is expected once and under its own path, not under the link's.
    volume.link("Library/Image Capture/TWAIN Data Sources/linked", "../Devices/Scanner/scanhelper");
    // Elsewhere in the group a loose program is no item: a game's files belong to the game.
    volume.machO("Library/Input Methods/loose", "x86_64");

    ScanOptions options;
    // Flags not named here keep their defaults, so the rows below come from what is still switched
    // on.
    options.includeApplications = options.includeAudioPlugins = options.includeExtensions =
        options.includeLaunchServices = options.includeCommandLineTools = false;
    QStringList rows;
    // Cutting off the volume's path and the slash after it leaves "Library/...", which is the same
    // wherever the temporary folder lies.
    for (const ScanItem &item : ScanEngine::scan(options, {dir.path(), std::nullopt}, {}, {}).items)
        rows.append(QStringLiteral("%1 %2 %3")
                        .arg(item.path.mid(dir.path().size() + 1), serializedName(item.kind),
                             serializedName(item.status)));
    rows.sort();
    // The PPD file, the wrapper script and the loose input method are absent. Utility.app appears
    // once, as an application, and the program inside it gets no row.
    EXPECT_EQ(rows,
              (QStringList{
                  "Library/Image Capture/Devices/Scanner/scanhelper systemExtension native",
                  "Library/Printers/Altbau/Filters/rastertoaltbau systemExtension needsRosetta",
                  "Library/Printers/Altbau/Utility.app application needsRosetta",
              }));
}

} // namespace
} // namespace archvane
