#include "coordinator/result_list.h"

#include "coordinator_fixture.h"

namespace archvane::test {
namespace {

using namespace Qt::StringLiterals;
using Status = CompatibilityStatus;

// One item per urgency: 0, 0, 1, 2, 3, 4, 5.
QList<ScanItem> oneOfEachUrgency()
{
    // Native itself, but with a helper that needs Rosetta, which makes it partially affected and
    // not ready.
    ScanItem partial = makeItem(u"Partial"_s, Status::native);
    partial.rosettaHelpers = {u"Contents/Helpers/intel"_s};
    return {makeItem(u"Intel A"_s, Status::needsRosetta),
            makeItem(u"Intel B"_s, Status::needsRosetta),
            partial,
            makeItem(u"Twin"_s, Status::needsRosetta, ItemKind::application, u"com.twin"_s),
            makeItem(u"Twin Native"_s, Status::native, ItemKind::application, u"com.twin"_s),
            makeItem(u"Old"_s, Status::incompatible),
            makeItem(u"Script"_s, Status::unknown)};
}

using ResultListTest = CoordinatorTest;

TEST_F(ResultListTest, withoutItemsEverythingIsEmpty)
{
    ResultList list;
    // Without a kind the vendor list is empty anyway, even for a full list. With one chosen, it is
    // empty here because there are no items.
    list.setKindFilter(ItemKind::application);
    for (const StatusFilter filter : allStatusFilters())
        EXPECT_EQ(list.statusFilterCount(filter), 0);
    for (const Urgency urgency : allUrgencies())
        EXPECT_EQ(list.urgencyCount(urgency), 0);
    EXPECT_EQ(list.needsAttentionCount(), 0);
    EXPECT_TRUE(list.availableKinds().isEmpty());
    EXPECT_TRUE(list.availableVendors().isEmpty());
    EXPECT_TRUE(list.filteredItems().isEmpty());
    EXPECT_TRUE(list.statusFilteredItems().isEmpty());
    EXPECT_FALSE(list.selectedItem());
}

TEST_F(ResultListTest, countsCoverAllItemsWhateverKindVendorAndSearch)
{
    ResultList list;
    list.setItems(oneOfEachUrgency());
    // Kind and search would both shrink the visible list; the counts below must still be those of
    // all seven items.
    list.setKindFilter(ItemKind::application);
    list.setSearchText(u"intel"_s);

    // The five narrow groups split the list without overlap: 2 + 1 + 1 + 1 + 2 = 7. needsAttention
    // combines two of them, Intel A and Intel B with Partial, which gives 3. notRelevant holds Old
    // and Script.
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
        EXPECT_EQ(list.statusFilterCount(c.filter), c.count);
    }
    EXPECT_EQ(list.needsAttentionCount(), 3);
    EXPECT_EQ(list.urgencyCount(Urgency::alreadyBroken), 1);
    EXPECT_EQ(list.urgencyCount(Urgency::unknown), 1);
    // The Intel item with an installed native twin is no case for attention.
    list.setStatusFilter(StatusFilter::switchToNative);
    // Unlike the counts, the visible list obeys the search, so "intel" has to be cleared before
    // Twin can show up.
    list.setSearchText(QString());
    EXPECT_EQ(namesOf(list.filteredItems()), QStringList{u"Twin"_s});
}

TEST_F(ResultListTest, kindAndVendorListsFollowTheStatusFilterOnly)
{
    ResultList list;
    list.setItems({
        makeItem(u"A"_s, Status::needsRosetta, ItemKind::application, std::nullopt, u"apple"_s),
        makeItem(u"B"_s, Status::needsRosetta, ItemKind::application, std::nullopt, u"Zeta"_s),
        makeItem(u"C"_s, Status::native, ItemKind::application, std::nullopt, u"Zeta"_s),
        makeItem(u"D"_s, Status::needsRosetta, ItemKind::audioPlugin, std::nullopt, u"Beta"_s),
        makeItem(u"E"_s, Status::needsRosetta, ItemKind::application, std::nullopt, u""_s),
        makeItem(u"F"_s, Status::needsRosetta, ItemKind::commandLineTool),
        makeItem(u"G"_s, Status::needsRosetta, ItemKind::application, std::nullopt, u"Ärger"_s),
    });
    EXPECT_TRUE(list.availableVendors().isEmpty()); // no kind chosen
    EXPECT_EQ(list.vendorCount(u"Zeta"_s), 0);
    // D, the plug-in, stands before F, the tool, in the list, yet tools come first here: kinds
    // have an order of their own, not that of their first item.
    EXPECT_EQ(
        list.availableKinds(),
        (QList<ItemKind>{ItemKind::application, ItemKind::commandLineTool, ItemKind::audioPlugin}));

    // From here on vendors are offered, but only those of applications: Beta belongs to a plug-in
    // and drops out, and the empty vendor of E is not offered either. The search matches no item
    // and must not matter.
    list.setKindFilter(ItemKind::application);
    list.setSearchText(u"nothing matches this"_s);
    // Code-point order: upper case before lower case, "Ä" after both.
    EXPECT_EQ(list.availableVendors(), (QStringList{u"Zeta"_s, u"apple"_s, u"Ärger"_s}));
    // B and C. The status filter is still "all", so the native C counts as well.
    EXPECT_EQ(list.vendorCount(u"Zeta"_s), 2);
    // A, B, C, E and G: an item without a vendor name still counts for its kind.
    EXPECT_EQ(list.kindCount(ItemKind::application), 5);

    // Only C is native, so every list and count below shrinks to it.
    list.setStatusFilter(StatusFilter::ready);
    EXPECT_EQ(list.availableKinds(), QList<ItemKind>{ItemKind::application});
    EXPECT_EQ(list.availableVendors(), QStringList{u"Zeta"_s});
    EXPECT_EQ(list.vendorCount(u"Zeta"_s), 1);
    EXPECT_EQ(list.kindCount(ItemKind::audioPlugin), 0);
    EXPECT_EQ(namesOf(list.statusFilteredItems()), QStringList{u"C"_s});
}

TEST_F(ResultListTest, theVendorFilterIsClearedWhenItsVendorLeavesTheList)
{
    ResultList list;
    list.setItems({
        makeItem(u"A"_s, Status::needsRosetta, ItemKind::application, std::nullopt, u"Acme"_s),
        makeItem(u"B"_s, Status::native, ItemKind::application, std::nullopt, u"Zeta"_s),
    });
    EmissionCounter vendorSpy(list, &ResultList::vendorFilterChanged);

    list.setKindFilter(ItemKind::application);
    list.setVendorFilter(u"Acme"_s);
    // A needs Rosetta and has no native twin, so Acme stays on offer and the vendor filter
    // survives the status change.
    list.setStatusFilter(StatusFilter::breaksOnMacOS28); // Acme still has an item
    EXPECT_EQ(list.vendorFilter(), u"Acme"_s);
    list.setStatusFilter(StatusFilter::ready); // Acme has none under "ready"
    EXPECT_FALSE(list.vendorFilter());

    list.setStatusFilter(StatusFilter::all);
    list.setVendorFilter(u"Zeta"_s);
    // Here the kind changes and not the status, but the rule is the same: a vendor that is no
    // longer on offer cannot stay chosen.
    list.setKindFilter(ItemKind::audioPlugin); // no Zeta plug-in
    EXPECT_FALSE(list.vendorFilter());

    list.setKindFilter(ItemKind::application);
    list.setVendorFilter(u"Zeta"_s);
    list.setKindFilter(std::nullopt); // clearing the kind always clears the vendor
    EXPECT_FALSE(list.vendorFilter());
    // Three times set and three times cleared. Filter changes that leave the vendor as it was emit
    // nothing.
    EXPECT_EQ(vendorSpy.count(), 6);
}

TEST_F(ResultListTest, searchMatchesNameVendorIdentifierAndPath)
{
    ResultList list;
    ScanItem example = makeItem(u"Résumé Builder"_s, Status::native, ItemKind::application,
                                u"com.example.builder"_s, u"Example Ltd."_s);
    example.path = u"/Applications/Tools/Résumé Builder.app"_s;
    ScanItem decomposed = makeItem(u"Cafe\u0301 Menu"_s, Status::native); // é as e + accent
    ScanItem umlaut = makeItem(u"ÄRGER"_s, Status::native);
    ScanItem plain = makeItem(u"Resume Notes"_s, Status::native);
    list.setItems({example, decomposed, umlaut, plain});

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
        {u"builder.appcafé"_s, {}}, // the end of one item's text and the start of the next
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.search.toStdString());
        list.setSearchText(c.search);
        QStringList found = namesOf(list.filteredItems());
        QStringList expected = c.found;
        found.sort();
        expected.sort();
        EXPECT_EQ(found, expected);
    }
}

