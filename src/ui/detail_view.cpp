/*
 * Fills the pane with the details of the item selected in the result list and keeps it current.
 * Selection, list and filter signals end in refresh(), which shows the empty state, updates the
 * item already shown in place, or builds a new pane. m_shown holds the item as last drawn and
 * decides between the last two; m_recommendation holds its verdict and has to be set before the
 * assessment card and the buttons are made, since both read it. Changed facts or another language
 * rebuild the pane at the same scroll position, while a new update result or verdict touches only
 * its own widgets.
 */
#include "ui/detail_view.h"

#include "coordinator/scan_coordinator.h"
#include "ui/model_presentation.h"
#include "ui/rosetta_install_guide.h"
#include "ui/toolkit/card.h"
#include "ui/toolkit/flow_layout.h"
#include "ui/toolkit/line_list_view.h"
#include "ui/toolkit/sheet.h"
#include "ui/toolkit/styled_label.h"
#include "ui/toolkit/symbol_view.h"
#include "ui/toolkit/symbols.h"
#include "ui/toolkit/text_styles.h"
#include "ui/toolkit/unavailable_content_view.h"
#include "ui/toolkit/wrapping_text.h"
#include "ui/view_formats.h"
#include "ui/view_text.h"
#include "updates/update_check.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace archvane {
namespace {

// One width for every label, so that the values of all rows start at the same left edge.
constexpr int kFactLabelWidth = 130;

// How a fact's value takes its room: a short fact in one line, cut short with its whole text
// in the tooltip; a name or a sentence wrapped at its words; an identifier, and a path or an
// address in the monospaced font, wrapped anywhere, since one word of it may be wider than
// the column.
enum class FactShape { oneLine, words, identifier, path };

// One label–value row of the facts; the value is shown as it is and can be selected.
void addFactRow(QVBoxLayout *layout, const QString &label, const QString &value,
                FactShape shape = FactShape::oneLine)
{
    // The row has no parent yet; addLayout at the end hands it over together with its widgets.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(8);
    auto *name = new StyledLabel(label, TextStyle::callout, Tint::secondary);
    name->setFixedWidth(kFactLabelWidth);
    name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->addWidget(name, 0, Qt::AlignTop);
    QWidget *text = nullptr;
    // Text that may offer no space to break at goes into WrappingText; the shapes that break at
    // words or are cut short use a label.
    if (shape == FactShape::identifier || shape == FactShape::path) {
        auto *wrapping = new WrappingText(value);
        wrapping->setFont(shape == FactShape::path ? monospacedFont(TextStyle::callout)
                                                   : textFont(TextStyle::callout));
        wrapping->setAccessibleName(label);
        text = wrapping;
    } else {
        auto *styled = new StyledLabel(shownText(value), TextStyle::callout);
        styled->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        styled->setSelectable();
        if (shape == FactShape::oneLine)
            styled->setElided();
        else
            styled->setWordWrap(true);
        // The column's width is the pane's, whatever the text.
        styled->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        text = styled;
    }
    // The object name is made from the label as shown, so it follows the window's language: a row
    // labelled "Version" is found as "fact:Version".
    text->setObjectName(u"fact:"_s + label);
    row->addWidget(text, 1, Qt::AlignTop);
    layout->addLayout(row);
}

// The scan names a category in German, the form the item and the reports keep; the pane
// shows it in the window's language. A category outside the fixed table keeps its name.
QString shownCategory(const QString &label) { return viewText(label.toUtf8().constData()); }

// Makes a button without an action: the caller connects it and puts it in a layout. The title has
// to come translated already, while name becomes the object name and is the same in every
// language.
QPushButton *actionButton(const QString &name, const QString &title, const QString &symbol)
{
    auto *button = new QPushButton(symbolIcon(symbol, Tint::accent), title);
    button->setObjectName(name);
    button->setFont(textFont(TextStyle::callout));
    return button;
}

} // namespace

