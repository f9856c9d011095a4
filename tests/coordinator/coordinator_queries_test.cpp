/*
 * Checks the lists and counts the coordinator derives from its items, filters and search text. The
 * tests set items directly, change one input after another and read the results back, which shows
 * which input each query follows. Counts and the kind and vendor lists ignore the search, while
 * filteredItems obeys every filter and is sorted. Some filter changes also have side effects,
 * clearing the vendor filter or a hidden selection, and these are observed through signals and the
 * log.
 */
#include "coordinator_fixture.h"

namespace archvane::test {
namespace {

using namespace Qt::StringLiterals;
using Status = CompatibilityStatus;

// One item per urgency: 0, 0, 1, 2, 3, 4, 5.
QList<ScanItem> oneOfEachUrgency()
{
    // Native itself, but the Intel helper inside makes it partially affected.
    ScanItem partial = makeItem(u"Partial"_s, Status::native);
    partial.rosettaHelpers = {u"Contents/Helpers/intel"_s};
    // Twin and Twin Native share a bundle identifier. That turns the Intel one into a case for
    // switching to the native copy, while the native one counts as ready.
    return {makeItem(u"Intel A"_s, Status::needsRosetta),
            makeItem(u"Intel B"_s, Status::needsRosetta),
            partial,
            makeItem(u"Twin"_s, Status::needsRosetta, ItemKind::application, u"com.twin"_s),
            makeItem(u"Twin Native"_s, Status::native, ItemKind::application, u"com.twin"_s),
            makeItem(u"Old"_s, Status::incompatible),
            makeItem(u"Script"_s, Status::unknown)};
}

using FilterQueriesTest = CoordinatorTest;

TEST_F(FilterQueriesTest, withoutItemsEverythingIsEmpty)
{
    const auto coordinator = makeCoordinator();
    // Vendors are listed only while a kind is chosen. Choosing one here makes sure that the vendor
    // list is empty for lack of items.
    coordinator->setKindFilter(ItemKind::application);
    for (const StatusFilter filter : allStatusFilters())
        EXPECT_EQ(coordinator->statusFilterCount(filter), 0);
    for (const Urgency urgency : allUrgencies())
        EXPECT_EQ(coordinator->urgencyCount(urgency), 0);
    EXPECT_EQ(coordinator->needsAttentionCount(), 0);
    EXPECT_TRUE(coordinator->availableKinds().isEmpty());
    EXPECT_TRUE(coordinator->availableVendors().isEmpty());
    EXPECT_TRUE(coordinator->filteredItems().isEmpty());
    EXPECT_TRUE(coordinator->statusFilteredItems().isEmpty());
    EXPECT_FALSE(coordinator->selectedItem());
}

// Sets a search that only Intel A and Intel B match, then expects counts over all seven items.
TEST_F(FilterQueriesTest, countsCoverAllItemsWhateverKindVendorAndSearch)
{
    const auto coordinator = makeCoordinator();
    coordinator->setItems(oneOfEachUrgency());
    coordinator->setKindFilter(ItemKind::application);
    coordinator->setSearchText(u"intel"_s);

    // The groups below needsAttention split the list without overlap: 2 + 1 + 1 + 1 + 2 = 7.
    // needsAttention is the sum of the first two of them, 2 + 1 = 3. notRelevant holds Old, which
    // is already broken, and Script, which is unknown.
    const struct {
        StatusFilter filter;
        int count;
    } cases[] = {{StatusFilter::all, 7},
                 {StatusFilter::needsAttention, 3},
                 {StatusFilter::breaksOnMacOS28, 2},
                 {StatusFilter::partiallyAffected, 1},
                 {StatusFilter::switchToNative, 1},
                 {StatusFilter::ready, 1},
                 {StatusFilter::notRelevant, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(serializedName(c.filter).toStdString());
        EXPECT_EQ(coordinator->statusFilterCount(c.filter), c.count);
    }
    EXPECT_EQ(coordinator->needsAttentionCount(), 3);
    EXPECT_EQ(coordinator->urgencyCount(Urgency::alreadyBroken), 1);
    EXPECT_EQ(coordinator->urgencyCount(Urgency::unknown), 1);
    // The Intel item with an installed native twin is no case for attention.
    coordinator->setStatusFilter(StatusFilter::switchToNative);
    // The search has to go first: Twin has no "intel" in its name, path or identifier, so the list
    // would be empty.
    coordinator->setSearchText(QString());
    EXPECT_EQ(namesOf(coordinator->filteredItems()), QStringList{u"Twin"_s});
}

// Both lists and their counts follow the status filter, and the vendors also need a chosen kind.
// The search text has no effect on either.
TEST_F(FilterQueriesTest, kindAndVendorListsFollowTheStatusFilterOnly)
{
    const auto coordinator = makeCoordinator();
    coordinator->setItems({
        makeItem(u"A"_s, Status::needsRosetta, ItemKind::application, std::nullopt, u"apple"_s),
        makeItem(u"B"_s, Status::needsRosetta, ItemKind::application, std::nullopt, u"Zeta"_s),
        makeItem(u"C"_s, Status::native, ItemKind::application, std::nullopt, u"Zeta"_s),
        makeItem(u"D"_s, Status::needsRosetta, ItemKind::audioPlugin, std::nullopt, u"Beta"_s),
        makeItem(u"E"_s, Status::needsRosetta, ItemKind::application, std::nullopt, u""_s),
        makeItem(u"F"_s, Status::needsRosetta, ItemKind::commandLineTool),
        makeItem(u"G"_s, Status::needsRosetta, ItemKind::application, std::nullopt, u"Ärger"_s),
    });
    EXPECT_TRUE(coordinator->availableVendors().isEmpty()); // no kind chosen
    EXPECT_EQ(coordinator->vendorCount(u"Zeta"_s), 0);
    // D, the audio plug-in, stands before F, the command line tool, in the items, yet its kind
    // comes last here. The kinds keep an order of their own instead of that of the items.
    EXPECT_EQ(
        coordinator->availableKinds(),
        (QList<ItemKind>{ItemKind::application, ItemKind::commandLineTool, ItemKind::audioPlugin}));

    // Applications are A, B, C, E and G. E has an empty vendor and adds no entry, and Beta is
    // missing because D is an audio plug-in.
    coordinator->setKindFilter(ItemKind::application);
    coordinator->setSearchText(u"nothing matches this"_s);
    // Code-point order: upper case before lower case, "Ä" after both.
    EXPECT_EQ(coordinator->availableVendors(), (QStringList{u"Zeta"_s, u"apple"_s, u"Ärger"_s}));
    EXPECT_EQ(coordinator->vendorCount(u"Zeta"_s), 2);
    EXPECT_EQ(coordinator->kindCount(ItemKind::application), 5);

    // Only C is native, so each list shrinks to its kind or vendor, and audio plug-ins count 0
    // although D is still among the items.
    coordinator->setStatusFilter(StatusFilter::ready);
    EXPECT_EQ(coordinator->availableKinds(), QList<ItemKind>{ItemKind::application});
    EXPECT_EQ(coordinator->availableVendors(), QStringList{u"Zeta"_s});
    EXPECT_EQ(coordinator->vendorCount(u"Zeta"_s), 1);
    EXPECT_EQ(coordinator->kindCount(ItemKind::audioPlugin), 0);
    EXPECT_EQ(namesOf(coordinator->statusFilteredItems()), QStringList{u"C"_s});
}

// A vendor filter may stay only while the vendor is in the available list. Otherwise the user
// would be left with an empty list and a filter that can no longer be seen among the choices.
TEST_F(FilterQueriesTest, theVendorFilterIsClearedWhenItsVendorLeavesTheList)
{
    const auto coordinator = makeCoordinator();
    coordinator->setItems({
        makeItem(u"A"_s, Status::needsRosetta, ItemKind::application, std::nullopt, u"Acme"_s),
        makeItem(u"B"_s, Status::native, ItemKind::application, std::nullopt, u"Zeta"_s),
    });
    // Connected after setItems, so only changes made by the filter calls below are counted.
    EmissionCounter vendorSpy(*coordinator, &ScanCoordinator::vendorFilterChanged);

    coordinator->setKindFilter(ItemKind::application);
    coordinator->setVendorFilter(u"Acme"_s);
    coordinator->setStatusFilter(StatusFilter::breaksOnMacOS28); // Acme still has an item
    EXPECT_EQ(coordinator->vendorFilter(), u"Acme"_s);
    coordinator->setStatusFilter(StatusFilter::ready); // Acme has none under "ready"
    EXPECT_FALSE(coordinator->vendorFilter());

    // Widening the status again does not bring the Acme filter back; the next vendor is set by
    // hand.
    coordinator->setStatusFilter(StatusFilter::all);
    coordinator->setVendorFilter(u"Zeta"_s);
    coordinator->setKindFilter(ItemKind::audioPlugin); // no Zeta plug-in
    EXPECT_FALSE(coordinator->vendorFilter());

    coordinator->setKindFilter(ItemKind::application);
    coordinator->setVendorFilter(u"Zeta"_s);
    coordinator->setKindFilter(std::nullopt); // clearing the kind always clears the vendor
    EXPECT_FALSE(coordinator->vendorFilter());
    // Three assignments and three automatic clearings: Acme set, cleared by "ready", Zeta set,
    // cleared by the plug-in kind, Zeta set, cleared with the kind. Filter changes that leave the
    // vendor as it was emit nothing.
    EXPECT_EQ(vendorSpy.count(), 6);
}

// The search looks in one text made of name, vendor, identifier and path, joined by spaces. Case
// and the composed or decomposed form of a letter make no difference, but a missing accent does.
TEST_F(FilterQueriesTest, searchMatchesNameVendorIdentifierAndPath)
{
    const auto coordinator = makeCoordinator();
    ScanItem example = makeItem(u"Résumé Builder"_s, Status::native, ItemKind::application,
                                u"com.example.builder"_s, u"Example Ltd."_s);
    // Replaces the path from makeItem so that "tools/r" can match only through the path.
    example.path = u"/Applications/Tools/Résumé Builder.app"_s;
    ScanItem decomposed = makeItem(u"Cafe\u0301 Menu"_s, Status::native); // é as e + accent
    ScanItem umlaut = makeItem(u"ÄRGER"_s, Status::native);
    ScanItem plain = makeItem(u"Resume Notes"_s, Status::native);
    coordinator->setItems({example, decomposed, umlaut, plain});

    // A single space finds all four items. ÄRGER has no space in its name or path, so it is found
    // through the spaces between the joined fields. "ltd. com" works the same way: the vendor ends
    // in "Ltd." and the identifier that follows starts with "com".
    const struct {
        QString search;
        QStringList found;
    } cases[] = {
        {u" "_s,
         {u"Café Menu"_s.normalized(QString::NormalizationForm_D), u"Resume Notes"_s,
          u"Résumé Builder"_s, u"ÄRGER"_s}},
        {u"EXAMPLE"_s, {u"Résumé Builder"_s}},
        {u"ample.bui"_s, {u"Résumé Builder"_s}}, // part of the bundle identifier
        {u"tools/r"_s, {u"Résumé Builder"_s}},   // part of the path
        {u"résumé"_s, {u"Résumé Builder"_s}},    // diacritics count
        {u"resume"_s, {u"Resume Notes"_s}},
        {u"RE\u0301SUME\u0301"_s, {u"Résumé Builder"_s}}, // decomposed search, composed text
        {u"café"_s, {u"Café Menu"_s.normalized(QString::NormalizationForm_D)}},
        {u"ärger"_s, {u"ÄRGER"_s}},
        {u"ltd. com"_s, {u"Résumé Builder"_s}}, // across the joining space
        {u" resume"_s, {}},                     // not trimmed: no "resume" follows a space
        {u"zzz"_s, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.search.toStdString());
        coordinator->setSearchText(c.search);
        // Both sides are sorted the same way because only the set of matches matters here; the
        // order of the visible list has its own test.
        QStringList found = namesOf(coordinator->filteredItems());
        QStringList expected = c.found;
        found.sort();
        expected.sort();
        EXPECT_EQ(found, expected);
    }
}

// The Intel item comes first and the unknown one last, whatever their names. The native ones
// between them are sorted by name without regard to case, so "Alpha" stands before "beta".
TEST_F(FilterQueriesTest, visibleItemsAreSortedByUrgencyThenNameAndStable)
{
    const auto coordinator = makeCoordinator();
    // The two names differ only in case and so compare as equal. The paths tell them apart
    // afterwards.
    ScanItem firstTwin = makeItem(u"same"_s, Status::native);
    firstTwin.path = u"/first"_s;
    ScanItem secondTwin = makeItem(u"Same"_s, Status::native);
    secondTwin.path = u"/second"_s;
    coordinator->setItems({makeItem(u"beta"_s, Status::native), firstTwin,
                           makeItem(u"Zulu"_s, Status::unknown), secondTwin,
                           makeItem(u"Alpha"_s, Status::native),
                           makeItem(u"yankee"_s, Status::needsRosetta)});

    EXPECT_EQ(namesOf(coordinator->filteredItems()),
              (QStringList{u"yankee"_s, u"Alpha"_s, u"beta"_s, u"same"_s, u"Same"_s, u"Zulu"_s}));
    // The item that came first in the list stays first among equals.
    EXPECT_EQ(coordinator->filteredItems()[3].path, u"/first");
    // statusFilteredItems keeps the order of the list.
    coordinator->setStatusFilter(StatusFilter::ready);
    EXPECT_EQ(namesOf(coordinator->statusFilteredItems()),
              (QStringList{u"beta"_s, u"same"_s, u"Same"_s, u"Alpha"_s}));
}

// Reads the visible list after the changes to items, filters and search, so a result kept from an
// earlier read would show up as a wrong list.
TEST_F(FilterQueriesTest, theVisibleListFollowsEveryChangeOfItsInputs)
{
    const auto coordinator = makeCoordinator();
    ScanItem intel =
        makeItem(u"Tool"_s, Status::needsRosetta, ItemKind::application, u"com.tool"_s, u"Acme"_s);
    // Acme's Tool is the only copy so far, so it counts as breaking and passes the filter.
    coordinator->setItems({intel});
    coordinator->setStatusFilter(StatusFilter::breaksOnMacOS28);
    EXPECT_EQ(namesOf(coordinator->filteredItems()), QStringList{u"Tool"_s});
    // A native twin arrives: the Intel item moves to "switchToNative".
    coordinator->setItems({intel, makeItem(u"Tool Native"_s, Status::native, ItemKind::application,
                                           u"com.tool"_s, u"Acme"_s)});
    EXPECT_TRUE(coordinator->filteredItems().isEmpty());
    coordinator->setStatusFilter(StatusFilter::all);
    coordinator->setKindFilter(ItemKind::application);
    coordinator->setVendorFilter(u"Acme"_s);
    // Tool comes first by urgency, since switching to native ranks before ready.
    EXPECT_EQ(namesOf(coordinator->filteredItems()), (QStringList{u"Tool"_s, u"Tool Native"_s}));
    coordinator->setSearchText(u"native"_s);
    EXPECT_EQ(namesOf(coordinator->filteredItems()), QStringList{u"Tool Native"_s});
    // Leaves nothing to show, because both items are applications.
    coordinator->setKindFilter(ItemKind::audioPlugin);
    EXPECT_TRUE(coordinator->filteredItems().isEmpty());
}

// Rows read with filteredItemAt and the copied lists must show the same data after each setItems,
// even when the change affects neither order nor filtering.
TEST_F(FilterQueriesTest, rowsAndCopiesShowTheCurrentItems)
{
    const auto coordinator = makeCoordinator();
    coordinator->setItems(
        {makeItem(u"Beta"_s, Status::native), makeItem(u"Alpha"_s, Status::native)});
    ASSERT_EQ(coordinator->filteredCount(), 2);
    EXPECT_EQ(coordinator->filteredItemAt(0).name, u"Alpha");
    EXPECT_EQ(coordinator->filteredItems()[1].name, u"Beta");

    // A changed field outside the sort and filter keys (an update-check result) shows at
    // once, in the rows as in the copies.
    QList<ScanItem> checked = coordinator->items();
    // Index 1 is Alpha in the order of the list, but row 0 once sorted. That is why the result is
    // expected at 0 in the filtered rows and at 1 in statusFilteredItems.
    checked[1].updateResult = UpdateCheckResult::upToDate(u"2.0"_s);
    coordinator->setItems(checked);
    EXPECT_EQ(coordinator->filteredItemAt(0).updateResult, UpdateCheckResult::upToDate(u"2.0"_s));
    EXPECT_EQ(coordinator->filteredItems()[0].updateResult, UpdateCheckResult::upToDate(u"2.0"_s));
    EXPECT_EQ(coordinator->statusFilteredItems()[1].updateResult,
              UpdateCheckResult::upToDate(u"2.0"_s));

    // A renamed item moves.
    QList<ScanItem> renamed = coordinator->items();
    // Alpha becomes Zulu and moves from row 0 to row 1, behind Beta. Its path is left as it was.
    renamed[1].name = u"Zulu"_s;
    coordinator->setItems(renamed);
    EXPECT_EQ(namesOf(coordinator->filteredItems()), (QStringList{u"Beta"_s, u"Zulu"_s}));
    EXPECT_EQ(coordinator->filteredItemAt(1).name, u"Zulu");
}

// Hiding the selected item clears the selection for good and logs it once. A later call that shows
// the item again does not select it.
TEST_F(FilterQueriesTest, aHiddenSelectionIsClearedOnceWithOneLogEvent)
{
    const auto coordinator = makeCoordinator();
    coordinator->setItems(
        {makeItem(u"Alpha"_s, Status::native), makeItem(u"Beta"_s, Status::needsRosetta)});
    // The selection is kept by id, so the id is taken from the stored items.
    const QUuid alpha = coordinator->items()[0].id;
    coordinator->setSelection(alpha);
    ASSERT_TRUE(coordinator->selectedItem());
    EXPECT_EQ(coordinator->selectedItem()->name, u"Alpha");

    // Matches only Beta, so the selected Alpha drops out of the visible list.
    coordinator->setSearchText(u"bet"_s);
    EXPECT_FALSE(coordinator->selection());
    EXPECT_FALSE(coordinator->selectedItem());
    coordinator->setSearchText(QString());
    EXPECT_FALSE(coordinator->selection()); // it does not come back

    // Assigning a hidden selection is allowed until the next hook runs, even one that
    // assigns an unchanged value.
    coordinator->setStatusFilter(StatusFilter::breaksOnMacOS28);
    // Alpha is native and hidden by this filter. selection() still returns the id, while
    // selectedItem() gives nothing because it looks only at visible items.
    coordinator->setSelection(alpha);
    EXPECT_EQ(coordinator->selection(), alpha);
    EXPECT_FALSE(coordinator->selectedItem());
    coordinator->setStatusFilter(StatusFilter::breaksOnMacOS28);
    EXPECT_FALSE(coordinator->selection());

    // The log is awaited, since its lines may reach the disk after the calls return. The filter
    // change made without a selection adds no line, so two events are expected for the two
    // clearings.
    const QList<LogLine> lines = logLines(3);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1].event, u"selection_sanitized");
    // One item, Beta, was visible when the search cleared the selection.
    EXPECT_EQ(lines[1].details.value(u"filtered"_s), u"1");
    EXPECT_EQ(lines[2].event, u"selection_sanitized");
    EXPECT_EQ(lines[2].details.value(u"statusFilter"_s), u"breaksOnMacOS28");
}

} // namespace
} // namespace archvane::test