TEST_F(ResultListTest, visibleItemsAreSortedByUrgencyThenNameAndStable)
{
    ResultList list;
    ScanItem firstTwin = makeItem(u"same"_s, Status::native);
    firstTwin.path = u"/first"_s;
    ScanItem secondTwin = makeItem(u"Same"_s, Status::native);
    secondTwin.path = u"/second"_s;
    // The twins' names differ only in case, which makes them equal for sorting, so the first one
    // entered has to stay first.
    list.setItems({makeItem(u"beta"_s, Status::native), firstTwin,
                   makeItem(u"Zulu"_s, Status::unknown), secondTwin,
                   makeItem(u"Alpha"_s, Status::native),
                   makeItem(u"yankee"_s, Status::needsRosetta)});

    // yankee leads as the most urgent and Zulu ends the list as unknown. The four native items
    // between them are sorted by name without regard to case; by code point, "Same" would come
    // before "beta".
    EXPECT_EQ(namesOf(list.filteredItems()),
              (QStringList{u"yankee"_s, u"Alpha"_s, u"beta"_s, u"same"_s, u"Same"_s, u"Zulu"_s}));
    EXPECT_EQ(list.filteredItems()[3].path, u"/first");
    // statusFilteredItems keeps the order of the list.
    list.setStatusFilter(StatusFilter::ready);
    // The order in which they were set, with Zulu and yankee left out by the status filter.
    EXPECT_EQ(namesOf(list.statusFilteredItems()),
              (QStringList{u"beta"_s, u"same"_s, u"Same"_s, u"Alpha"_s}));
}