// Sets up the two pages of the stack and the signals that keep them current. The refresh at the
// end fills the pane at once, since an item may be selected already.
DetailView::DetailView(ScanCoordinator &coordinator, QWidget *parent)
    : QWidget(parent), m_coordinator(coordinator), m_stack(new QStackedLayout(this)),
      m_emptyState(new UnavailableContentView), m_scroll(new QScrollArea)
{
    m_emptyState->setSymbol(u"sidebar.right"_s);
    // The content is fitted to the viewport's width and there is no horizontal scroll bar, so its
    // texts have to wrap or be cut short; a part that insisted on more width would run out of
    // sight at the right.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_stack->addWidget(m_emptyState);
    m_stack->addWidget(m_scroll);

    // selectedItem is looked up among the visible rows, so every filter input counts.
    for (auto signal : {&ResultList::selectionChanged, &ResultList::itemsChanged,
                        &ResultList::statusFilterChanged, &ResultList::kindFilterChanged,
                        &ResultList::vendorFilterChanged, &ResultList::searchTextChanged,
                        &ResultList::nativeCounterpartKeysChanged})
        connect(&coordinator.results(), signal, this, &DetailView::refresh);
    // This signal names the changed positions, which are indexes into items(), so a change that
    // leaves the selected item out costs no refresh. With the selected item at position 3, a
    // signal for 0 and 1 does nothing, while one for 2 and 3 refreshes.
    connect(&coordinator.results(), &ResultList::itemsUpdated, this,
            [this](const QList<qsizetype> &positions) {
                const std::optional<QUuid> &selection = m_coordinator.results().selection();
                const QList<ScanItem> &items = m_coordinator.results().items();
                if (selection && std::any_of(positions.begin(), positions.end(), [&](qsizetype p) {
                        return items.at(p).id == *selection;
                    }))
                    refresh();
            });
    // refresh comes first: it renews the texts of the empty state, which rebuildInPlace never
    // touches, and brings m_shown up to date. For an unchanged item it leaves the rows and their
    // labels as they are, so the rebuild has to follow.
    connect(&ViewLanguage::instance(), &ViewLanguage::languageChanged, this, [this] {
        refresh();
        rebuildInPlace();
    });
    refresh();
}

bool DetailView::showsEmptyState() const { return m_stack->currentWidget() == m_emptyState; }

// Chooses between the empty page, an update in place and a new pane. It may run any number of
// times: with nothing changed, updateInPlace finds no difference and leaves the widgets alone.
void DetailView::refresh()
{
    // The pane's name for a screen reader, and its status: the item shown, or none.
    setAccessibleName(viewText("Details"));
    m_emptyState->setTitle(viewText("Kein Objekt ausgewählt"));
    m_emptyState->setDescription(viewText("Wähle links ein Programm, um Details zu sehen."));
    // Empty also when a filter hides the selected item, so the empty state can appear although a
    // selection exists.
    const std::optional<ScanItem> item = m_coordinator.results().selectedItem();
    if (!item) {
        // Forgetting the item makes the next one, even the same one again, get a full build. The
        // old content stays unseen in the scroll area until then, and its texts may be in another
        // language by that time.
        m_shown.reset();
        m_stack->setCurrentWidget(m_emptyState);
        return;
    }
    // Only the id is compared here; updateInPlace sorts out what differs in the data.
    if (m_shown && m_shown->id == item->id)
        updateInPlace(*item);
    else
        build(*item);
    m_stack->setCurrentWidget(m_scroll);
    m_assessment->setAccessibleName(m_recommendation.verdict);
    m_assessment->setAccessibleDescription(m_recommendation.advice);
}

