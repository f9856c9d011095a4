/*
 * Checks the sidebar as a view of the coordinator: items, filters and facts about the machine or
 * scanned volume go in, and rows with names, counts and an active mark come out. Each test builds
 * its own harness and sidebar, finds rows by names such as "status:ready" or "vendor:Acme", clicks
 * them and reads the effect from the coordinator's results and its log of events. The row prefix
 * tells the sections apart. Rows may be replaced when the set of rows changes, so they are looked
 * up again after such a change.
 */
#include "ui/sidebar_view.h"
#include "ui/toolkit/plain_button.h"
#include "ui/toolkit/styled_label.h"
#include "ui/toolkit/symbol_view.h"
#include "ui_harness.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace archvane {
namespace {

using test::makeItem;
using test::UiHarness;

// Two items need Rosetta (App A and tool) and two are ready (App B and App C). Three are
// applications and one is a command line tool. Acme has three items but only two applications, so
// a vendor count that ignored the kind filter would show 3 instead of 2.
QList<ScanItem> mixedItems()
{
    return {
        makeItem(
            {.name = u"App A"_s, .status = CompatibilityStatus::needsRosetta, .vendor = u"Acme"_s}),
        makeItem({.name = u"App B"_s, .vendor = u"Zeta"_s}),
        makeItem({.name = u"App C"_s, .vendor = u"Acme"_s}),
        makeItem({.name = u"tool"_s,
                  .status = CompatibilityStatus::needsRosetta,
                  .kind = ItemKind::commandLineTool,
                  .vendor = u"Acme"_s})};
}

// The row must exist and hold a label with the object name "count"; neither is checked here, so a
// test asserts the row first where it may be absent.
QString countOf(PlainButton *row) { return row->findChild<StyledLabel *>(u"count"_s)->text(); }

// Looks the row up by name on each call, as an earlier click may have replaced it. A failed ASSERT
// leaves only this helper, not the test that called it.
void click(SidebarView &sidebar, const QString &name)
{
    PlainButton *row = sidebar.row(name);
    ASSERT_NE(row, nullptr) << name.toStdString();
    QTest::mouseClick(row, Qt::LeftButton);
}

TEST(SidebarTest, BeforeAnyScanOnlySystemAndStatus)
{
    UiHarness harness;
    SidebarView sidebar(harness.coordinator());
    // Status rows are there even with nothing to count and then show 0, unlike the kind rows,
    // which come with the items.
    for (StatusFilter filter : allStatusFilters()) {
        PlainButton *row = sidebar.row(u"status:"_s + serializedName(filter));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(countOf(row), u"0"_s);
    }
    EXPECT_TRUE(sidebar.row(u"status:all"_s)->property("active").toBool());
    EXPECT_EQ(sidebar.row(u"kind:all"_s), nullptr);
    EXPECT_EQ(sidebar.findChild<PlainButton *>(u"vendors-disclosure"_s), nullptr);

    // The facts of this machine, as the coordinator probed them.
    const SystemInfo &system = harness.coordinator().systemInfo();
    auto *cpu = sidebar.findChild<SymbolLabel *>(u"system:processor"_s);
    auto *rosetta = sidebar.findChild<SymbolLabel *>(u"system:rosetta"_s);
    // Both labels are dereferenced on either platform, so the test stops here if one is absent.
    ASSERT_TRUE(cpu && rosetta);
#ifdef __APPLE__
    // Expected texts are derived from the probed facts, so the test holds on either kind of Mac.
    EXPECT_EQ(cpu->title(), system.isAppleSilicon ? u"Apple Silicon"_s : u"Intel-Mac"_s);
    EXPECT_EQ(cpu->symbolView()->symbol(), system.isAppleSilicon ? u"cpu"_s : u"cpu.fill"_s);
#else
    // No Mac: the machine says what it is instead of claiming a Mac's processor.
    ASSERT_TRUE(system.otherHost);
    // Passing both values to one arg call fills the placeholders in a single pass, so a percent
    // sign in the first value cannot be mistaken for the second placeholder.
    EXPECT_EQ(cpu->title(),
              u"%1-Rechner (%2)"_s.arg(system.otherHost->system, system.otherHost->processor));
    EXPECT_TRUE(cpu->title().startsWith(u"Linux-Rechner ("_s)) << cpu->title().toStdString();
    EXPECT_EQ(cpu->symbolView()->symbol(), u"desktopcomputer"_s);
    // The volume line belongs to a scan root, and this harness was given none.
    EXPECT_EQ(sidebar.findChild<SymbolLabel *>(u"system:volume"_s), nullptr);
#endif
    EXPECT_EQ(rosetta->title(), system.rosettaInstalled ? u"Rosetta 2 installiert"_s
                                                        : u"Rosetta 2 nicht installiert"_s);
    // A missing Rosetta stands out in orange, an installed one stays in the secondary tint.
    EXPECT_EQ(rosetta->symbolView()->tint(),
              system.rosettaInstalled ? Tint::secondary : Tint::orange);
}

// With a scan root the section describes the scanned volume by its own files: its name,
// its macOS version and its Rosetta; a volume does not tell its Mac's processor.
TEST(SidebarTest, AScannedVolumeIsDescribedByItsOwnFiles)
{
    // Describes a volume by whether it gets its system files, and by the two texts the sidebar
    // must then show.
    struct Case {
        const char *label;
        bool withFiles;
        const char *rosetta;
        const char *version; // "" for no line
    };
    const Case cases[] = {
        {"a volume with Rosetta and a version", true, "Rosetta 2 installiert",
         "Version 14.5 (Build 23F79)"},
        {"a bare volume", false, "Rosetta 2 nicht installiert", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // A new directory per pass, so the bare volume cannot inherit files from the one before.
        // It is declared before the harness and therefore outlives it.
        test::TempDir dir;
        // The directory's name doubles as the volume's name, which the title must show.
        const QString root = dir.mkdir(u"Macintosh HD"_s);
        if (c.withFiles) {
            dir.write(u"Macintosh HD/System/Library/CoreServices/SystemVersion.plist"_s,
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                      "<key>ProductName</key><string>macOS</string>"
                      "<key>ProductVersion</key><string>14.5</string>"
                      "<key>ProductBuildVersion</key><string>23F79</string></dict></plist>\n");
            // An empty directory at this path is enough for Rosetta to count as installed.
            dir.mkdir(u"Macintosh HD/Library/Apple/usr/share/rosetta"_s);
        }
        ScanLocations locations;
        locations.root = root;
        UiHarness harness({}, std::nullopt, UiHarness::DiskAccess::granted, locations);
        SidebarView sidebar(harness.coordinator());
        auto *volume = sidebar.findChild<SymbolLabel *>(u"system:volume"_s);
        ASSERT_NE(volume, nullptr);
        EXPECT_EQ(volume->title(), u"Volume „Macintosh HD“"_s);
        // The processor line is left out altogether, not filled with the one of the machine
        // running the test.
        EXPECT_EQ(sidebar.findChild<SymbolLabel *>(u"system:processor"_s), nullptr);
        EXPECT_EQ(sidebar.findChild<SymbolLabel *>(u"system:rosetta"_s)->title(),
                  QString::fromUtf8(c.rosetta));
        auto *version = sidebar.findChild<StyledLabel *>(u"system:version"_s);
        // The bare volume has no version label, which becomes an empty string here. Qt treats a
        // null and an empty QString as equal, so it matches the "" of that case.
        EXPECT_EQ(version ? version->text() : QString(), QString::fromUtf8(c.version));
    }
}

// A disk may be split into a System volume and a Data volume. The note has to name the half that
// is read and, if the other is absent, say what will be lacking.
TEST(SidebarTest, ASplitDiskSaysWhichHalvesAreRead)
{
    // The two flags decide which directories are created, root names the one that is scanned, and
    // note is the full text expected.
    const struct {
        const char *label;
        bool withData;
        bool withSystem;
        const char *root;
        const char *note;
    } cases[] = {
        {"both halves", true, true, "Mac",
         "Liest das System-Volume Mac und das Daten-Volume Mac - Data zusammen."},
        {"the System volume alone", false, true, "Mac",
         "Nur das System-Volume Mac: sein Daten-Volume („Mac - Data“) ist nicht daneben "
         "eingehängt, Programme und Benutzer fehlen."},
        {"the Data volume alone", true, false, "Mac - Data",
         "Nur das Daten-Volume Mac - Data: sein System-Volume ist nicht daneben eingehängt, die "
         "Angaben zum System fehlen."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        test::TempDir dir;
        // The System half is made of a version file and a firmlinks list, whose tab-separated line
        // ties /Users to the Users directory of the Data half.
        if (c.withSystem) {
            dir.write(u"Mac/System/Library/CoreServices/SystemVersion.plist"_s,
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                      "<key>ProductVersion</key><string>14.5</string></dict></plist>\n");
            dir.write(u"Mac/usr/share/firmlinks"_s, "/Users\tUsers\n");
        }
        if (c.withData)
            dir.mkdir(u"Mac - Data/Users/anna"_s);
        ScanLocations locations;
        // The root is the System half where there is one, and the Data half only when it stands
        // alone.
        locations.root = dir.file(QString::fromUtf8(c.root));
        // Set only when both halves exist. With the System volume alone it is left unset, yet the
        // expected note still names "Mac - Data" as the volume that is not mounted.
        if (c.withData && c.withSystem)
            locations.dataRoot = dir.file(u"Mac - Data"_s); // as --root pairs them
        UiHarness harness({}, std::nullopt, UiHarness::DiskAccess::granted, locations);
        SidebarView sidebar(harness.coordinator());
        auto *note = sidebar.findChild<StyledLabel *>(u"system:volumeHalves"_s);
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->text(), QString::fromUtf8(c.note));
    }
}

TEST(SidebarTest, StatusRowsCountAllItemsAndLogEachChangeOnce)
{
    UiHarness harness;
    // Set before the sidebar is built, so its first display already has to count them.
    harness.coordinator().setItems(mixedItems());
    SidebarView sidebar(harness.coordinator());
    sidebar.show();
    // The two status counts below, 2 and 2, add up to this total.
    EXPECT_EQ(countOf(sidebar.row(u"status:all"_s)), u"4"_s);
    EXPECT_EQ(countOf(sidebar.row(u"status:breaksOnMacOS28"_s)), u"2"_s);
    EXPECT_EQ(countOf(sidebar.row(u"status:ready"_s)), u"2"_s);

    click(sidebar, u"status:breaksOnMacOS28"_s);
    EXPECT_EQ(harness.coordinator().results().statusFilter(), StatusFilter::breaksOnMacOS28);
    EXPECT_TRUE(sidebar.row(u"status:breaksOnMacOS28"_s)->property("active").toBool());
    // Only one status row is active at a time, so choosing one must clear the mark on the other.
    EXPECT_FALSE(sidebar.row(u"status:all"_s)->property("active").toBool());
    click(sidebar, u"status:ready"_s);
    // Two clicks, two events: moving straight from one status to another is logged once, not as a
    // removal and a choice.
    EXPECT_EQ(harness.count(u"status_filter_changed"_s), 2);
    // Kinds count the items of the status filter only.
    EXPECT_EQ(countOf(sidebar.row(u"kind:all"_s)), u"2"_s);
    // The ready items, App B and App C, are both applications. A kind without items under the
    // current status gets no row at all.
    EXPECT_EQ(sidebar.row(u"kind:commandLineTool"_s), nullptr);
}

// Choosing a kind narrows the results and makes the vendor section appear; choosing it again
// undoes both.
TEST(SidebarTest, KindTogglesAndBringsTheVendors)
{
    UiHarness harness;
    harness.coordinator().setItems(mixedItems());
    SidebarView sidebar(harness.coordinator());
    sidebar.show();
    EXPECT_EQ(countOf(sidebar.row(u"kind:application"_s)), u"3"_s);
    EXPECT_EQ(countOf(sidebar.row(u"kind:commandLineTool"_s)), u"1"_s);

    click(sidebar, u"kind:application"_s);
    EXPECT_EQ(harness.coordinator().results().kindFilter(), ItemKind::application);
    ASSERT_NE(sidebar.row(u"vendors:all"_s), nullptr);
    EXPECT_TRUE(sidebar.row(u"vendors:all"_s)->property("active").toBool());
    // Three applications, split into two for Acme and one for Zeta. The command line tool is
    // Acme's too but is not counted under this kind.
    EXPECT_EQ(countOf(sidebar.row(u"vendors:all"_s)), u"3"_s);
    EXPECT_EQ(countOf(sidebar.row(u"vendor:Acme"_s)), u"2"_s);
    EXPECT_EQ(countOf(sidebar.row(u"vendor:Zeta"_s)), u"1"_s);

    // The same kind again clears the filter and the vendor section goes away.
    click(sidebar, u"kind:application"_s);
    EXPECT_FALSE(harness.coordinator().results().kindFilter().has_value());
    EXPECT_EQ(sidebar.row(u"vendors:all"_s), nullptr);
    EXPECT_TRUE(sidebar.row(u"kind:all"_s)->property("active").toBool());
    // Choosing and clearing are logged alike, one event each.
    EXPECT_EQ(harness.count(u"kind_filter_changed"_s), 2);
}

// A vendor's name is whatever a scanned bundle declares: one named "all" is a row of its
// own, found and chosen by its name, beside the row of all vendors.
TEST(SidebarTest, AVendorNamedAllIsARowOfItsOwn)
{
    // The plural prefix marks the row for all vendors and the singular one a single vendor, so
    // "vendors:all" and "vendor:all" never collide.
    UiHarness harness;
    harness.coordinator().setItems({makeItem({.name = u"App A"_s, .vendor = u"all"_s}),
                                    makeItem({.name = u"App B"_s, .vendor = u"Zeta"_s})});
    SidebarView sidebar(harness.coordinator());
    sidebar.show();
    // The vendor rows exist only while a kind is chosen.
    click(sidebar, u"kind:application"_s);
    ASSERT_NE(sidebar.row(u"vendors:all"_s), nullptr);
    EXPECT_EQ(countOf(sidebar.row(u"vendors:all"_s)), u"2"_s);
    // One item for the vendor with this name, against two for all vendors together, shows which
    // row is which.
    EXPECT_EQ(countOf(sidebar.row(u"vendor:all"_s)), u"1"_s);
    click(sidebar, u"vendor:all"_s);
    // The filter holds the name as text; having no vendor filter is an empty optional, so the two
    // cannot be confused.
    EXPECT_EQ(harness.coordinator().results().vendorFilter(), u"all"_s);
}

TEST(SidebarTest, VendorTogglesAndCollapsingKeepsTheFilter)
{
    UiHarness harness;
    harness.coordinator().setItems(mixedItems());
    SidebarView sidebar(harness.coordinator());
    sidebar.show();
    click(sidebar, u"kind:application"_s);
    click(sidebar, u"vendor:Zeta"_s);
    EXPECT_EQ(harness.coordinator().results().vendorFilter(), u"Zeta"_s);
    // Zeta has a single application, App B.
    EXPECT_EQ(harness.coordinator().results().filteredItems().size(), 1);
    click(sidebar, u"vendor:Zeta"_s);
    EXPECT_FALSE(harness.coordinator().results().vendorFilter().has_value());

    click(sidebar, u"vendor:Acme"_s);
    EXPECT_TRUE(sidebar.vendorsExpanded());
    QTest::mouseClick(sidebar.findChild<PlainButton *>(u"vendors-disclosure"_s), Qt::LeftButton);
    EXPECT_FALSE(sidebar.vendorsExpanded());
    // Collapsing removes the vendor's row, but the filter lives in the coordinator's results and
    // is not touched.
    EXPECT_EQ(sidebar.row(u"vendor:Acme"_s), nullptr);
    EXPECT_EQ(harness.coordinator().results().vendorFilter(), u"Acme"_s);

    // "Alle Hersteller" with no vendor chosen writes nothing but still logs its click.
    QTest::mouseClick(sidebar.findChild<PlainButton *>(u"vendors-disclosure"_s), Qt::LeftButton);
    click(sidebar, u"vendors:all"_s);
    click(sidebar, u"vendors:all"_s);
    EXPECT_FALSE(harness.coordinator().results().vendorFilter().has_value());
    // Zeta chosen, Zeta cleared, Acme chosen and two clicks on all vendors make five. The two
    // clicks on the disclosure button log nothing here.
    EXPECT_EQ(harness.count(u"vendor_filter_changed"_s), 5);
}

// A new list or another status keeps the rows that stay (and the focus on them), with their
// counts and what a screen reader hears brought up to date; a row that comes makes them anew
// and the focus stays on the row of the same name.
TEST(SidebarTest, RowsThatStayAreUpdatedInPlace)
{
    UiHarness harness;
    // A local copy that the test extends and hands over again, as a new scan result would arrive.
    QList<ScanItem> items = mixedItems();
    harness.coordinator().setItems(items);
    SidebarView sidebar(harness.coordinator());
    sidebar.show();
    sidebar.activateWindow();
    // hasFocus is true only in the active window, so the checks on focus would fail without this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sidebar));
    // Kept to compare addresses later: the same pointer means the row was updated and not
    // replaced.
    PlainButton *apps = sidebar.row(u"kind:application"_s);
    PlainButton *all = sidebar.row(u"status:all"_s);
    ASSERT_NE(apps, nullptr);
    apps->setFocus(Qt::TabFocusReason);

    items.append(makeItem({.name = u"App D"_s, .vendor = u"Acme"_s}));
    harness.coordinator().setItems(items);
    EXPECT_EQ(sidebar.row(u"kind:application"_s), apps);
    EXPECT_EQ(sidebar.row(u"status:all"_s), all);
    // App D makes four applications and five items. No new kind or status comes with it, so the
    // set of rows stays the same.
    EXPECT_EQ(countOf(apps), u"4"_s);
    EXPECT_EQ(apps->accessibleName(), u"Programme, 4"_s);
    EXPECT_EQ(countOf(all), u"5"_s);
    EXPECT_TRUE(apps->hasFocus());

    // Chosen elsewhere (the summary's tiles), with the focus still on the sidebar.
    harness.coordinator().filters().setStatusFilter(StatusFilter::breaksOnMacOS28);
    EXPECT_EQ(sidebar.row(u"status:all"_s), all);
    EXPECT_FALSE(all->property("active").toBool());
    EXPECT_TRUE(sidebar.row(u"status:breaksOnMacOS28"_s)->property("active").toBool());
    // Of the applications only App A needs Rosetta; the other item with that status is the command
    // line tool.
    EXPECT_EQ(countOf(apps), u"1"_s);
    EXPECT_EQ(apps->accessibleName(), u"Programme, 1"_s);
    EXPECT_TRUE(apps->hasFocus());
    // Back to all, so that the counts after the next change are again those of the full list.
    harness.coordinator().filters().setStatusFilter(StatusFilter::all);

    // The first item of its kind, so a row has to be added and the rows are made anew.
    items.append(makeItem({.name = u"Helper"_s, .kind = ItemKind::launchService}));
    harness.coordinator().setItems(items);
    ASSERT_NE(sidebar.row(u"kind:launchService"_s), nullptr);
    // Carries out the pending deletion of replaced rows. The pointers taken earlier may be dead
    // from here on and are not used again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PlainButton *appsAgain = sidebar.row(u"kind:application"_s);
    ASSERT_NE(appsAgain, nullptr);
    // Still four, as the new item is a launch service and not an application.
    EXPECT_EQ(countOf(appsAgain), u"4"_s);
    EXPECT_EQ(appsAgain->accessibleName(), u"Programme, 4"_s);
    // The old row had the focus; its successor with the same name must have taken it over, or
    // keyboard users would lose their place.
    EXPECT_TRUE(appsAgain->hasFocus());
}

} // namespace
} // namespace archvane