// Names are ordered by the rules of the window's language, not by the system's locale (here
// the C locale, which puts "Äpfel" after "Zebra"); a new order sorts the same items again,
// and a result prepared for the order before a switch is sorted again when it arrives.
// German and English order every name alike, so Swedish stands for an order of its own.
TEST_F(ResultListTest, namesAreInTheOrderOfTheGivenLanguage)
{
    const QLocale system;
    QLocale::setDefault(QLocale::c());
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale swedish(QLocale::Swedish, QLocale::Sweden);
    const QList<ScanItem> items{makeItem(u"Zebra"_s, Status::native),
                                makeItem(u"Ångström"_s, Status::native),
                                makeItem(u"Äpfel"_s, Status::native)};
    ResultList list;
    list.setNameOrder(german);
    list.setItems(items);
    EXPECT_EQ(namesOf(list.filteredItems()), (QStringList{u"Ångström"_s, u"Äpfel"_s, u"Zebra"_s}));

    EmissionCounter changes(list, &ResultList::itemsChanged);
    list.setNameOrder(swedish);
    EXPECT_EQ(namesOf(list.filteredItems()), (QStringList{u"Zebra"_s, u"Ångström"_s, u"Äpfel"_s}));
    EXPECT_EQ(changes.count(), 1);
    list.setNameOrder(swedish);
    EXPECT_EQ(changes.count(), 1);

    const PreparedResult beforeTheSwitch = PreparedResult::prepare(items, list.basis());
    list.setNameOrder(german);
    list.adopt(beforeTheSwitch);
    EXPECT_EQ(namesOf(list.filteredItems()), (QStringList{u"Ångström"_s, u"Äpfel"_s, u"Zebra"_s}));
    QLocale::setDefault(system);
}