// Makes the whole content anew and replaces every pointer to a part that changes later. item may
// be *m_shown itself, as rebuildInPlace passes it, so m_shown must not be emptied before the last
// use of item.
void DetailView::build(const ScanItem &item)
{
    m_shown = item;
    // Set before any part is added: showAssessment and makeActions read the recommendation from
    // the member, not from an argument.
    m_recommendation = m_coordinator.results().recommendation(item);
    // The old content goes later: a click on one of its buttons may have led here.
    if (QWidget *old = m_scroll->takeWidget())
        old->deleteLater();
    m_content = new QWidget;
    m_layout = new QVBoxLayout(m_content);
    m_layout->setContentsMargins(16, 16, 16, 16);
    m_layout->setSpacing(16);
    addHeader(m_layout, item);
    addAssessment(m_layout);
    addFacts(m_layout, item);
    if (!item.rosettaHelpers.isEmpty())
        addHelpers(m_layout, item);
    addUpdates(m_layout, item);
    // Kept in a member because updateInPlace swaps this box alone when the urgency changes.
    m_actions = makeActions(item);
    m_layout->addWidget(m_actions);
    // Takes up the spare height of a tall window, so the parts stay together at the top.
    m_layout->addStretch(1);
    // Handed over last, with the layout complete. From here on the scroll area owns the content,
    // until takeWidget in the next build gives it back.
    m_scroll->setWidget(m_content);
}

void DetailView::rebuildInPlace()
{
    if (!m_shown)
        return;
    // Read before the build, since a new widget in the scroll area starts at the top. setValue
    // keeps within the bar's range: an offset of 500 becomes 320 if the new range ends at 320.
    const int offset = m_scroll->verticalScrollBar()->value();
    build(*m_shown);
    m_scroll->verticalScrollBar()->setValue(offset);
}

// Works from the largest change to the smallest: other facts rebuild the pane, a new update result
// changes the status text, a new recommendation changes the assessment card, and the buttons
// follow only if the urgency differs. m_shown has to hold the item drawn last, or these
// comparisons would miss a change.
void DetailView::updateInPlace(const ScanItem &item)
{
    // Facts of the item itself changed (a list with the same id but other data): the
    // whole pane, where it was.
    ScanItem unchecked = *m_shown;
    // With the new update result put into a copy of the old item, any difference left lies in
    // another field. If only the result went from notChecked to checking, the copy equals item and
    // the pane is not rebuilt.
    unchecked.updateResult = item.updateResult;
    if (unchecked != item) {
        m_shown = item;
        rebuildInPlace();
        return;
    }
    if (item.updateResult != m_shown->updateResult)
        m_updateStatus->setText(shownText(item.updateResult.displayText()));
    // Stored before the early return below, so that the next call compares with what is on the
    // screen now.
    m_shown = item;
    // Asked for on every call, because the verdict can change while the item stays equal, as when
    // a native copy comes or goes.
    const Recommendation recommendation = m_coordinator.results().recommendation(item);
    if (recommendation == m_recommendation)
        return;
    // Compared before m_recommendation is overwritten. makeActions takes nothing but the urgency
    // from the recommendation, so new wording alone leaves the buttons in place.
    const bool otherActions = recommendation.urgency != m_recommendation.urgency;
    m_recommendation = recommendation;
    showAssessment();
    if (otherActions) {
        QWidget *actions = makeActions(item);
        // The new box takes the old one's place before the stretch. replaceWidget gives back the
        // layout item of the old box, which the caller has to delete; the box itself is not
        // deleted by that.
        delete m_layout->replaceWidget(m_actions, actions); // the layout's item of the old box
        // Without a parent the old box disappears at once, but it is destroyed later, since a
        // click on one of its own buttons may have led here.
        m_actions->setParent(nullptr);
        m_actions->deleteLater();
        m_actions = actions;
    }
}

