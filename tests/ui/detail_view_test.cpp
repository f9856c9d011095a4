/*
 * Checks the pane for the selected scan item by changing a ScanCoordinator and reading the widgets
 * that follow. Items and selection go in through the coordinator, and the tests find the result by
 * object names such as "fact:Version" or "action:reveal". Clicks travel the other way and end in
 * the harness, which records what the platform would have been asked to do. Fact names contain the
 * visible label, so they change with the language; that language is shared by the process, and a
 * test that switches it sets it back to German. Layout tests resize the view and process events
 * before they measure.
 */
#include "ui/detail_view.h"

#include "ui/rosetta_install_guide.h"
#include "ui/toolkit/colours.h"
#include "ui/toolkit/prominent_button.h"
#include "ui/toolkit/styled_label.h"
#include "ui/toolkit/symbol_view.h"
#include "ui/toolkit/text_styles.h"
#include "ui/toolkit/unavailable_content_view.h"
#include "ui/toolkit/wrapping_text.h"
#include "ui/view_text.h"
#include "ui_harness.h"

#include <QHash>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace archvane {
namespace {

using test::ItemSpec;
using test::makeItem;
using test::UiHarness;

// A detail view showing one selected item.
struct Shown {
    // The view is built before the coordinator gets its items, so what it shows comes from
    // following changes, not from its constructor. It is made from the harness's coordinator,
    // which is why the tests declare the harness first and so destroy it last.
    Shown(UiHarness &harness, const QList<ScanItem> &items, int selected = 0)
        : view(harness.coordinator())
    {
        harness.coordinator().setItems(items);
        // The index counts in the coordinator's results, not in the list passed in, so the items
        // have to be set before the selection can be looked up.
        harness.coordinator().filters().setSelection(
            harness.coordinator().results().items().at(selected).id);
        view.resize(360, 900);
        view.show();
    }
    // A row's value is either a one-piece label or a wrapping text, and both carry the same kind
    // of object name, so both are tried. The "<absent>" answer tells a row that does not exist
    // from one that shows a placeholder such as a dash.
    QString fact(const QString &label) const
    {
        if (auto *value = view.findChild<StyledLabel *>(u"fact:"_s + label))
            return value->text();
        if (auto *value = view.findChild<WrappingText *>(u"fact:"_s + label))
            return value->toPlainText();
        return u"<absent>"_s;
    }
    // Returns sorted names, so expectations are written in alphabetical order and say nothing
    // about the order on screen. Buttons without the "action:" prefix are left out.
    QStringList buttons() const
    {
        QStringList names;
        for (QPushButton *button : view.content()->findChildren<QPushButton *>()) {
            if (button->objectName().startsWith(u"action:"_s))
                names << button->objectName();
        }
        names.sort();
        return names;
    }
    DetailView view;
};

// The paths are numbered from 0, so the last of 4000 ends in plugin3999, and the single path of
// helperPaths(1) is also the first of any longer list.
QStringList helperPaths(int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths << u"Contents/PlugIns/plugin%1.bundle/Contents/MacOS/plugin"_s.arg(i);
    return paths;
}

TEST(DetailViewTest, EmptyStateWithoutSelection)
{
    UiHarness harness;
    DetailView view(harness.coordinator());
    EXPECT_TRUE(view.showsEmptyState());
    EXPECT_EQ(view.emptyState()->title(), u"Kein Objekt ausgewählt"_s);
    EXPECT_EQ(view.emptyState()->description(),
              u"Wähle links ein Programm, um Details zu sehen."_s);
}

TEST(DetailViewTest, ActionsFollowTheUrgency)
{
    struct Case {
        // Serves as the trace text and as the expected serialized urgency, which ties the set of
        // buttons to the recommendation behind it.
        const char *label;
        QList<ScanItem> items; // the first one is shown
        QStringList buttons;
    };
    const QStringList all = {u"action:installRosetta"_s, u"action:reveal"_s,
                             u"action:searchAppStore"_s, u"action:searchWeb"_s};
    // The two Twin items show how a second item changes the first: alone, an item that needs
    // Rosetta offers the installation, as Old does, but with a ready copy of the same name the
    // urgency becomes switchToNative and that button goes. The Parts case gets the full set
    // through its one helper, without a status of its own being given.
    const Case cases[] = {
        {"ready", {makeItem({.name = u"Fine"_s})}, {u"action:reveal"_s}},
        {"breaksOnMacOS28",
         {makeItem({.name = u"Old"_s, .status = CompatibilityStatus::needsRosetta})},
         all},
        {"partiallyAffected", {makeItem({.name = u"Parts"_s, .helpers = {u"x"_s}})}, all},
        {"switchToNative",
         {makeItem({.name = u"Twin"_s, .status = CompatibilityStatus::needsRosetta}),
          makeItem({.name = u"Twin"_s})},
         {u"action:reveal"_s, u"action:searchAppStore"_s, u"action:searchWeb"_s}},
        {"alreadyBroken",
         {makeItem({.name = u"Dead"_s, .status = CompatibilityStatus::incompatible})},
         {u"action:reveal"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        UiHarness harness;
        Shown shown(harness, c.items);
        EXPECT_EQ(shown.buttons(), c.buttons);
        EXPECT_EQ(
            serializedName(harness.coordinator().results().recommendation(c.items.first()).urgency),
            QString::fromLatin1(c.label));
    }
}

TEST(DetailViewTest, ActionsReachThePlatform)
{
    UiHarness harness;
    Shown shown(harness, {makeItem({.name = u"Old"_s,
                                    .status = CompatibilityStatus::needsRosetta,
                                    .vendor = u"Acme"_s})});
    // The button is looked up anew for each press, so no pointer is kept from before an earlier
    // click.
    auto press = [&](const QString &name) {
        QTest::mouseClick(shown.view.findChild<QPushButton *>(name), Qt::LeftButton);
    };
    press(u"action:reveal"_s);
    EXPECT_EQ(harness.actions().revealed, QStringList{u"/Applications/Old.app"_s});
    press(u"action:searchWeb"_s);
    press(u"action:searchAppStore"_s);
    // Fatal on failure, because both entries are indexed below.
    ASSERT_EQ(harness.actions().opened.size(), 2);
    // The web search has to carry the vendor, the store search the item's name.
    EXPECT_TRUE(harness.actions().opened[0].toString().contains(u"Acme"_s));
    EXPECT_TRUE(harness.actions().opened[1].toString().contains(u"Old"_s));
}

// Update results, the search, the filters and native copies leave the pane where the user
// scrolled it: only the rows they concern change. Another selection builds it anew.
TEST(DetailViewTest, StaysWhereTheUserIsWhileTheSameItemIsSelected)
{
    UiHarness harness;
    // The test changes its own copies and hands over the full list again, so a later setItems
    // still carries the earlier results. The copies keep their ids, and with them the selection.
    ScanItem twin = makeItem({.name = u"Twin"_s,
                              .status = CompatibilityStatus::needsRosetta,
                              .updateSource = UpdateSource::sparkle});
    ScanItem other = makeItem({.name = u"Other"_s, .updateSource = UpdateSource::sparkle});
    const ScanItem nativeTwin = makeItem({.name = u"Twin"_s});
    ScanCoordinator &coordinator = harness.coordinator();
    Shown shown(harness, {twin, other});
    // At this height the content does not fit, which gives the pane something to scroll.
    shown.view.resize(360, 260);
    QCoreApplication::processEvents();
    QScrollBar *bar = shown.view.findChild<QScrollArea *>()->verticalScrollBar();
    // The offset has to differ clearly from the top: with a maximum of at least 101, going back 40
    // still leaves 61 or more. Otherwise a pane that jumped to 0 could pass for one that stayed.
    ASSERT_GT(bar->maximum(), 100);
    bar->setValue(bar->maximum() - 40);
    const int offset = bar->value();
    // The same pointer after a change means that the pane was updated in place and not rebuilt.
    QWidget *const content = shown.view.content();
    const auto status = [&] { return shown.view.findChild<StyledLabel *>(u"update:status"_s); };

    struct Change {
        const char *label;
        std::function<void()> apply;
    };
    // The changes run in this order and add up: the search text and the kind filter are still set
    // when the native copy arrives. "Tw" matches Twin, so the search keeps the selected item among
    // the results.
    const Change changes[] = {
        {"another item's update result",
         [&] {
             other.updateResult = UpdateCheckResult::upToDate(u"2.0"_s);
             coordinator.setItems({twin, other});
         }},
        {"its own update result",
         [&] {
             twin.updateResult = UpdateCheckResult::updateAvailable(u"3.1"_s);
             coordinator.setItems({twin, other});
         }},
        {"a search keystroke", [&] { coordinator.filters().setSearchText(u"Tw"_s); }},
        {"a filter", [&] { coordinator.filters().setKindFilter(ItemKind::application); }},
        {"a native copy",
         [&] {
             coordinator.setItems({twin, other, nativeTwin});
         }},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.label);
        change.apply();
        // Lets posted updates and layout work finish first; a jump of the scroll bar could
        // otherwise come after the check.
        QCoreApplication::processEvents();
        EXPECT_EQ(shown.view.content(), content);
        EXPECT_EQ(bar->value(), offset);
    }
    // The rows that changed show it.
    EXPECT_EQ(status()->text(), twin.updateResult.displayText());
    // The verdict is compared with a fresh recommendation, which by now takes the native copy into
    // account.
    EXPECT_EQ(shown.view.findChild<StyledLabel *>(u"assessment:verdict"_s)->text(),
              coordinator.results().recommendation(twin).verdict);
    // The install button is missing because of the native copy, and the check button is there
    // because the item's source is sparkle.
    EXPECT_EQ(shown.buttons(), (QStringList{u"action:checkUpdate"_s, u"action:reveal"_s,
                                            u"action:searchAppStore"_s, u"action:searchWeb"_s}));

    // Another language is a new pane, where the old one was (as far as its texts, now all
    // in that language, are as long).
    ViewLanguage::instance().setLanguage(AppLanguage::english);
    QCoreApplication::processEvents();
    // Shorter texts can make the pane shorter, so the old offset is capped: with an offset of 300
    // and a new maximum of 280, the bar would stand at 280.
    EXPECT_EQ(bar->value(), std::min(offset, bar->maximum()));
    EXPECT_EQ(shown.fact(u"Architecture"_s), u"x86_64"_s);
    ViewLanguage::instance().setLanguage(AppLanguage::german);

    coordinator.filters().setSelection(nativeTwin.id);
    QCoreApplication::processEvents();
    EXPECT_NE(shown.view.content(), content);
    // The offset belongs to the item that was scrolled, so another one starts at the top.
    EXPECT_EQ(bar->value(), 0);
}

// With a scan root, the pane shows the path as the scanned Mac sees it; the actions keep
// the full path on this machine.
TEST(DetailViewTest, PathsAsTheScannedMacSeesThem)
{
    test::TempDir volume;
    ScanLocations locations;
    locations.root = volume.path();
    UiHarness harness({}, std::nullopt, UiHarness::DiskAccess::granted, locations);
    ScanItem item = makeItem({.name = u"Old"_s, .status = CompatibilityStatus::needsRosetta});
    // The root is put in front of the path, and the pane has to take exactly that part off again,
    // leaving /Applications/Old.app.
    item.path = volume.path() + u"/Applications/Old.app"_s;
    Shown shown(harness, {item});
    EXPECT_EQ(shown.fact(u"Pfad"_s), u"/Applications/Old.app"_s);
    QTest::mouseClick(shown.view.findChild<QPushButton *>(u"action:reveal"_s), Qt::LeftButton);
    // The file manager runs on this machine, where the item exists only under its full path.
    EXPECT_EQ(harness.actions().revealed, QStringList{item.path});
}

// A category is shown in the window's language, also after a switch; one the scan named
// from an identifier outside its table stays as it is.
TEST(DetailViewTest, TheCategoryIsInTheWindowsLanguage)
{
    UiHarness harness;
    ScanItem tools = makeItem({.name = u"Tools"_s});
    // The scan's form is the German text; the English one is made when the pane shows it.
    tools.categoryDescription = u"Grafik & Design"_s;
    ScanItem other = makeItem({.name = u"Other"_s});
    other.categoryDescription = u"Kids Games"_s;
    Shown shown(harness, {tools, other});
    EXPECT_EQ(shown.fact(u"Kategorie / Nutzung"_s), u"Grafik & Design"_s);
    ViewLanguage::instance().setLanguage(AppLanguage::english);
    // The row's label is translated too, so the fact has to be looked up under its English name
    // from here on.
    EXPECT_EQ(shown.fact(u"Category / use"_s), u"Graphics & design"_s);
    harness.coordinator().filters().setSelection(harness.coordinator().results().items().at(1).id);
    EXPECT_EQ(shown.fact(u"Category / use"_s), u"Kids Games"_s);
    ViewLanguage::instance().setLanguage(AppLanguage::german);
    EXPECT_EQ(harness.coordinator().results().items().at(0).categoryDescription,
              u"Grafik & Design"_s)
        << "the item keeps the scan's form";
}

TEST(DetailViewTest, FactsWithTheirPlaceholders)
{
    UiHarness harness;
    // One item has the optional facts filled in, the other has little more than a version.
    // Selecting them in turn in the same view checks the rows and also that rows of the first do
    // not linger for the second.
    ScanItem full = makeItem({.name = u"Full"_s,
                              .vendor = u"Acme"_s,
                              .architectures = {CPUArch::x86_64, CPUArch::arm64}});
    full.version = u"1.2"_s;
    full.buildNumber = u"345"_s;
    full.teamIdentifier = u"TEAM123"_s;
    full.owner = u"anna"_s;
    full.bundleIdentifier = u"com.acme.full"_s;
    full.sizeOnDisk = 12'300'000;
    full.lastModified = QDateTime(QDate(2026, 3, 4), QTime(12, 0), Qt::UTC);
    full.sparkleFeedURL = u"https://acme.example/appcast.xml"_s;
    full.damage = u"Contents/Helpers/helper: fat_arch[1] reicht über das Dateiende hinaus"_s;
    ScanItem bare = makeItem({.name = u"Bare"_s});
    bare.version = u"2.0"_s;

    Shown withFacts(harness, {full, bare}, 0);
    EXPECT_EQ(withFacts.fact(u"Architektur"_s),
              full.architecture.summaryText() + u"  (Universal)"_s);
    // The build number follows the version in brackets; without one the version stands alone, as
    // with the "2.0" of the second item.
    EXPECT_EQ(withFacts.fact(u"Version"_s), u"1.2 (345)"_s);
    EXPECT_EQ(withFacts.fact(u"Team-ID"_s), u"TEAM123"_s);
    EXPECT_EQ(withFacts.fact(u"Benutzer"_s), u"anna"_s);
    EXPECT_EQ(withFacts.fact(u"Bundle-ID"_s), u"com.acme.full"_s);
    // The wording of the size is left open; it just must not be the dash that stands for an
    // unknown size.
    EXPECT_NE(withFacts.fact(u"Größe"_s), u"—"_s);
    // The shown date can depend on locale and time zone, so the test asks only whether the row
    // exists.
    EXPECT_NE(withFacts.fact(u"Geändert"_s), u"<absent>"_s);
    EXPECT_EQ(withFacts.fact(u"Pfad"_s), u"/Applications/Full.app"_s);
    EXPECT_EQ(withFacts.fact(u"Appcast"_s), u"https://acme.example/appcast.xml"_s);
    EXPECT_EQ(withFacts.fact(u"Quelle"_s), displayName(UpdateSource::developerID));
    EXPECT_EQ(withFacts.fact(u"Nicht lesbar"_s), *full.damage);

    harness.coordinator().filters().setSelection(harness.coordinator().results().items().at(1).id);
    EXPECT_EQ(withFacts.fact(u"Architektur"_s), bare.architecture.summaryText());
    EXPECT_EQ(withFacts.fact(u"Version"_s), u"2.0"_s);
    // Missing values are treated in two ways: vendor and size keep their row and show a
    // placeholder, while the facts in the loop below lose the whole row.
    EXPECT_EQ(withFacts.fact(u"Hersteller"_s), u"unbekannt"_s);
    EXPECT_EQ(withFacts.fact(u"Größe"_s), u"—"_s);
    for (const QString &absent : {u"Team-ID"_s, u"Benutzer"_s, u"Bundle-ID"_s, u"Geändert"_s,
                                  u"Kategorie / Nutzung"_s, u"Appcast"_s, u"Nicht lesbar"_s})
        EXPECT_EQ(withFacts.fact(absent), u"<absent>"_s) << absent.toStdString();
}

// In a pane at its narrowest, the short facts take one line each, cut short with the whole text
// in the tooltip, and the identifier, the path and the address wrap, anywhere if need be, so
// all of them is in view and nothing is wider than the pane.
TEST(DetailViewTest, FactsFitTheNarrowestPane)
{
    UiHarness harness;
    // The vendor has spaces and hyphens to break at. The path and the feed address contain runs of
    // 120 and 60 equal letters without such a place, so they fit only if the text may break inside
    // a word.
    ScanItem item = makeItem(
        {.name = u"Wide"_s,
         .kind = ItemKind::systemExtension,
         .vendor = u"Internationale Werkzeug- und Klangsoftware-Vertriebsgesellschaft mbH"_s,
         .architectures = {CPUArch::x86_64, CPUArch::arm64, CPUArch::arm64e}});
    item.version = u"2026.1.0-beta.7"_s;
    item.buildNumber = u"20260102.174500.abcdef0123"_s;
    item.teamIdentifier = u"TEAM123456"_s;
    item.bundleIdentifier =
        u"de.internationalewerkzeugundklangsoftware.studio.professionaledition.helper"_s;
    item.path =
        u"/Applications/Klangwerk.app/Contents/PlugIns/"_s + QString(120, u'x') + u".bundle"_s;
    item.sparkleFeedURL = u"https://updates.internationale-werkzeug.example/appcast/"_s +
                          QString(60, u'a') + u".xml"_s;
    Shown shown(harness, {item});
    shown.view.resize(300, 900);
    QCoreApplication::processEvents();
    QWidget *content = shown.view.content();
    const auto *scroll = shown.view.findChild<QScrollArea *>();
    // Content wider than the viewport would have to be scrolled sideways.
    EXPECT_LE(content->width(), scroll->viewport()->width());

    struct OneLine {
        QString objectName;
        bool cutShort;
    };
    // The architecture and version are too long for this width, while the team identifier and the
    // kind fit. The second pair shows that a tooltip appears just where something is hidden.
    for (const OneLine &fact :
         {OneLine{u"fact:Architektur"_s, true}, OneLine{u"fact:Version"_s, true},
          OneLine{u"fact:Team-ID"_s, false}, OneLine{u"kind"_s, false}}) {
        SCOPED_TRACE(fact.objectName.toStdString());
        auto *label = content->findChild<StyledLabel *>(fact.objectName);
        ASSERT_NE(label, nullptr);
        // Exactly one line of the label's own font; a label that wrapped would be higher.
        EXPECT_EQ(label->height(), QFontMetrics(label->font()).height());
        EXPECT_EQ(label->isElided(), fact.cutShort);
        // text() still returns the whole value when the label draws a shortened one, so it can be
        // compared with the tooltip.
        EXPECT_EQ(label->toolTip(), fact.cutShort ? label->text() : QString());
    }
    for (const QString &name : {u"fact:Bundle-ID"_s, u"fact:Pfad"_s, u"fact:Appcast"_s}) {
        SCOPED_TRACE(name.toStdString());
        auto *text = content->findChild<WrappingText *>(name);
        ASSERT_NE(text, nullptr);
        // The widget's own coordinates start at 0, so its place has to be mapped into the content
        // before its right edge means anything.
        const QRect inContent(text->mapTo(content, QPoint(0, 0)), text->size());
        EXPECT_LE(inContent.right(), content->width());
        // Two lines or more show that the text did wrap. The next check asks for the full height
        // needed at this width, so that no line is cut off at the bottom.
        EXPECT_GE(text->height(), 2 * text->fontMetrics().height());
        EXPECT_GE(text->height(), text->heightForWidth(text->width()));
        EXPECT_TRUE(text->isReadOnly());
    }
    // Wrapping is a matter of display: the path reads back without inserted breaks.
    EXPECT_EQ(content->findChild<WrappingText *>(u"fact:Pfad"_s)->toPlainText(), item.path);
    // Words wrap at their ends.
    auto *vendor = content->findChild<StyledLabel *>(u"fact:Hersteller"_s);
    EXPECT_GE(vendor->height(), 2 * vendor->fontMetrics().height());
}

// Every path in a list of one-line rows at the caption font's height, made as they are shown:
// 4,000 helpers make no more widgets than 3.
TEST(DetailViewTest, HelperListHoldsEveryPathInOneLineRows)
{
    int widgetsForFew = 0;
    // The order matters: the round with 3 stores the widget count that the round with 4000 is
    // compared with. The round with 0 expects neither title nor list and leaves early.
    for (int count : {3, 4000, 0}) {
        SCOPED_TRACE(count);
        UiHarness harness;
        Shown shown(harness, {makeItem({.name = u"Host"_s, .helpers = helperPaths(count)})});
        auto *title = shown.view.findChild<SymbolLabel *>(u"helpers:title"_s);
        auto *list = shown.view.findChild<QListView *>(u"helpers:list"_s);
        EXPECT_EQ(title != nullptr, count > 0);
        EXPECT_EQ(list != nullptr, count > 0);
        if (!title || !list)
            continue;
        // The count is grouped the German way, so 4000 appears as 4.000.
        EXPECT_EQ(title->title(),
                  u"Eingebettete Intel-Komponenten (%1)"_s.arg(QLocale(u"de"_s).toString(count)));
        const QAbstractItemModel *paths = list->model();
        // Fatal on failure, because the last row is addressed through count below.
        ASSERT_EQ(paths->rowCount(), count);
        EXPECT_EQ(paths->index(0, 0).data().toString(), helperPaths(1).first()); // stored order
        EXPECT_EQ(paths->index(count - 1, 0).data().toString(), helperPaths(count).last());
        // The tooltip has to give the whole path, whatever part of it the row has room for.
        EXPECT_EQ(paths->index(count - 1, 0).data(Qt::ToolTipRole).toString(),
                  helperPaths(count).last());
        const int line = QFontMetrics(monospacedFont(TextStyle::caption)).height();
        EXPECT_EQ(list->sizeHintForRow(0), line);
        // The list stops growing at kHelperLinesShown rows, with 4 pixels to spare; further paths
        // are reached by scrolling.
        EXPECT_LE(list->height(), DetailView::kHelperLinesShown * line + 4);
        // Counts the widgets of the whole view. A list with one widget per row would have 3,997
        // more in the second round.
        const int widgets = int(shown.view.findChildren<QWidget *>().size());
        if (count == 3)
            widgetsForFew = widgets;
        else
            EXPECT_EQ(widgets, widgetsForFew);
    }
}

// The box's text says what is true of the main program, and names it as what it is.
TEST(DetailViewTest, HelperTextMatchesTheMainProgram)
{
    // The status decides what is said, from running natively to not running at all, and the kind
    // decides the noun: app, audio plugin, extension, or plain object for other.
    const struct {
        CompatibilityStatus status;
        ItemKind kind;
        const char *opening;
    } cases[] = {
        {CompatibilityStatus::native, ItemKind::application, "Die Haupt-App läuft nativ"},
        {CompatibilityStatus::needsRosetta, ItemKind::application,
         "Die App selbst und diese eingebetteten Komponenten"},
        {CompatibilityStatus::incompatible, ItemKind::application,
         "Die App läuft auf Apple Silicon nicht"},
        {CompatibilityStatus::native, ItemKind::audioPlugin,
         "Dieses Audio-Plugin läuft nativ auf Apple Silicon. Diese eingebetteten"},
        {CompatibilityStatus::needsRosetta, ItemKind::systemExtension,
         "Diese Erweiterung und diese eingebetteten Komponenten laufen nur über Rosetta 2"},
        {CompatibilityStatus::incompatible, ItemKind::other,
         "Dieses Objekt läuft auf Apple Silicon nicht"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.opening);
        UiHarness harness;
        Shown shown(harness, {makeItem({.name = u"Host"_s,
                                        .status = c.status,
                                        .kind = c.kind,
                                        .helpers = helperPaths(2)})});
        auto *text = shown.view.findChild<StyledLabel *>(u"helpers:text"_s);
        ASSERT_TRUE(text);
        // Only the opening is compared, which is enough to tell the cases apart and leaves the
        // rest of the sentence free to change.
        EXPECT_TRUE(text->text().startsWith(QString::fromUtf8(c.opening)))
            << text->text().toStdString();
    }
}

// A package's and a Homebrew formula's files are their own code, not an app's embedded parts.
TEST(DetailViewTest, PackageFilesAreNoEmbeddedHelpers)
{
    // The last case is the counterpart: an application with the same single helper keeps the title
    // about embedded components.
    const struct {
        ItemKind kind;
        UpdateSource source;
        const char *title;
    } cases[] = {
        {ItemKind::package, UpdateSource::unsigned_, "Dateien ohne Apple-Silicon-Code (1)"},
        {ItemKind::commandLineTool, UpdateSource::homebrew, "Dateien ohne Apple-Silicon-Code (1)"},
        {ItemKind::runtime, UpdateSource::unsigned_, "Dateien ohne Apple-Silicon-Code (1)"},
        {ItemKind::application, UpdateSource::developerID, "Eingebettete Intel-Komponenten (1)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        UiHarness harness;
        // Name, status and helper are the same in each round, so a different title can come only
        // from the kind and the source.
        Shown shown(harness, {makeItem({.name = u"numfast"_s,
                                        .status = CompatibilityStatus::needsRosetta,
                                        .kind = c.kind,
                                        .updateSource = c.source,
                                        .helpers = {u"_core.cpython-311-darwin.so"_s}})});
        auto *title = shown.view.findChild<SymbolLabel *>(u"helpers:title"_s);
        ASSERT_TRUE(title);
        EXPECT_EQ(title->title(), QString::fromUtf8(c.title));
    }
}

// A conda environment's advice speaks of an environment, in the window's language, never
// of an app.
TEST(DetailViewTest, AdviceNamesWhatTheItemIs)
{
    const struct {
        AppLanguage language;
        const char *opening;
    } cases[] = {
        {AppLanguage::german, "Diese Laufzeitumgebung läuft nur über Rosetta 2"},
        {AppLanguage::english, "This runtime environment only runs through Rosetta 2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.opening);
        UiHarness harness;
        // Set before the view exists, so this covers a pane that is built in the language, not one
        // that is switched to it.
        ViewLanguage::instance().setLanguage(c.language);
        Shown shown(harness, {makeItem({.name = u"ml-env"_s,
                                        .status = CompatibilityStatus::needsRosetta,
                                        .kind = ItemKind::runtime})});
        auto *advice = shown.view.findChild<StyledLabel *>(u"assessment:advice"_s);
        ASSERT_TRUE(advice);
        EXPECT_TRUE(advice->text().startsWith(QString::fromUtf8(c.opening)))
            << advice->text().toStdString();
    }
    ViewLanguage::instance().setLanguage(AppLanguage::german);
}

TEST(DetailViewTest, CheckButtonOnlyForStoreAndSparkle)
{
    struct Case {
        UpdateSource source;
        bool button;
    };
    for (const Case &c :
         {Case{UpdateSource::macAppStore, true}, Case{UpdateSource::sparkle, true},
          Case{UpdateSource::developerID, false}, Case{UpdateSource::unsigned_, false}}) {
        SCOPED_TRACE(serializedName(c.source).toStdString());
        UiHarness harness;
        Shown shown(harness, {makeItem({.name = u"X"_s, .updateSource = c.source})});
        auto *check = shown.view.findChild<QPushButton *>(u"action:checkUpdate"_s);
        // Checks presence and absence alike. For the two sources without a button the round ends
        // here, as there is nothing to click.
        ASSERT_EQ(check != nullptr, c.button);
        if (!check)
            continue;
        QTest::mouseClick(check, Qt::LeftButton);
        // The status changes with the click itself, when the check starts, and is read before any
        // result could be waited for.
        EXPECT_EQ(shown.view.findChild<StyledLabel *>(u"update:status"_s)->text(), u"Prüfe …"_s);
        // Still enabled while the check runs.
        EXPECT_TRUE(shown.view.findChild<QPushButton *>(u"action:checkUpdate"_s)->isEnabled());
    }
}

// The check button stays where it is while the status beside it changes, also to a long
// failure that wraps.
TEST(DetailViewTest, CheckButtonKeepsItsPlaceAsTheStatusChanges)
{
    UiHarness harness;
    ScanItem item = makeItem({.name = u"Feed"_s, .updateSource = UpdateSource::sparkle});
    Shown shown(harness, {item});
    shown.view.resize(300, 900);
    QCoreApplication::processEvents();
    // Position and size together, in the view's coordinates, so that a shifted button and a
    // resized one both count as a change.
    const auto place = [&] {
        const auto *check = shown.view.findChild<QPushButton *>(u"action:checkUpdate"_s);
        return QRect(check->mapTo(&shown.view, QPoint(0, 0)), check->size());
    };
    const QRect first = place();
    // Unlike the button, the label is looked up once and used in every round, so the pane has to
    // keep this widget and just give it new text.
    const auto *status = shown.view.findChild<StyledLabel *>(u"update:status"_s);
    // The long failure needs several lines at this width. Going back to notChecked afterwards
    // shows that the button also keeps its place when the row shrinks again.
    for (const UpdateCheckResult &result :
         {UpdateCheckResult::checking(), UpdateCheckResult::upToDate(u"2026.1.0-beta.7"_s),
          UpdateCheckResult::updateAvailable(u"10.20.30"_s),
          UpdateCheckResult::failed(u"Der Server antwortete nicht innerhalb von 30 Sekunden "
                                    "auf die Anfrage nach dem Appcast"_s),
          UpdateCheckResult::notChecked()}) {
        SCOPED_TRACE(result.displayText().toStdString());
        // The item keeps its id, so it stays selected when the list is replaced.
        item.updateResult = result;
        harness.coordinator().setItems({item});
        QCoreApplication::processEvents();
        EXPECT_EQ(status->text(), result.displayText());
        EXPECT_EQ(place(), first);
        // The label's right edge may touch the button but not run under it, however long the
        // status is.
        EXPECT_LE(status->mapTo(&shown.view, QPoint(status->width(), 0)).x(), first.left());
    }
}

TEST(DetailViewTest, InstallGuideOpensAndReturnCloses)
{
    UiHarness harness;
    Shown shown(harness,
                {makeItem({.name = u"Old"_s, .status = CompatibilityStatus::needsRosetta})});
    QTest::mouseClick(shown.view.findChild<QPushButton *>(u"action:installRosetta"_s),
                      Qt::LeftButton);
    // The view hands out the guide that the click opened; without one this is null, hence the
    // fatal check.
    RosettaInstallGuide *guide = shown.view.rosettaGuide();
    ASSERT_NE(guide, nullptr);
    EXPECT_TRUE(guide->isVisible());
    EXPECT_EQ(guide->windowModality(), Qt::WindowModal);
    auto *command = guide->findChild<StyledLabel *>(u"command"_s);
    EXPECT_EQ(command->text(), u"softwareupdate --install-rosetta"_s);
    EXPECT_TRUE(command->textInteractionFlags() & Qt::TextSelectableByMouse);

    QTest::mouseClick(guide->terminalButton(), Qt::LeftButton);
    EXPECT_EQ(harness.actions().terminals, 1);
    // "Fertig" is the sheet's main action, in the prominent style.
    EXPECT_EQ(guide->doneButton()->text(), u"Fertig"_s);
    EXPECT_EQ(guide->doneButton()->palette().color(QPalette::Button), tintColour(Tint::accent));
    // It blocks only the main window, so the language can change under it: it follows.
    QHash<const StyledLabel *, QString> german;
    for (const StyledLabel *label : guide->findChildren<StyledLabel *>())
        german.insert(label, label->text());
    ViewLanguage::instance().setLanguage(AppLanguage::english);
    EXPECT_EQ(guide->windowTitle(), u"Install Rosetta 2"_s);
    EXPECT_EQ(guide->doneButton()->text(), u"Done"_s);
    EXPECT_EQ(guide->terminalButton()->text(), u"Open Terminal"_s);
    EXPECT_EQ(guide->copyButton()->text(), u"Copy"_s);
    for (auto it = german.cbegin(); it != german.cend(); ++it) {
        // The command reads the same in every language, and an empty label has nothing to
        // translate; the remaining labels have to differ from their German text.
        if (it.key() != command && !it.value().isEmpty()) {
            EXPECT_NE(it.key()->text(), it.value());
        }
    }
    // Guards the loop above, which would pass without checking anything if no labels were found.
    // The count includes the command and empty labels.
    EXPECT_GE(german.size(), 7);
    ViewLanguage::instance().setLanguage(AppLanguage::german);
    // The key goes to the sheet itself, not to its button, and has to close it even though another
    // button was clicked before.
    QTest::keyClick(guide, Qt::Key_Return);
    EXPECT_FALSE(guide->isVisible());
}

TEST(DetailViewTest, CopyButtonShowsCopiedForOneAndAHalfSeconds)
{
    UiHarness harness;
    // Built directly on the recorded actions, without a view or an item, since the guide needs
    // just these and the command.
    RosettaInstallGuide guide(harness.coordinator().actions(),
                              u"softwareupdate --install-rosetta"_s);
    guide.show();
    EXPECT_EQ(guide.copyButton()->text(), u"Kopieren"_s);
    QTest::mouseClick(guide.copyButton(), Qt::LeftButton);
    EXPECT_EQ(harness.actions().copied, QStringList{u"softwareupdate --install-rosetta"_s});
    // Copying and the new caption belong to the click itself, so they are read without a wait.
    EXPECT_TRUE(guide.copied());
    EXPECT_EQ(guide.copyButton()->text(), u"Kopiert"_s);
    // Looks once shortly before the time is up and then allows a second for the change, which
    // leaves slack for a slow machine. With 1500 milliseconds, the first look comes after about
    // 1100 and the last at about 2100.
    QTest::qWait(RosettaInstallGuide::kCopiedMilliseconds - 400);
    EXPECT_TRUE(guide.copied());
    // Keeps the event loop running while it waits; a Qt timer could not fire otherwise.
    QTRY_VERIFY_WITH_TIMEOUT(!guide.copied(), 1000);
    EXPECT_EQ(guide.copyButton()->text(), u"Kopieren"_s);
}

} // namespace
} // namespace archvane