TEST_F(ResultListTest, theVisibleListFollowsEveryChangeOfItsInputs)
{
    ResultList list;
    ScanItem intel =
        makeItem(u"Tool"_s, Status::needsRosetta, ItemKind::application, u"com.tool"_s, u"Acme"_s);
    // Alone in the list, the Intel item has no twin and falls under breaksOnMacOS28.
    list.setItems({intel});
    list.setStatusFilter(StatusFilter::breaksOnMacOS28);
    EXPECT_EQ(namesOf(list.filteredItems()), QStringList{u"Tool"_s});
    // A native twin arrives: the Intel item moves to "switchToNative".
    list.setItems({intel, makeItem(u"Tool Native"_s, Status::native, ItemKind::application,
                                   u"com.tool"_s, u"Acme"_s)});
    // The item itself is unchanged; only its new neighbour with the same identifier moved it out
    // of this filter. A visible list kept from before setItems() would still show it.
    EXPECT_TRUE(list.filteredItems().isEmpty());
    list.setStatusFilter(StatusFilter::all);
    list.setKindFilter(ItemKind::application);
    list.setVendorFilter(u"Acme"_s);
    // Tool comes first because switching to a native version is more urgent than being ready.
    EXPECT_EQ(namesOf(list.filteredItems()), (QStringList{u"Tool"_s, u"Tool Native"_s}));
    list.setSearchText(u"native"_s);
    EXPECT_EQ(namesOf(list.filteredItems()), QStringList{u"Tool Native"_s});
    // Neither item is a plug-in, so the list is empty whatever the other filters say.
    list.setKindFilter(ItemKind::audioPlugin);
    EXPECT_TRUE(list.filteredItems().isEmpty());
}

TEST_F(ResultListTest, rowsAndCopiesShowTheCurrentItems)
{
    ResultList list;
    list.setItems({makeItem(u"Beta"_s, Status::native), makeItem(u"Alpha"_s, Status::native)});
    ASSERT_EQ(list.filteredCount(), 2);
    EXPECT_EQ(list.filteredItemAt(0).name, u"Alpha");
    EXPECT_EQ(list.filteredItems()[1].name, u"Beta");

    // A changed field outside the sort and filter keys (an update-check result) shows at
    // once, in the rows as in the copies.
    QList<ScanItem> checked = list.items();
    // Index 1 is Alpha in the order of the list. Sorted by name it is row 0, while
    // statusFilteredItems() keeps it at 1, which explains the different indices below.
    checked[1].updateResult = UpdateCheckResult::upToDate(u"2.0"_s);
    list.setItems(checked);
    EXPECT_EQ(list.filteredItemAt(0).updateResult, UpdateCheckResult::upToDate(u"2.0"_s));
    EXPECT_EQ(list.filteredItems()[0].updateResult, UpdateCheckResult::upToDate(u"2.0"_s));
    EXPECT_EQ(list.statusFilteredItems()[1].updateResult, UpdateCheckResult::upToDate(u"2.0"_s));

    // A renamed item moves.
    QList<ScanItem> renamed = list.items();
    // The same item again: as Alpha it was row 0, as Zulu it has to sort behind Beta.
    renamed[1].name = u"Zulu"_s;
    list.setItems(renamed);
    EXPECT_EQ(namesOf(list.filteredItems()), (QStringList{u"Beta"_s, u"Zulu"_s}));
    EXPECT_EQ(list.filteredItemAt(1).name, u"Zulu");
}

// Results are written into the items where they stand: no copy of the list, the visible
// list and its counts as they were, one signal naming the changed positions. A result for
// a position whose item was replaced meanwhile goes to its id, or nowhere.
TEST_F(ResultListTest, updateResultsAreWrittenInPlace)
{
    ResultList list;
    list.setItems({makeItem(u"Beta"_s, Status::native), makeItem(u"Alpha"_s, Status::native),
                   makeItem(u"Gamma"_s, Status::needsRosetta)});
    const ScanItem *storage = list.items().constData();
    const QList<qsizetype> visible = list.visiblePositions();
    const quint64 generation = list.generation();
    QList<QList<qsizetype>> signalled;
    QObject::connect(&list, &ResultList::itemsUpdated,
                     [&](const QList<qsizetype> &positions) { signalled.append(positions); });
    EmissionCounter replaced(list, &ResultList::itemsChanged);

    const QUuid beta = list.items()[0].id;
    const QUuid gamma = list.items()[2].id;
    list.setUpdateResults({{0, beta, UpdateCheckResult::checking()},
                           {2, gamma, UpdateCheckResult::checking()},
                           {1, QUuid::createUuid(), UpdateCheckResult::noFeed()}});
    EXPECT_EQ(signalled, (QList<QList<qsizetype>>{{0, 2}}));
    EXPECT_EQ(list.checkingCount(), 2);
    EXPECT_EQ(list.items().constData(), storage);
    EXPECT_TRUE(list.visiblePositions().isSharedWith(visible));
    EXPECT_EQ(list.generation(), generation);
    EXPECT_EQ(list.items()[1].updateResult, UpdateCheckResult::notChecked());

    // The same result again changes nothing; a stale position finds its item by id.
    list.setUpdateResults({{0, beta, UpdateCheckResult::checking()},
                           {0, gamma, UpdateCheckResult::upToDate(u"1.0"_s)}});
    EXPECT_EQ(signalled.last(), (QList<qsizetype>{2}));
    EXPECT_EQ(list.items()[2].updateResult, UpdateCheckResult::upToDate(u"1.0"_s));
    EXPECT_EQ(list.checkingCount(), 1);
    EXPECT_EQ(replaced.count(), 0);

    // A new list: its items start over, and results for the old ones go nowhere.
    list.setItems({makeItem(u"Beta"_s, Status::needsRosetta)});
    EXPECT_NE(list.generation(), generation);
    EXPECT_EQ(list.checkingCount(), 0);
    list.setUpdateResults({{0, beta, UpdateCheckResult::failed(u"late"_s)}});
    EXPECT_EQ(list.items()[0].updateResult, UpdateCheckResult::notChecked());
    EXPECT_EQ(signalled.size(), 2);
}