void DetailView::addHeader(QVBoxLayout *layout, const ScanItem &item)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *symbol = new SymbolView(symbolName(item.kind), Tint::accent, 30);
    symbol->setFixedWidth(44);
    row->addWidget(symbol);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    // Wrapped anywhere when need be: a name of one long word (a file name may have 255
    // letters) would otherwise widen the pane past the window's edge.
    auto *name = new WrappingText(item.name);
    name->setFont(textFont(TextStyle::title2, QFont::Bold));
    // Read back from the widget rather than from item.name, so a screen reader gets the text that
    // the widget holds.
    name->setAccessibleName(name->toPlainText());
    name->setObjectName(u"header:name"_s);
    names->addWidget(name);
    auto *kind = new StyledLabel(singularName(item.kind), TextStyle::callout, Tint::secondary);
    kind->setObjectName(u"kind"_s);
    kind->setElided();
    names->addWidget(kind);
    row->addLayout(names, 1);
    layout->addLayout(row);
}

// Creates the widgets of the card empty and lets showAssessment fill them, so that the first
// display and each later change take the same path.
void DetailView::addAssessment(QVBoxLayout *layout)
{
    m_assessment = new Card;
    m_assessment->setObjectName(u"assessment"_s);
    auto *content = new QVBoxLayout(m_assessment);
    content->setContentsMargins(12, 12, 12, 12);
    content->setSpacing(8);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    m_urgencySymbol = new SymbolView({}, Tint::primary, 18);
    top->addWidget(m_urgencySymbol);
    m_verdict = new StyledLabel({}, TextStyle::headline);
    m_verdict->setObjectName(u"assessment:verdict"_s);
    m_verdict->setWordWrap(true);
    top->addWidget(m_verdict, 1);
    content->addLayout(top);
    m_advice = new StyledLabel({}, TextStyle::callout, Tint::secondary);
    m_advice->setObjectName(u"assessment:advice"_s);
    m_advice->setWordWrap(true);
    content->addWidget(m_advice);
    layout->addWidget(m_assessment);
    showAssessment();
}

// Writes m_recommendation into the existing card, so addAssessment must have run. One tint, chosen
// by the urgency, serves the fill, the outline and the symbol, which therefore cannot disagree.
void DetailView::showAssessment()
{
    const Tint tint = urgencyTint(m_recommendation.urgency);
    CardLook look = filledCard(10, tint, 0.10);
    look.outline = tint;
    look.outlineOpacity = 0.35;
    m_assessment->setLook(look);
    m_urgencySymbol->setSymbol(symbolName(m_recommendation.urgency));
    m_urgencySymbol->setTint(tint);
    m_verdict->setText(m_recommendation.verdict);
    m_advice->setText(m_recommendation.advice);
}

// The vendor and the size keep their rows with a placeholder when unknown; the other optional
// values leave no row at all. No row is changed later: a new fact comes in through a full rebuild.
void DetailView::addFacts(QVBoxLayout *layout, const ScanItem &item)
{
    auto *facts = new QVBoxLayout;
    facts->setSpacing(0);
    QString architecture = item.architecture.summaryText();
    // Goes by the number of architectures listed: one gives the plain summary, two or more add the
    // suffix.
    if (item.architecture.architectures.size() >= 2)
        architecture += u"  (Universal)"_s;
    addFactRow(facts, viewText("Architektur"), architecture);
    if (item.damage)
        addFactRow(facts, viewText("Nicht lesbar"), *item.damage, FactShape::words);
    addFactRow(facts, viewText("Hersteller"), item.vendor.value_or(viewText("unbekannt")),
               FactShape::words);
    if (item.teamIdentifier)
        addFactRow(facts, viewText("Team-ID"), *item.teamIdentifier);
    if (item.owner)
        addFactRow(facts, viewText("Benutzer"), *item.owner);
    if (item.bundleIdentifier)
        addFactRow(facts, viewText("Bundle-ID"), *item.bundleIdentifier, FactShape::identifier);
    if (item.version) {
        // Version "2.1" with build number "345" reads "2.1 (345)", and without a build number just
        // "2.1". A build number without a version is not shown.
        const QString build = item.buildNumber ? u" ("_s + *item.buildNumber + u")"_s : QString();
        addFactRow(facts, viewText("Version"), *item.version + build);
    }
    if (!item.leftoverVersions.isEmpty())
        addFactRow(facts, viewText("Übrig gebliebene Versionen"),
                   item.leftoverVersions.join(u", "_s), FactShape::words);
    if (item.categoryDescription)
        addFactRow(facts, viewText("Kategorie / Nutzung"), shownCategory(*item.categoryDescription),
                   FactShape::words);
    // A known size of 0 is formatted like any other; the dash stands for a size that is not known.
    addFactRow(facts, viewText("Größe"),
               item.sizeOnDisk ? fileSize(*item.sizeOnDisk) : QStringLiteral("—"));
    if (item.lastModified)
        addFactRow(facts, viewText("Geändert"), mediumDate(*item.lastModified));
    // As the scanned Mac sees it; the actions keep the full path.
    addFactRow(facts, viewText("Pfad"), m_coordinator.session().locations().onSystem(item.path),
               FactShape::path);
    layout->addLayout(facts);
}

