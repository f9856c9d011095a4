/*
 * Checks the chain that turns a scanned item into advice for the user. NativeCounterparts collects
 * keys for software that is present both natively and for Intel, and its recommendation() combines
 * an item's status, its Rosetta helpers and such a match into a Recommendation with an urgency, a
 * verdict and an advice text. StatusFilter then groups the urgencies for display. The expected
 * texts are mostly German, so the startup language is shared state: the one test that switches it
 * ends by setting German again.
 */
#include "model/native_counterparts.h"
#include "model/recommendation.h"
#include "model/status_filter.h"
#include "model/urgency.h"
#include "platform/strings.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

namespace archvane {
namespace {

TEST(Urgency, RawValuesTitlesSymbolsColours)
{
    struct Row {
        Urgency urgency;
        int raw;
        const char *name;
        const char *title;
        const char *symbol;
        const char *colour;
        bool needsAttention;
    };
    // The rows stand in raw value order, because the list built from them is compared with
    // allUrgencies() below. An urgency that is added there without a row here fails that
    // comparison.
    const Row rows[] = {
        {Urgency::breaksOnMacOS28, 0, "breaksOnMacOS28", "Benötigt Rosetta 2", "xmark.octagon.fill",
         "red", true},
        {Urgency::partiallyAffected, 1, "partiallyAffected", "Teilweise betroffen",
         "exclamationmark.triangle.fill", "yellow", true},
        {Urgency::switchToNative, 2, "switchToNative", "Native verfügbar", "arrow.2.squarepath",
         "blue", false},
        {Urgency::ready, 3, "ready", "Bereit", "checkmark.circle.fill", "green", false},
        {Urgency::alreadyBroken, 4, "alreadyBroken", "Läuft schon heute nicht", "minus.circle",
         "gray", false},
        {Urgency::unknown, 5, "unknown", "Unklar", "questionmark.circle", "gray", false},
    };
    QList<Urgency> expectedOrder;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        expectedOrder.append(row.urgency);
        EXPECT_EQ(rawValue(row.urgency), row.raw);
        // Together with the line above this proves a round trip, for example switchToNative to 2
        // and back.
        EXPECT_EQ(urgencyFromRawValue(row.raw), row.urgency);
        EXPECT_EQ(serializedName(row.urgency), QString::fromUtf8(row.name));
        EXPECT_EQ(title(row.urgency), QString::fromUtf8(row.title));
        EXPECT_EQ(symbolName(row.urgency), QString::fromUtf8(row.symbol));
        EXPECT_EQ(colourName(row.urgency), QString::fromUtf8(row.colour));
        EXPECT_EQ(needsAttention(row.urgency), row.needsAttention);
    }
    EXPECT_EQ(allUrgencies(), expectedOrder);
    // 6 and -1 lie just outside the valid range of 0 to 5. Both must give an empty optional
    // instead of being cast to an Urgency that does not exist.
    EXPECT_EQ(urgencyFromRawValue(6), std::nullopt);
    EXPECT_EQ(urgencyFromRawValue(-1), std::nullopt);
}

TEST(Recommendation, EveryVerdictAndAdviceForEveryInput)
{
    struct Expected {
        Urgency urgency;
        const char *verdict;
        const char *advice;
    };
    // Expected for a native item that has hidden Intel parts: the item itself keeps running, so
    // the advice is about the parts.
    const Expected partially{
        Urgency::partiallyAffected, "Läuft weiter – Intel-Teile benötigen Rosetta 2",
        "Die Haupt-App läuft nativ und startet weiterhin. Einzelne eingebettete Intel-Komponenten "
        "(z. B. Plugins oder Hilfsprozesse) benötigen jedoch Rosetta 2. Apple stellt Rosetta 2 bis "
        "einschließlich macOS 27 bereit; ab macOS 28 nur noch für einzelne alte Spiele – danach "
        "fehlen diese Komponenten. Prüfe beim Hersteller, ob es native Versionen gibt."};
    const Expected ready{Urgency::ready, "Bereit – läuft dauerhaft nativ",
                         "Läuft vollständig nativ auf Apple Silicon – auch auf macOS 27 und "
                         "neueren Versionen unproblematisch. Kein Rosetta erforderlich."};
    const Expected switchNative{
        Urgency::switchToNative, "Intel-Version – native Version ist bereits installiert",
        "Eine native (Apple-Silicon-)Version derselben Software ist bereits installiert – also "
        "kein Verlust. Diese Intel-Variante benötigt Rosetta 2 (laut Apple bis einschließlich "
        "macOS 27 verfügbar, ab macOS 28 nur noch für alte Spiele) und kann nach einer Prüfung "
        "entfernt werden."};
    const Expected breaks{
        Urgency::breaksOnMacOS28, "Benötigt Rosetta 2",
        "Diese App läuft nur über Rosetta 2 – die Übersetzung, mit der Intel-Programme auf Apple "
        "Silicon laufen. Laut Apple ist Rosetta 2 bis einschließlich macOS 27 verfügbar; ab macOS "
        "28 nur noch für einzelne ältere, nicht mehr gepflegte Spiele. Such rechtzeitig nach einer "
        "nativen Apple-Silicon-Version oder plane einen Ersatz."};
    // This is the text for 32-bit Intel and PowerPC code. It is the right one below because the
    // loop passes a report with an i386 slice.
    const Expected broken{Urgency::alreadyBroken, "Läuft schon heute nicht auf diesem Mac",
                          "Nur als 32-Bit-Intel oder PowerPC vorhanden – läuft auf Apple Silicon "
                          "ohnehin nicht, auch nicht mit Rosetta. Daran ändert macOS 27 nichts; "
                          "die App ist auf diesem Mac nicht nutzbar."};
    const Expected unclear{Urgency::unknown, "Konnte nicht eindeutig geprüft werden",
                           "Die Architektur konnte nicht eindeutig bestimmt werden (z. B. "
                           "Skript-Wrapper oder Datei nicht lesbar). Bitte manuell prüfen."};

    // Every status with all four flag combinations: each flag counts only for one status.
    const auto expectedFor = [&](CompatibilityStatus status, bool hidden,
                                 bool counterpart) -> const Expected & {
        // Returns references to the constants above, which outlive the lambda's calls. The unknown
        // status leaves the switch and takes the return at the end, so each path yields a value.
        switch (status) {
        case CompatibilityStatus::native:
            return hidden ? partially : ready;
        case CompatibilityStatus::needsRosetta:
            return counterpart ? switchNative : breaks;
        case CompatibilityStatus::incompatible:
            return broken;
        case CompatibilityStatus::unknown:
            break;
        }
        return unclear;
    };
    // The four statuses named in the switch, each with two values for both flags, make 16
    // combinations. Native with a counterpart but nothing hidden, for example, must still be
    // ready.
    for (CompatibilityStatus status : allCompatibilityStatuses()) {
        for (bool hidden : {false, true}) {
            for (bool counterpart : {false, true}) {
                SCOPED_TRACE(serializedName(status).toStdString() + (hidden ? " hidden" : "") +
                             (counterpart ? " counterpart" : ""));
                const Expected &expected = expectedFor(status, hidden, counterpart);
                // The same i386 report goes with each status, even with native. The status
                // argument decides the urgency; the report matters here for the wording of an
                // incompatible item.
                const Recommendation made = Recommendation::make(
                    status, hidden, counterpart, false, ArchitectureReport{{CPUArch::i386}, true});
                EXPECT_EQ(made.urgency, expected.urgency);
                EXPECT_EQ(made.verdict, QString::fromUtf8(expected.verdict));
                EXPECT_EQ(made.advice, QString::fromUtf8(expected.advice));
            }
        }
    }
    // Repeats two of the results with the trailing arguments left to their defaults: a counterpart
    // does not change a native item, and hidden helpers do not soften an Intel one.
    EXPECT_EQ(Recommendation::make(CompatibilityStatus::native, false, true).urgency,
              Urgency::ready);
    EXPECT_EQ(Recommendation::make(CompatibilityStatus::needsRosetta, true, false).urgency,
              Urgency::breaksOnMacOS28);
}

// The advice speaks of the item as what it is, in both languages: an app's texts are the
// app's, every other kind names itself and never says "app" (an environment is no app).
TEST(Recommendation, AdviceNamesWhatTheItemIs)
{
    const ArchitectureReport legacy{{CPUArch::i386}, true};
    // These are the three urgencies whose wording is checked for each kind. The counterpart flag
    // stays false below, because true would turn the needsRosetta row into switchToNative.
    const struct {
        CompatibilityStatus status;
        bool hidden;
        Urgency urgency;
    } cases[] = {{CompatibilityStatus::native, true, Urgency::partiallyAffected},
                 {CompatibilityStatus::needsRosetta, false, Urgency::breaksOnMacOS28},
                 {CompatibilityStatus::incompatible, false, Urgency::alreadyBroken}};
    // The language is set for the whole program, not for one call. As "en" comes last, English is
    // still active when the loop ends, and the first check after the loop relies on that.
    for (const char *language : {"de", "en"}) {
        setStartupLanguage(QLatin1String(language));
        for (ItemKind kind : allItemKinds()) {
            for (const auto &c : cases) {
                SCOPED_TRACE(std::string(language) + " " + serializedName(kind).toStdString() +
                             " " + serializedName(c.urgency).toStdString());
                const Recommendation made =
                    Recommendation::make(c.status, c.hidden, false, false, legacy, kind);
                EXPECT_EQ(made.urgency, c.urgency);
                // Either phrase will do, since the advice may name the item in one form or the
                // other.
                const bool names = made.advice.contains(thisItemPhrase(kind)) ||
                                   made.advice.contains(theItemPhrase(kind));
                // The partly affected app is the one exception: its German advice speaks of "Die
                // Haupt-App", the main app, and so need not contain either phrase.
                EXPECT_TRUE(names || (kind == ItemKind::application &&
                                      c.urgency == Urgency::partiallyAffected))
                    << made.advice.toStdString();
                if (kind != ItemKind::application) {
                    // The word boundaries let "Apple" pass while "app", "App" and "Haupt-App" are
                    // found, because a hyphen counts as a boundary. Without them, each text that
                    // mentions Apple would fail.
                    EXPECT_FALSE(made.advice.contains(QRegularExpression(
                        u"\\bapp\\b"_qs, QRegularExpression::CaseInsensitiveOption)))
                        << made.advice.toStdString();
                }
            }
        }
    }
    EXPECT_TRUE(Recommendation::make(CompatibilityStatus::needsRosetta, false, false, false, {},
                                     ItemKind::runtime)
                    .advice.startsWith(u"This runtime environment only runs through Rosetta 2"_qs));
    // Needed for the German check that follows, and for later tests in the same process that
    // compare German texts without setting a language themselves.
    setStartupLanguage(u"de"_qs);
    EXPECT_TRUE(Recommendation::make(CompatibilityStatus::needsRosetta, false, false, false, {},
                                     ItemKind::commandLineTool)
                    .advice.startsWith(u"Dieses Kommandozeilen-Tool läuft nur über Rosetta 2"_qs));
}

// Code that cannot run is told by what it is: only 32-bit Intel and PowerPC code is said to be
// that; 32-bit ARM, unknown CPUs and an Intel kernel extension have texts of their own.
TEST(Recommendation, IncompatibleAdviceFitsTheCause)
{
    // The values double as indexes into texts further down: legacy is 0, kernel is 1 and general
    // is 2. A change of order here must be repeated there.
    enum Cause { legacy, kernel, general };
    // A single slice outside 32-bit Intel and PowerPC rules out the legacy text, so i386 with arm
    // is general. The kernel flag comes before the slices: i386 alone is legacy, but with the flag
    // it is kernel.
    const struct {
        QList<CPUArch> architectures;
        bool kernelCode;
        Cause cause;
    } cases[] = {
        {{CPUArch::i386}, false, legacy},
        {{CPUArch::ppc, CPUArch::ppc64}, false, legacy},
        {{CPUArch::i386, CPUArch::ppc}, false, legacy},
        {{CPUArch::arm}, false, general},
        {{CPUArch::unknown}, false, general},
        {{CPUArch::i386, CPUArch::arm}, false, general},
        {{}, false, general}, // the status came from the helpers
        {{CPUArch::x86_64}, true, kernel},
        {{CPUArch::i386}, true, kernel},
    };
    // Checks the urgency and the verdict on each call, so the causes may differ in their advice
    // and in nothing else.
    const auto adviceFor = [](const QList<CPUArch> &architectures, bool kernelCode) {
        const Recommendation made =
            Recommendation::make(CompatibilityStatus::incompatible, false, false, false,
                                 ArchitectureReport{architectures, true, kernelCode});
        EXPECT_EQ(made.urgency, Urgency::alreadyBroken);
        EXPECT_EQ(made.verdict, u"Läuft schon heute nicht auf diesem Mac"_qs);
        return made.advice;
    };
    // One typical input per cause supplies the reference text, in the order of the enum. The table
    // is then compared with these texts, so the full wording need not be repeated here.
    const QString texts[] = {adviceFor({CPUArch::i386}, false), adviceFor({CPUArch::x86_64}, true),
                             adviceFor({CPUArch::arm}, false)};
    EXPECT_TRUE(texts[legacy].startsWith(u"Nur als 32-Bit-Intel oder PowerPC vorhanden"_qs));
    EXPECT_TRUE(texts[kernel].contains(u"Kernel-Erweiterung nur für Intel"_qs));
    EXPECT_FALSE(texts[general].contains(u"32-Bit-Intel oder PowerPC"_qs));
    // The two checks on "32-Bit-Intel oder PowerPC" already tell legacy from general. This one
    // makes sure that the kernel case does not share the general text.
    EXPECT_NE(texts[kernel], texts[general]);
    for (const auto &c : cases) {
        // Used for the trace message alone, which is why the kernel flag is left out of it and
        // added to the message by hand.
        const ArchitectureReport traced{c.architectures, true};
        SCOPED_TRACE(traced.summaryText().toStdString() + (c.kernelCode ? " kernel" : ""));
        EXPECT_EQ(adviceFor(c.architectures, c.kernelCode), texts[c.cause]);
    }
}

TEST(StatusFilter, NamesTitlesSymbolsTints)
{
    struct Row {
        StatusFilter filter;
        const char *name;
        const char *title;
        const char *symbol;
        const char *tint;
    };
    // The order counts here too: it is compared with allStatusFilters(), and the next test relies
    // on "all" and "needsAttention" being the first two.
    const Row rows[] = {
        {StatusFilter::all, "all", "Alle", "square.grid.2x2", "secondary"},
        {StatusFilter::needsAttention, "needsAttention", "Handlungsbedarf",
         "exclamationmark.triangle.fill", "orange"},
        {StatusFilter::breaksOnMacOS28, "breaksOnMacOS28", "Benötigt Rosetta 2", "circle.fill",
         "red"},
        {StatusFilter::partiallyAffected, "partiallyAffected", "Teilweise betroffen", "circle.fill",
         "yellow"},
        {StatusFilter::switchToNative, "switchToNative", "Native verfügbar", "circle.fill", "blue"},
        {StatusFilter::ready, "ready", "Bereit", "circle.fill", "green"},
        {StatusFilter::notRelevant, "notRelevant", "Kein Rosetta-Thema", "minus.circle",
         "secondary"},
    };
    QList<StatusFilter> expectedOrder;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        expectedOrder.append(row.filter);
        EXPECT_EQ(serializedName(row.filter), QString::fromUtf8(row.name));
        // The serialized name must lead back to the same filter.
        EXPECT_EQ(statusFilterFromSerialized(QString::fromUtf8(row.name)), row.filter);
        EXPECT_EQ(title(row.filter), QString::fromUtf8(row.title));
        EXPECT_EQ(symbolName(row.filter), QString::fromUtf8(row.symbol));
        EXPECT_EQ(tintName(row.filter), QString::fromUtf8(row.tint));
    }
    EXPECT_EQ(allStatusFilters(), expectedOrder);
    // Differs from the real name only in the case of "os". The lookup is exact and returns an
    // empty optional rather than a near match.
    EXPECT_EQ(statusFilterFromSerialized(QStringLiteral("breaksOnMacos28")), std::nullopt);
}