// A result prepared elsewhere says what taking it over changes, compared there with the
// list it replaces; once the list has changed since (an update result written meanwhile),
// that answer is stale and the list is compared again.
TEST_F(ResultListTest, aPreparedResultTellsItsChangeWhileItsBasisStands)
{
    ResultList list;
    const QList<ScanItem> items{
        makeItem(u"Twin"_s, Status::needsRosetta, ItemKind::application, u"com.twin"_s),
        makeItem(u"Twin Native"_s, Status::native, ItemKind::application, u"com.twin"_s),
        makeItem(u"Script"_s, Status::unknown)};
    list.setItems(items);
    const quint64 generation = list.generation();
    EmissionCounter replaced(list, &ResultList::itemsChanged);
    EmissionCounter keys(list, &ResultList::nativeCounterpartKeysChanged);
    const auto withItems = [&] {
        PreparedResult::Basis basis = list.basis();
        basis.items = list.items();
        return basis;
    };

    list.adopt(PreparedResult::prepare(items, withItems()));
    EXPECT_EQ(replaced.count(), 0);
    EXPECT_EQ(keys.count(), 0);
    EXPECT_EQ(list.generation(), generation);

    const PreparedResult::Basis before = withItems();
    list.setUpdateResults({{0, items[0].id, UpdateCheckResult::checking()}});
    list.adopt(PreparedResult::prepare(items, before));
    EXPECT_EQ(replaced.count(), 1);
    EXPECT_NE(list.generation(), generation);
    EXPECT_EQ(list.items()[0].updateResult, UpdateCheckResult::notChecked());
    EXPECT_EQ(list.checkingCount(), 0);

    // Without the replaced items a scan's list is new; its keys are compared with the basis's.
    list.adopt(PreparedResult::prepare(items, list.basis()));
    EXPECT_EQ(replaced.count(), 2);
    EXPECT_EQ(keys.count(), 0);
    list.adopt(PreparedResult::prepare({items[0], items[2]}, list.basis()));
    EXPECT_EQ(keys.count(), 1);
    EXPECT_TRUE(list.nativeCounterpartKeys().isEmpty());
    list.adopt(PreparedResult::prepare({}, list.basis()));
    list.adopt(PreparedResult::prepare({}, list.basis()));
    EXPECT_EQ(replaced.count(), 4); // the first empty list replaced two items, the second none
}

// The visible list of a prepared result is made with it, under the filters of its basis, and
// taken over while they still stand; filters changed since make the list work it out anew.
TEST_F(ResultListTest, aPreparedResultBringsItsVisibleListWhileItsFiltersStand)
{
    ResultList list;
    list.setItems(oneOfEachUrgency());
    list.setStatusFilter(StatusFilter::needsAttention);
    list.setSearchText(u"intel"_s);
    const auto visibleNames = [&] {
        QStringList names;
        for (const qsizetype position : list.visiblePositions())
            names << list.items()[position].name;
        return names;
    };
    QList<ScanItem> next = oneOfEachUrgency();
    next.append(makeItem(u"Intel C"_s, Status::needsRosetta));

    PreparedResult prepared = PreparedResult::prepare(next, list.basis());
    ASSERT_TRUE(prepared.visible);
    const QList<qsizetype> made = prepared.visible->positions;
    list.adopt(std::move(prepared));
    EXPECT_TRUE(list.visiblePositions().isSharedWith(made));
    EXPECT_EQ(visibleNames(), (QStringList{u"Intel A"_s, u"Intel B"_s, u"Intel C"_s}));

    prepared = PreparedResult::prepare(oneOfEachUrgency(), list.basis());
    list.setSearchText(u"intel b"_s);
    list.adopt(std::move(prepared));
    EXPECT_EQ(visibleNames(), QStringList{u"Intel B"_s});
    list.setStatusFilter(StatusFilter::all);
    list.setSearchText(QString());
    EXPECT_EQ(list.filteredCount(), 7);
}