// build calls this only when there are helpers. The title counts them all and the list is given
// them all, even if there are more than its visible lines.
void DetailView::addHelpers(QVBoxLayout *layout, const ScanItem &item)
{
    auto *box = new Card(filledCard(8, Tint::orange, 0.08));
    box->setObjectName(u"helpers"_s);
    auto *content = new QVBoxLayout(box);
    content->setContentsMargins(10, 10, 10, 10);
    content->setSpacing(8);
    const qsizetype count = item.rosettaHelpers.size();
    // A package's, a runtime's or a Homebrew formula's files are its own code, not parts
    // embedded in a native app.
    const bool ownFiles = item.kind == ItemKind::package || item.kind == ItemKind::runtime ||
                          item.updateSource == UpdateSource::homebrew;
    const bool app = item.kind == ItemKind::application;
    auto *title = new SymbolLabel(
        u"eye.trianglebadge.exclamationmark"_s,
        ownFiles
            ? viewText("Dateien ohne Apple-Silicon-Code (%1)", currentViewLocale().toString(count))
            : viewText("Eingebettete Intel-Komponenten (%1)", currentViewLocale().toString(count)));
    title->setObjectName(u"helpers:title"_s);
    title->setWordWrap(true);
    title->setTextStyle(TextStyle::headline);
    title->setTint(Tint::orange);
    content->addWidget(title);
    // The text matches the main program: native, or itself in need of Rosetta, or unable to
    // run at all; it names the item as what it is (an app, a plug-in, an extension …).
    const QString named = thisItemPhrase(item.kind);
    // Each status has two whole texts, one for an app and one where the phrase in named fills %1.
    // A status without a branch of its own ends in the last one, which says that the item runs
    // only through Rosetta 2.
    QString text;
    // Tested before the status, so these files get this text whatever the item's own status is;
    // that includes an item of the application kind whose update source is Homebrew.
    if (ownFiles)
        text = viewText("Diese Dateien enthalten nur Code für Intel (x86_64) oder ältere "
                        "Prozessoren. Intel-Code läuft über Rosetta 2, das Apple bis "
                        "einschließlich macOS 27 bereitstellt; 32-Bit- und PowerPC-Code läuft "
                        "schon heute nicht.");
    else if (item.status == CompatibilityStatus::native)
        text = app ? viewText("Die Haupt-App läuft nativ auf Apple Silicon. Diese eingebetteten "
                              "Komponenten sind jedoch nur als Intel (x86_64) vorhanden und "
                              "benötigen Rosetta 2. Apple stellt Rosetta 2 bis einschließlich "
                              "macOS 27 bereit; ab macOS 28 nur noch für einzelne alte Spiele – "
                              "danach funktionieren diese Teile (Plugins, Hintergrunddienste, "
                              "Hilfsprozesse) nicht mehr.")
                   : viewText("%1 läuft nativ auf Apple Silicon. Diese eingebetteten "
                              "Komponenten sind jedoch nur als Intel (x86_64) vorhanden und "
                              "benötigen Rosetta 2. Apple stellt Rosetta 2 bis einschließlich "
                              "macOS 27 bereit; ab macOS 28 nur noch für einzelne alte Spiele – "
                              "danach funktionieren diese Teile nicht mehr.",
                              named);
    else if (item.status == CompatibilityStatus::incompatible)
        text = app ? viewText("Die App läuft auf Apple Silicon nicht, auch nicht über Rosetta 2. "
                              "Diese eingebetteten Komponenten kommen auf einem Mac mit Apple "
                              "Silicon ebenso wenig zum Einsatz.")
                   : viewText("%1 läuft auf Apple Silicon nicht, auch nicht über Rosetta 2. "
                              "Diese eingebetteten Komponenten kommen auf einem Mac mit Apple "
                              "Silicon ebenso wenig zum Einsatz.",
                              named);
    else
        text = app ? viewText("Die App selbst und diese eingebetteten Komponenten laufen nur über "
                              "Rosetta 2. Apple stellt Rosetta 2 bis einschließlich macOS 27 "
                              "bereit; ab macOS 28 nur noch für einzelne alte Spiele – danach "
                              "starten App und Komponenten nicht mehr.")
                   : viewText("%1 und diese eingebetteten Komponenten laufen nur über Rosetta 2. "
                              "Apple stellt Rosetta 2 bis einschließlich macOS 27 bereit; ab "
                              "macOS 28 nur noch für einzelne alte Spiele – danach laufen sie "
                              "nicht mehr.",
                              named);
    auto *explanation = new StyledLabel(text, TextStyle::caption, Tint::secondary);
    explanation->setObjectName(u"helpers:text"_s);
    explanation->setWordWrap(true);
    content->addWidget(explanation);
    auto *paths = new LineListView(kHelperLinesShown);
    paths->setObjectName(u"helpers:list"_s);
    paths->setFont(monospacedFont(TextStyle::caption));
    paths->setLines(item.rosettaHelpers);
    // The list takes the title as its name for a screen reader, the count included.
    paths->setAccessibleName(title->title());
    content->addWidget(paths);
    layout->addWidget(box);
}