TEST(StatusFilter, MembershipAndCountsOfTheUrgencyTable)
{
    // Urgencies 0, 0, 1, 2, 3, 4, 5.
    const QList<Urgency> urgencies{
        Urgency::breaksOnMacOS28, Urgency::breaksOnMacOS28, Urgency::partiallyAffected,
        Urgency::switchToNative,  Urgency::ready,           Urgency::alreadyBroken,
        Urgency::unknown};
    // needsAttention counts 2 + 1 = 3, from the breaking and the partly affected entries.
    // notRelevant takes in both alreadyBroken and unknown, which makes 2. The last five counts add
    // up to 2 + 1 + 1 + 1 + 2 = 7, the number of entries.
    const std::map<StatusFilter, int> expectedCounts{{StatusFilter::all, 7},
                                                     {StatusFilter::needsAttention, 3},
                                                     {StatusFilter::breaksOnMacOS28, 2},
                                                     {StatusFilter::partiallyAffected, 1},
                                                     {StatusFilter::switchToNative, 1},
                                                     {StatusFilter::ready, 1},
                                                     {StatusFilter::notRelevant, 2}};
    for (StatusFilter filter : allStatusFilters()) {
        int count = 0;
        for (Urgency urgency : urgencies)
            count += includes(filter, urgency) ? 1 : 0;
        // at() throws for a filter that has no entry in the map, so a new filter cannot slip
        // through without an expected count.
        EXPECT_EQ(count, expectedCounts.at(filter)) << serializedName(filter).toStdString();
    }
    // Filters 2 to 6 partition the urgencies; "all" holds everything.
    for (Urgency urgency : allUrgencies()) {
        int partitions = 0;
        // mid(2) skips "all" and "needsAttention", which overlap with the others: breaksOnMacOS28
        // is in both of them and in its own filter. Exactly one of the remaining filters must
        // accept each urgency.
        for (StatusFilter filter : allStatusFilters().mid(2))
            partitions += includes(filter, urgency) ? 1 : 0;
        EXPECT_EQ(partitions, 1) << serializedName(urgency).toStdString();
        EXPECT_TRUE(includes(StatusFilter::all, urgency));
        // Ties the filter to the needsAttention() function, so that the two definitions cannot
        // drift apart.
        EXPECT_EQ(includes(StatusFilter::needsAttention, urgency), needsAttention(urgency));
    }
    // Goes through Recommendation::make instead of naming alreadyBroken, which also covers the
    // step from status to urgency: software that cannot run anyway is no reason to act.
    const Urgency incompatible =
        Recommendation::make(CompatibilityStatus::incompatible, false, false).urgency;
    EXPECT_FALSE(includes(StatusFilter::needsAttention, incompatible));
    EXPECT_TRUE(includes(StatusFilter::notRelevant, incompatible));
}