// While a share of the list is lent to another thread, writing into it would copy the whole
// list on this one: update results wait for the share to go, or for the list that replaces
// it, and then go to their items by id. A share kept too long is not waited for.
TEST_F(ResultListTest, updateResultsWaitForALentShareInsteadOfCopying)
{
    ResultList list;
    list.setItems({makeItem(u"Beta"_s, Status::needsRosetta), makeItem(u"Zeta"_s, Status::native)});
    const QUuid zeta = list.items()[1].id;
    QList<QList<qsizetype>> signalled;
    QObject::connect(&list, &ResultList::itemsUpdated,
                     [&](const QList<qsizetype> &positions) { signalled.append(positions); });

    // Replaced by a list prepared from the share: the result goes to its item's new place.
    PreparedResult::Basis basis = list.basis();
    basis.items = list.lendItems();
    list.setUpdateResults({{1, zeta, UpdateCheckResult::checking()}});
    EXPECT_TRUE(list.items().isSharedWith(*basis.items));
    EXPECT_EQ(list.items()[1].updateResult, UpdateCheckResult::notChecked());
    EXPECT_TRUE(signalled.isEmpty());
    QList<ScanItem> beside = *basis.items;
    beside.prepend(makeItem(u"Alpha"_s, Status::needsRosetta, ItemKind::package));
    PreparedResult prepared = PreparedResult::prepare(std::move(beside), basis);
    basis = {};
    list.adopt(std::move(prepared));
    EXPECT_EQ(list.items()[2].id, zeta);
    EXPECT_EQ(list.items()[2].updateResult, UpdateCheckResult::checking());
    EXPECT_EQ(list.checkingCount(), 1);
    EXPECT_EQ(signalled, (QList<QList<qsizetype>>{{2}}));

    // The share dropped: written then.
    std::optional<QList<ScanItem>> lent = list.lendItems();
    list.setUpdateResults({{2, zeta, UpdateCheckResult::upToDate(u"1.0"_s)}});
    EXPECT_EQ(list.checkingCount(), 1);
    lent.reset();
    ASSERT_TRUE(waitUntil([&] { return list.checkingCount() == 0; }));
    EXPECT_EQ(list.items()[2].updateResult, UpdateCheckResult::upToDate(u"1.0"_s));

    // A share never dropped: written after the longest wait, into a copy.
    lent = list.lendItems();
    list.setUpdateResults({{2, zeta, UpdateCheckResult::noFeed()}});
    ASSERT_TRUE(
        waitUntil([&] { return list.items()[2].updateResult == UpdateCheckResult::noFeed(); }));
    EXPECT_EQ((*lent)[2].updateResult, UpdateCheckResult::upToDate(u"1.0"_s));
    EXPECT_EQ(signalled.size(), 3);
}

TEST_F(ResultListTest, aHiddenSelectionIsClearedOnceAndSignalled)
{
    ResultList list;
    EmissionCounter sanitized(list, &ResultList::selectionSanitized);
    EmissionCounter selectionChanges(list, &ResultList::selectionChanged);
    list.setItems(
        {makeItem(u"Alpha"_s, Status::native), makeItem(u"Beta"_s, Status::needsRosetta)});
    const QUuid alpha = list.items()[0].id;
    list.setSelection(alpha);
    ASSERT_TRUE(list.selectedItem());
    EXPECT_EQ(list.selectedItem()->name, u"Alpha");

    // Matches Beta but not Alpha, so the selected item disappears from view.
    list.setSearchText(u"bet"_s);
    EXPECT_FALSE(list.selection());
    EXPECT_FALSE(list.selectedItem());
    EXPECT_EQ(sanitized.count(), 1);
    list.setSearchText(QString());
    EXPECT_FALSE(list.selection()); // it does not come back

    // Assigning a hidden selection is allowed until the next hook runs, even one that
    // assigns an unchanged value.
    list.setStatusFilter(StatusFilter::breaksOnMacOS28);
    list.setSelection(alpha);
    EXPECT_EQ(list.selection(), alpha);
    // The identifier is kept, but selectedItem() gives nothing for an item that is not visible.
    // Callers have to expect a selection without an item.
    EXPECT_FALSE(list.selectedItem());
    // The filter already has this value, yet the selection must still be checked against the
    // visible items.
    list.setStatusFilter(StatusFilter::breaksOnMacOS28);
    EXPECT_FALSE(list.selection());
    EXPECT_EQ(sanitized.count(), 2);
    // Alpha was selected twice and cleared twice, which makes four changes. selectionSanitized
    // counts only the two clearings made by the list itself.
    EXPECT_EQ(selectionChanges.count(), 4);
}

