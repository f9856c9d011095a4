/*
 * Builds ten scan items by hand and returns them by value, so a test that edits its list leaves
 * the next caller's untouched. A field that is not set keeps the default of its type, which is how
 * absent values get into the list. The scan cache tests save and load all of it and search the
 * saved bytes for some exact paths, kinds and results, so a text changed here can break a test
 * there.
 */
#include "report_items.h"

namespace archvane::test {

QList<ScanItem> reportItems()
{
    ScanItem intel;
    intel.name = QStringLiteral("Foo; Bar");
    intel.path = QStringLiteral("/Applications/Foo; Bar.app");
    intel.kind = ItemKind::application;
    intel.architecture = {{CPUArch::x86_64}, true};
    intel.status = CompatibilityStatus::needsRosetta;
    intel.rosettaHelpers = {QStringLiteral("Contents/Helpers/agent")};
    intel.bundleIdentifier = QStringLiteral("com.acme.foobar");
    intel.version = QStringLiteral("2.0 \"beta\"");
    intel.buildNumber = QStringLiteral("200");
    intel.vendor = QStringLiteral("Acme \"Labs\"");
    intel.teamIdentifier = QStringLiteral("ACME123456");
    intel.categoryDescription = QStringLiteral("Produktivität");
    intel.sizeOnDisk = 123456789;
    intel.updateSource = UpdateSource::developerID;
    intel.updateResult = UpdateCheckResult::updateAvailable(QStringLiteral("2.1"));

    ScanItem mixer;
    mixer.name = QStringLiteral("Mixer");
    mixer.path = QStringLiteral("/Applications/Mixer.app");
    mixer.kind = ItemKind::application;
    mixer.architecture = {{CPUArch::x86_64, CPUArch::arm64}, true};
    mixer.status = CompatibilityStatus::native;
    mixer.rosettaHelpers = {QStringLiteral("Contents/PlugIns/Old.bundle/Contents/MacOS/Old"),
                            QStringLiteral("Contents/Helpers/legacy")};
    mixer.bundleIdentifier = QStringLiteral("de.example.mixer");
    mixer.version = QStringLiteral("5.0");
    mixer.vendor = QStringLiteral("Example GmbH");
    // A real line feed inside a value. The cache is compact JSON on a single line and its test
    // looks for line feed bytes, so this one has to be written as an escape.
    mixer.categoryDescription = QStringLiteral("Musik\nAudio");
    mixer.sizeOnDisk = 0;
    mixer.updateSource = UpdateSource::sparkle;
    mixer.sparkleFeedURL = QStringLiteral("https://example.de/appcast.xml");
    mixer.updateResult = UpdateCheckResult::upToDate(QStringLiteral("5.0"));
    // A plug-in and one more file inside that start like Mach-O but cannot be read.
    mixer.damage = QStringLiteral("Contents/PlugIns/Cut.bundle/Contents/MacOS/Cut: "
                                  "mach_header reicht über das Dateiende hinaus (+1)");

    // Not Mach-O, every optional value absent.
    ScanItem script;
    script.name = QStringLiteral("launch-script");
    script.path = QStringLiteral("/usr/local/bin/launch-script");
    script.kind = ItemKind::commandLineTool;
    script.architecture = ArchitectureReport::notMachO();
    script.status = CompatibilityStatus::unknown;
    script.updateSource = UpdateSource::unsigned_;

    ScanItem game;
    game.name = QStringLiteral("Old Game");
    game.path = QStringLiteral("/Applications/Old Game.app");
    game.kind = ItemKind::application;
    game.architecture = {{CPUArch::i386}, true};
    game.status = CompatibilityStatus::incompatible;
    game.vendor = QStringLiteral("Retro");
    game.updateSource = UpdateSource::developerID;
    game.updateResult = UpdateCheckResult::failed(QStringLiteral("Zeitüberschreitung"));

    // Sorts before "Foo; Bar" only when letter case is ignored; no vendor; a user's.
    ScanItem tool;
    // Compared by character code, 'a' (97) comes after 'F' (70) and even 'Z' (90), so this name
    // would land behind "Zettel"; with case ignored it comes before both.
    tool.name = QStringLiteral("alpha-tool");
    tool.path = QStringLiteral("/Users/anna/.local/bin/alpha-tool");
    tool.owner = QStringLiteral("anna");
    tool.kind = ItemKind::commandLineTool;
    tool.architecture = {{CPUArch::x86_64}, true};
    tool.status = CompatibilityStatus::needsRosetta;
    tool.updateSource = UpdateSource::unsigned_;
    // The only item with this result. The cache's damaged-file test replaces its JSON form and
    // requires that the bytes changed, so one such item has to stay in the list.
    tool.updateResult = UpdateCheckResult::noFeed();

    ScanItem store;
    store.name = QStringLiteral("Zettel");
    store.path = QStringLiteral("/Applications/Zettel.app");
    store.kind = ItemKind::application;
    store.architecture = {{CPUArch::x86_64}, true};
    store.status = CompatibilityStatus::needsRosetta;
    store.bundleIdentifier = QStringLiteral("com.example.zettel");
    store.vendor = QStringLiteral("Zettel AG");
    store.updateSource = UpdateSource::macAppStore;

    // Names from a hostile volume: cells a spreadsheet would run as formulas.
    ScanItem formula;
    // Besides the leading equals sign, the name holds quotes and semicolons, so a CSV cell needs
    // quoting as well as defusing. The path below begins with a slash and is no formula.
    formula.name = QStringLiteral("=HYPERLINK(\"https://evil.example/x\";\"Klick\")");
    formula.path = QStringLiteral("/Applications/=HYPERLINK.app");
    formula.kind = ItemKind::application;
    formula.architecture = {{CPUArch::x86_64}, true};
    formula.status = CompatibilityStatus::needsRosetta;
    // Together with the name, the fields from here to the category cover six first characters: = +
    // @ - tab and carriage return. After the last two, the equals sign comes second.
    formula.vendor = QStringLiteral("+49 Hotline");
    formula.teamIdentifier = QStringLiteral("@SUM(A1)");
    formula.version = QStringLiteral("-1");
    formula.buildNumber = QStringLiteral("\t=1+2");
    formula.categoryDescription = QStringLiteral("\r=cmd|' /C calc'!A0");
    formula.updateSource = UpdateSource::developerID;

    // Markdown marks, line breaks and terminal commands in a name and a vendor.
    ScanItem markup;
    // ESC ]0; up to the BEL sets a terminal's window title and ESC [2J clears its screen, so this
    // name printed raw would act on the terminal.
    markup.name = QStringLiteral("Mark\r# Up *1* _2_ `3` [4](https://evil.example) <b>5</b> "
                                 "~~6~~ | \\7\n- \x1b]0;pwned\x07\x1b[2J");
    markup.path = QStringLiteral("/Applications/Mark Up.app");
    markup.kind = ItemKind::application;
    markup.architecture = {{CPUArch::arm64}, true};
    markup.status = CompatibilityStatus::native;
    markup.rosettaHelpers = {QStringLiteral("Contents/Helpers/x86\rhelper")};
    // U+0085 is the next-line control, a line break that a filter for \r and \n alone lets
    // through.
    markup.vendor = QStringLiteral("Ven\ndor_[x]\u0085#");
    markup.updateSource = UpdateSource::unsigned_;

    // An Intel-only kernel extension: it cannot run at all.
    ScanItem kext;
    kext.name = QStringLiteral("OldAudio");
    kext.path = QStringLiteral("/Library/Extensions/OldAudio.kext");
    kext.kind = ItemKind::systemExtension;
    kext.architecture = {{CPUArch::x86_64}, true, true};
    // Taken from the report instead of written out as in the other items, so it follows the third
    // value above, which this item alone sets.
    kext.status = kext.architecture.status();
    kext.vendor = QStringLiteral("Altbau Software");
    kext.updateSource = UpdateSource::developerID;

    // An Intel Homebrew formula with the kegs of older versions left beside the one in use.
    ScanItem keg;
    keg.name = QStringLiteral("wget");
    keg.path = QStringLiteral("/usr/local/Cellar/wget/1.21.4");
    keg.kind = ItemKind::commandLineTool;
    keg.architecture = {{CPUArch::x86_64}, true};
    keg.status = CompatibilityStatus::needsRosetta;
    keg.version = QStringLiteral("1.21.4");
    keg.leftoverVersions = {QStringLiteral("1.20.3"), QStringLiteral("1.21.3")};
    keg.updateSource = UpdateSource::homebrew;

    // Not the order of the definitions (store comes before tool), nor sorted by name with or
    // without letter case, so sorted output shows that sorting took place. Tests use the first
    // item by its position.
    return {intel, mixer, script, game, store, tool, formula, markup, kext, keg};
}

} // namespace archvane::test