// Builds an item by hand, without a scan. The path is derived from the name and ends in .app for
// each kind; members that are not set here, such as updateSource and rosettaHelpers, keep their
// defaults until a test fills them.
ScanItem makeItem(const QString &name, CompatibilityStatus status,
                  std::optional<QString> bundleIdentifier, ItemKind kind = ItemKind::application)
{
    ScanItem item;
    item.name = name;
    item.path = QStringLiteral("/Applications/") + name + QStringLiteral(".app");
    item.kind = kind;
    item.status = status;
    item.bundleIdentifier = std::move(bundleIdentifier);
    return item;
}

TEST(NativeCounterparts, PairsByBundleIdentifierAndByNameAndKind)
{
    // The two copies share an identifier but not a name, so they can pair through the identifier
    // alone.
    const ScanItem armCopy = makeItem(QStringLiteral("Demo"), CompatibilityStatus::native,
                                      QStringLiteral("com.example.Demo"));
    const ScanItem intelCopy =
        makeItem(QStringLiteral("Demo (Intel)"), CompatibilityStatus::needsRosetta,
                 QStringLiteral("com.example.Demo"));
    // Different identifiers, names differing only in case.
    const ScanItem nativeEditor =
        makeItem(QStringLiteral("Ödit"), CompatibilityStatus::native, QStringLiteral("a.native"));
    // The letter Ö is outside ASCII, so the names match only if the case is folded for Unicode.
    // Both then give the key "nk:ödit|application".
    const ScanItem intelEditor = makeItem(QStringLiteral("öDIT"), CompatibilityStatus::needsRosetta,
                                          QStringLiteral("b.intel"));
    // Same name, other kind: not a pair.
    const ScanItem tool = makeItem(QStringLiteral("Tool"), CompatibilityStatus::native,
                                   std::nullopt, ItemKind::commandLineTool);
    const ScanItem toolApp =
        makeItem(QStringLiteral("Tool"), CompatibilityStatus::needsRosetta, std::nullopt);
    // Incompatible and unknown items never make a key.
    const ScanItem oldGame =
        makeItem(QStringLiteral("Game"), CompatibilityStatus::incompatible, QStringLiteral("g"));
    // Shares the name, the kind and the identifier "g" with the incompatible copy, so either key
    // would pair them if that copy counted as native.
    const ScanItem intelGame =
        makeItem(QStringLiteral("Game"), CompatibilityStatus::needsRosetta, QStringLiteral("g"));
    // An identifier present but unpaired falls back to the name key.
    const ScanItem nameOnly =
        makeItem(QStringLiteral("Synth"), CompatibilityStatus::native, std::nullopt);
    const ScanItem nameOnlyIntel =
        makeItem(QStringLiteral("synth"), CompatibilityStatus::needsRosetta,
                 QStringLiteral("com.example.synth"));

    const auto counterparts =
        NativeCounterparts::fromItems({armCopy, intelCopy, nativeEditor, intelEditor, tool, toolApp,
                                       oldGame, intelGame, nameOnly, nameOnlyIntel});
    // A key needs a native and an Intel item. Demo gives no name key, because "Demo" and "Demo
    // (Intel)" differ; Synth gives no identifier key, because its native copy has none. Names are
    // lowercased in a key and followed by the kind, while identifiers keep their case.
    EXPECT_EQ(counterparts.keys(), (QSet<QString>{QStringLiteral("bid:com.example.Demo"),
                                                  QStringLiteral("nk:ödit|application"),
                                                  QStringLiteral("nk:synth|application")}));

    struct Row {
        // Points at the items declared above, so they have to stay in scope while the rows are
        // used.
        const ScanItem *item;
        bool hasCounterpart;
        Urgency urgency;
    };
    // A match is reported for both sides of a pair, but it changes the urgency of the Intel side
    // alone: armCopy has a counterpart and remains ready, while intelCopy moves from
    // breaksOnMacOS28 to switchToNative.
    const Row rows[] = {
        {&armCopy, true, Urgency::ready},
        {&intelCopy, true, Urgency::switchToNative},
        {&nativeEditor, true, Urgency::ready},
        {&intelEditor, true, Urgency::switchToNative},
        {&tool, false, Urgency::ready},
        {&toolApp, false, Urgency::breaksOnMacOS28},
        {&oldGame, false, Urgency::alreadyBroken},
        {&intelGame, false, Urgency::breaksOnMacOS28},
        {&nameOnly, true, Urgency::ready},
        {&nameOnlyIntel, true, Urgency::switchToNative},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.item->name.toStdString());
        EXPECT_EQ(counterparts.hasNativeCounterpart(*row.item), row.hasCounterpart);
        EXPECT_EQ(counterparts.recommendation(*row.item).urgency, row.urgency);
    }
}