// Shows the update source, the feed address if there is one, and the status. Only the status label
// is kept in a member, since updateInPlace changes its text; the rest stays as it is until the
// next build.
void DetailView::addUpdates(QVBoxLayout *layout, const ScanItem &item)
{
    auto *section = new QVBoxLayout;
    section->setSpacing(8);
    section->addWidget(new StyledLabel(viewText("Updates"), TextStyle::headline));
    auto *facts = new QVBoxLayout;
    facts->setSpacing(0);
    addFactRow(facts, viewText("Quelle"), displayName(item.updateSource));
    if (item.sparkleFeedURL)
        addFactRow(facts, viewText("Appcast"), *item.sparkleFeedURL, FactShape::path);
    section->addLayout(facts);

    // The check button keeps its place at the row's end while the status text changes; a
    // long status (a failure's reason) wraps beside it.
    auto *status = new QHBoxLayout;
    status->setSpacing(6);
    auto *title = new StyledLabel(viewText("Status:"), TextStyle::callout, Tint::secondary);
    status->addWidget(title, 0, Qt::AlignTop);
    m_updateStatus =
        new StyledLabel(shownText(item.updateResult.displayText()), TextStyle::callout);
    m_updateStatus->setObjectName(u"update:status"_s);
    m_updateStatus->setWordWrap(true);
    // The status asks for no width of its own, so a long text wraps in the room that is left
    // instead of widening the row.
    m_updateStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    status->addWidget(m_updateStatus, 1, Qt::AlignTop);
    if (offersUpdateCheck(item)) {
        auto *check = new QPushButton(viewText("Prüfen"));
        check->setObjectName(u"action:checkUpdate"_s);
        check->setFont(textFont(TextStyle::callout));
        // Held at its natural width, so that the spare room of the row goes to the status text.
        check->setFixedWidth(check->sizeHint().width());
        // Only the id goes into the click handler: the reference to the item need not live until
        // the click, and the check is asked for by id.
        const QUuid id = item.id;
        connect(check, &QPushButton::clicked, this,
                [this, id] { m_coordinator.updateChecks().checkUpdate(id); });
        status->addWidget(check, 0, Qt::AlignTop);
        // The first line of text in the middle of the button.
        const int inset = qMax(0, (check->sizeHint().height() - title->fontMetrics().height()) / 2);
        // Both texts are aligned to the top and get the same inset, so they stay on one line: a
        // button 32 high and a line of 16 give (32 - 16) / 2 = 8, and a line taller than the
        // button gives 0. Without a button there is no inset.
        title->setContentsMargins(0, inset, 0, 0);
        m_updateStatus->setContentsMargins(0, inset, 0, 0);
    }
    section->addLayout(status);
    layout->addLayout(section);
}