TEST_F(ResultListTest, nativeCounterpartsByIdentifierAndByName)
{
    ResultList list;
    const ScanItem intelById = makeItem(u"Demo Intel"_s, Status::needsRosetta,
                                        ItemKind::application, u"com.example.Demo"_s);
    const ScanItem nativeById =
        makeItem(u"Demo"_s, Status::native, ItemKind::application, u"com.example.Demo"_s);
    // This pair shares no identifier, only the name when case is ignored.
    const ScanItem intelByName =
        makeItem(u"Editor"_s, Status::needsRosetta, ItemKind::application, u"com.a.editor"_s);
    const ScanItem nativeByName =
        makeItem(u"EDITOR"_s, Status::native, ItemKind::application, u"com.b.editor"_s);
    const ScanItem toolNamedEditor =
        makeItem(u"editor"_s, Status::needsRosetta, ItemKind::commandLineTool);
    const ScanItem withoutIdentifier = makeItem(u"Editor"_s, Status::needsRosetta);
    const ScanItem otherCase =
        makeItem(u"demo"_s, Status::needsRosetta, ItemKind::application, u"COM.EXAMPLE.DEMO"_s);
    // An incompatible item and a native one with the same name and identifier: they are not
    // paired, because only items that need Rosetta are offered a switch.
    const ScanItem incompatible =
        makeItem(u"Old"_s, Status::incompatible, ItemKind::application, u"com.old"_s);
    const ScanItem nativeOld =
        makeItem(u"Old"_s, Status::native, ItemKind::application, u"com.old"_s);
    list.setItems({intelById, nativeById, intelByName, nativeByName, toolNamedEditor,
                   withoutIdentifier, otherCase, incompatible, nativeOld});

    // Only keys shared by a native item and one that needs Rosetta appear. "com.b.editor" is
    // missing because no Intel item carries it, and "com.old" because its other holder is
    // incompatible. Name keys are in lower case and include the kind; identifier keys keep their
    // case.
    EXPECT_EQ(list.nativeCounterpartKeys(),
              (QSet<QString>{u"bid:com.example.Demo"_s, u"nk:editor|application"_s,
                             u"nk:demo|application"_s}));
    const struct {
        const ScanItem &item;
        bool counterpart;
        Urgency urgency;
    } cases[] = {
        {intelById, true, Urgency::switchToNative},
        {nativeById, true, Urgency::ready}, // the flag is asked, but native stays ready
        {intelByName, true, Urgency::switchToNative},
        {toolNamedEditor, false, Urgency::breaksOnMacOS28}, // another kind
        {withoutIdentifier, true, Urgency::switchToNative}, // only its name key counts
        // An identifier differing in case is no bid: match, but the name key "demo" is.
        {otherCase, true, Urgency::switchToNative},
        {incompatible, false, Urgency::alreadyBroken},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item.name.toStdString());
        EXPECT_EQ(list.hasNativeCounterpart(c.item), c.counterpart);
        EXPECT_EQ(list.recommendation(c.item).urgency, c.urgency);
    }
    // intelById, intelByName, withoutIdentifier and otherCase.
    EXPECT_EQ(list.urgencyCount(Urgency::switchToNative), 4);
    // Only the command line tool is left: the four with a twin do not need attention, nor does the
    // item that is already broken.
    EXPECT_EQ(list.statusFilterCount(StatusFilter::needsAttention), 1);
}

} // namespace
} // namespace archvane::test