// Packages of a folder scan pair by bundle identifier only: a native "bin" folder of one keg
// says nothing of an Intel "bin" of another, nor one project's module of another's.
TEST(NativeCounterparts, PackagesPairOnlyByBundleIdentifier)
{
    // Fixes the kind to package, so that the items below differ only in name, status and
    // identifier.
    const auto package = [](const char *name, CompatibilityStatus status,
                            std::optional<QString> bundleIdentifier) {
        return makeItem(QLatin1String(name), status, std::move(bundleIdentifier),
                        ItemKind::package);
    };
    const ScanItem nativeBin = package("bin", CompatibilityStatus::native, std::nullopt);
    const ScanItem intelBin = package("bin", CompatibilityStatus::needsRosetta, std::nullopt);
    const ScanItem nativeModule = package("fsevents", CompatibilityStatus::native, std::nullopt);
    const ScanItem intelModule =
        package("fsevents", CompatibilityStatus::needsRosetta, std::nullopt);
    const ScanItem nativeBundle =
        package("Viewer", CompatibilityStatus::native, QStringLiteral("com.example.viewer"));
    const ScanItem intelBundle =
        package("Viewer", CompatibilityStatus::needsRosetta, QStringLiteral("com.example.viewer"));
    const auto counterparts = NativeCounterparts::fromItems(
        {nativeBin, intelBin, nativeModule, intelModule, nativeBundle, intelBundle});
    // For two applications called "bin" the name rule would give the key "nk:bin|application"; for
    // packages no such key may appear. The Viewer pair also leaves just its identifier key,
    // although its names are equal.
    EXPECT_EQ(counterparts.keys(), QSet<QString>{QStringLiteral("bid:com.example.viewer")});
    EXPECT_EQ(counterparts.recommendation(intelBin).urgency, Urgency::breaksOnMacOS28);
    EXPECT_EQ(counterparts.recommendation(intelModule).urgency, Urgency::breaksOnMacOS28);
    EXPECT_EQ(counterparts.recommendation(intelBundle).urgency, Urgency::switchToNative);
}