// Returns a box without a parent, which the caller has to put in the layout. The urgency alone
// decides on the buttons: breaksOnMacOS28 and partiallyAffected give four, switchToNative gives
// three, without the Rosetta guide, and any other gives just the one that reveals the item.
QWidget *DetailView::makeActions(const ScanItem &item)
{
    const Urgency urgency = m_recommendation.urgency;
    auto *box = new QWidget;
    box->setObjectName(u"actions"_s);
    auto *actions = new QVBoxLayout(box);
    actions->setContentsMargins(0, 4, 0, 0);
    actions->setSpacing(8);
    if (urgency == Urgency::breaksOnMacOS28 || urgency == Urgency::partiallyAffected ||
        urgency == Urgency::switchToNative) {
        auto *searches = new FlowLayout(8);
        auto *web = actionButton(u"action:searchWeb"_s, viewText("Nach nativer Version suchen"),
                                 u"magnifyingglass"_s);
        // The handlers hold their own copy of the item, because the reference need not outlive
        // this call. A changed fact rebuilds the pane and so renews these copies.
        connect(web, &QPushButton::clicked, this,
                [this, item] { m_coordinator.actions().searchWebForNativeVersion(item); });
        auto *store =
            actionButton(u"action:searchAppStore"_s, viewText("Im App Store suchen"), u"bag"_s);
        connect(store, &QPushButton::clicked, this,
                [this, item] { m_coordinator.actions().searchAppStore(item); });
        searches->addWidget(web);
        searches->addWidget(store);
        actions->addLayout(searches);
    }
    auto *others = new FlowLayout(8);
    auto *reveal = actionButton(u"action:reveal"_s, revealInFileManagerTitle(), u"folder"_s);
    connect(reveal, &QPushButton::clicked, this,
            [this, item] { m_coordinator.actions().revealInFinder(item); });
    others->addWidget(reveal);
    if (urgency == Urgency::breaksOnMacOS28 || urgency == Urgency::partiallyAffected) {
        auto *guide = actionButton(u"action:installRosetta"_s, viewText("Rosetta 2 installieren?"),
                                   u"arrow.down.app"_s);
        connect(guide, &QPushButton::clicked, this, &DetailView::showRosettaGuide);
        others->addWidget(guide);
    }
    actions->addLayout(others);
    return box;
}

// Allows one guide at a time. m_guide is a QPointer, so it turns null by itself when the guide is
// destroyed, and the next click makes a new one.
void DetailView::showRosettaGuide()
{
    if (m_guide)
        return;
    m_guide =
        new RosettaInstallGuide(m_coordinator.actions(), u"softwareupdate --install-rosetta"_s);
    // Given the pane itself rather than the clicked button or m_content, since both of those are
    // replaced while the pane lives on.
    presentSheet(m_guide, this);
}

} // namespace archvane