// An Intel Homebrew formula is known by the tools it installs too: a native tool of the same
// name pairs with it when the formula installs it in bin or sbin, not from anywhere else.
TEST(NativeCounterparts, AHomebrewFormulaIsKnownByItsBinAndSbinTools)
{
    // The tool is called "tool" and the formula below "toolkit", and neither has an identifier.
    // Their own keys therefore cannot match, and a pair can come only from the installed paths.
    const ScanItem nativeTool = makeItem(QStringLiteral("tool"), CompatibilityStatus::native,
                                         std::nullopt, ItemKind::commandLineTool);
    // The path must begin with bin/ or sbin/, so "libexec/bin/tool" does not count. Each tool
    // needs a native partner: "bin/other" has none and spoils the pair, whereas "bin/tool" and
    // "sbin/tool" are both answered by the one native tool.
    const struct {
        const char *installed;
        UpdateSource source;
        bool pairs;
    } cases[] = {
        {"bin/tool", UpdateSource::homebrew, true},
        {"sbin/tool", UpdateSource::homebrew, true},
        {"lib/tool", UpdateSource::homebrew, false},
        {"libexec/bin/tool", UpdateSource::homebrew, false},
        {"tool", UpdateSource::homebrew, false},
        {"bin/tool", UpdateSource::unknown, false}, // only a formula is known by its tools
        // One native tool stands in for that tool, not for the others of the formula.
        {"bin/tool bin/other", UpdateSource::homebrew, false},
        {"bin/tool sbin/tool", UpdateSource::homebrew, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.installed);
        ScanItem formula = makeItem(QStringLiteral("toolkit"), CompatibilityStatus::needsRosetta,
                                    std::nullopt, ItemKind::commandLineTool);
        formula.updateSource = c.source;
        // The paths are separated by spaces in the table. The library put in front is present in
        // each case and must neither count as a tool nor prevent a pair: the first row pairs in
        // spite of it.
        formula.rosettaHelpers = QStringList{QStringLiteral("lib/libtool.dylib")} +
                                 QString::fromLatin1(c.installed).split(u' ');
        const auto counterparts = NativeCounterparts::fromItems({nativeTool, formula});
        EXPECT_EQ(counterparts.hasNativeCounterpart(formula), c.pairs);
        // The formula has helpers in each case, yet it is never partly affected, because that
        // urgency belongs to native items.
        EXPECT_EQ(counterparts.recommendation(formula).urgency,
                  c.pairs ? Urgency::switchToNative : Urgency::breaksOnMacOS28);
    }
}

TEST(NativeCounterparts, HiddenHelpersMakeANativeItemPartiallyAffected)
{
    ScanItem item = makeItem(QStringLiteral("Host"), CompatibilityStatus::native, std::nullopt);
    item.rosettaHelpers = {QStringLiteral("Contents/PlugIns/Old.bundle/Contents/MacOS/Old")};
    // A default-constructed NativeCounterparts knows no pairs, so the result comes from the item
    // alone. A non-empty rosettaHelpers list is what makes the native item count as having hidden
    // Intel parts.
    EXPECT_EQ(NativeCounterparts().recommendation(item).urgency, Urgency::partiallyAffected);
    item.status = CompatibilityStatus::needsRosetta; // helpers of an Intel item change nothing
    EXPECT_EQ(NativeCounterparts().recommendation(item).urgency, Urgency::breaksOnMacOS28);
}

} // namespace
} // namespace archvane
