/*
 * Builds the settings window: a tab bar over three pages, for appearance and language, for the
 * searched locations, and for version and links. Choices take effect at once, without a save
 * button: the general page stores and applies the picked name, while the scan page sends changed
 * options to the commands and redraws its switches when the session reports a change. Translated
 * labels are created empty and filled in language callbacks, so the open window can change its
 * language in place. Several lists are matched by index alone, so their orders have to stay the
 * same.
 */
#include "ui/settings_view.h"

#include "model/location_groups.h"
#include "settings/bundle_version.h"
#include "settings/preferences.h"
#include "ui/brand.h"
#include "ui/toolkit/appearance.h"
#include "ui/toolkit/divider.h"
#include "ui/toolkit/panel_card.h"
#include "ui/toolkit/segmented_control.h"
#include "ui/toolkit/styled_label.h"
#include "ui/toolkit/symbol_view.h"
#include "ui/toolkit/symbols.h"
#include "ui/view_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace archvane {
namespace {

// The window cannot be resized, so a page that needs more room than this has to scroll, as the
// about page does.
constexpr int kWidth = 480;
constexpr int kHeight = 440;

// A section of the grouped form: a header above a rounded group of rows.
QVBoxLayout *addFormSection(QVBoxLayout *form, StyledLabel *header)
{
    form->addWidget(header);
    auto *group = new Card({.cornerRadius = 10,
                            .fill = Tint::quaternary,
                            .fillOpacity = 0.45,
                            .outline = Tint::quaternary,
                            .outlineOpacity = 0.8});
    // The layout belongs to the group card. Callers add their rows to it but do not own it.
    auto *rows = new QVBoxLayout(group);
    rows->setContentsMargins(12, 10, 12, 10);
    rows->setSpacing(10);
    form->addWidget(group);
    return rows;
}

// A row of a link: symbol, text, and the outward arrow at the trailing end.
void fillLinkRow(QBoxLayout *row, SymbolView *symbol, QWidget *content)
{
    row->setSpacing(10);
    row->addWidget(symbol);
    // The content takes all spare width, which pushes the arrow to the trailing edge.
    row->addWidget(content, 1);
    row->addWidget(new SymbolView(QStringLiteral("arrow.up.right"), Tint::secondary, 11));
}

} // namespace

// Decided when the program is built, not while it runs. In pickLanguage it controls only whether
// the restart hint appears; the views are given the new language either way.
bool languageSwitchNeedsRestart()
{
#ifdef Q_OS_MACOS
    return true;
#else
    return false;
#endif
}

// ---- Allgemein ----------------------------------------------------------------------------

GeneralSettingsView::GeneralSettingsView(std::function<bool()> relaunch, QWidget *parent)
    : QWidget(parent), m_appearanceRaw(storedAppearanceName()), m_languageRaw(storedLanguageName()),
      m_appearance(new SegmentedControl), m_appearanceSymbol(new SymbolView({}, Tint::accent, 18)),
      m_appearanceDescription(new StyledLabel({}, TextStyle::callout, Tint::secondary)),
      m_language(new QComboBox), m_restartHint(new QWidget),
      m_restartHintText(new StyledLabel({}, TextStyle::callout, Tint::secondary)),
      m_restartButton(new QPushButton)
{
    auto *form = new QVBoxLayout(this);
    form->setContentsMargins(20, 16, 20, 16);
    form->setSpacing(6);

    auto *appearanceHeader = new StyledLabel({}, TextStyle::headline);
    auto *appearanceRows = addFormSection(form, appearanceHeader);
    auto *appearanceLabel = new StyledLabel;
    auto *pickerRow = new QHBoxLayout;
    pickerRow->addWidget(appearanceLabel);
    pickerRow->addStretch();
    pickerRow->addWidget(m_appearance);
    appearanceRows->addLayout(pickerRow);
    auto *descriptionRow = new QHBoxLayout;
    descriptionRow->setSpacing(10);
    descriptionRow->addWidget(m_appearanceSymbol, 0, Qt::AlignVCenter);
    m_appearanceDescription->setWordWrap(true);
    descriptionRow->addWidget(m_appearanceDescription, 1, Qt::AlignVCenter);
    appearanceRows->addLayout(descriptionRow);

    form->addSpacing(14);
    auto *languageHeader = new StyledLabel({}, TextStyle::headline);
    auto *languageRows = addFormSection(form, languageHeader);
    auto *languageLabel = new StyledLabel;
    auto *languageRow = new QHBoxLayout;
    languageRow->addWidget(languageLabel);
    languageRow->addStretch();
    // Entries start without text; retranslate adds it. The serialized name stored as item data is
    // what identifies an entry, so pickLanguage and retranslate do not depend on the displayed
    // text.
    for (AppLanguage language : allAppLanguages())
        m_language->addItem(QString(), QVariant(serializedName(language)));
    m_language->setMinimumWidth(140);
    languageRow->addWidget(m_language);
    languageRows->addLayout(languageRow);

    auto *hintRow = new QHBoxLayout(m_restartHint);
    hintRow->setContentsMargins(0, 0, 0, 0);
    hintRow->setSpacing(8);
    hintRow->addWidget(new SymbolView(QStringLiteral("arrow.clockwise.circle"), Tint::orange, 16));
    m_restartHintText->setWordWrap(true);
    hintRow->addWidget(m_restartHintText, 1);
    hintRow->addWidget(m_restartButton);
    languageRows->addWidget(m_restartHint);
    // Stays hidden until pickLanguage shows it after a real change of language.
    m_restartHint->hide();
    form->addStretch();

    // Unknown stored values select no segment and show "system"'s symbol and text.
    const QStringList modeNames = [] {
        // These names follow the order of allAppearanceModes, as do the segment titles in
        // retranslate and the lookup in pickAppearance. The position of a name is therefore also
        // its segment index; a name that is not found gives -1.
        QStringList names;
        for (AppearanceMode mode : allAppearanceModes())
            names << serializedName(mode);
        return names;
    }();

    connect(m_appearance, &SegmentedControl::activated, this, &GeneralSettingsView::pickAppearance);
    // The combo box emits activated only for the user's choice, so setting the current index below
    // does not store anything.
    connect(m_language, &QComboBox::activated, this, &GeneralSettingsView::pickLanguage);
    connect(m_restartButton, &QPushButton::clicked, this, [this, relaunch = std::move(relaunch)] {
        // An empty function makes the click do nothing. Only a result of false is handled here: it
        // sets the flag that makes retranslate replace the hint with the failure message, and that
        // flag also keeps the message through a later change of language.
        if (relaunch && !relaunch()) {
            m_restartFailed = true;
            retranslate();
        }
    });

    onViewLanguage(this, [=, this] {
        appearanceHeader->setText(viewText("Darstellung"));
        appearanceLabel->setText(viewText("Erscheinungsmodus"));
        languageHeader->setText(viewText("Sprache"));
        languageLabel->setText(viewText("Sprache"));
        m_restartButton->setText(viewText("Jetzt neu starten"));
        retranslate();
    });
    m_appearance->setCurrentIndex(int(modeNames.indexOf(m_appearanceRaw)));
    // The stored name is turned into a language and back first, so the lookup uses a name in its
    // current serialized form. findData returns -1 if no entry matches, and the maximum turns that
    // into 0, the first entry; a match at 2 stays 2.
    m_language->setCurrentIndex(std::max(
        0, m_language->findData(serializedName(appLanguageFromSerialized(m_languageRaw)))));
}

// Renews the texts that depend on state: segment titles, language names, hint and description. It
// changes only item texts, not item data, so the chosen language is kept. It runs from the
// language callback and after a failed restart.
void GeneralSettingsView::retranslate()
{
    QStringList titles;
    for (AppearanceMode mode : allAppearanceModes())
        titles << viewText(titleKey(mode));
    m_appearance->setTitles(titles);
    for (int i = 0; i < m_language->count(); ++i) {
        const AppLanguage language = appLanguageFromSerialized(m_language->itemData(i).toString());
        const char *title = titleText(language);
        // Some titles are keys that have to be translated; the others are finished names, shown
        // the same in every language.
        m_language->setItemText(i,
                                isTitleKey(language) ? viewText(title) : QString::fromUtf8(title));
    }
    m_restartHintText->setText(
        m_restartFailed
            ? viewText("Die App konnte nicht neu gestartet werden. Beende sie und öffne sie "
                       "wieder, um die Umstellung abzuschließen.")
            : viewText("Für die vollständige Umstellung die App neu starten."));
    showAppearance();
}

// Works from the stored name rather than from the selected segment, so it also has something to
// show when no segment is selected.
void GeneralSettingsView::showAppearance()
{
    const AppearanceMode mode = appearanceModeFromSerialized(m_appearanceRaw);
    m_appearanceSymbol->setSymbol(symbolName(mode));
    m_appearanceDescription->setText(viewText(descriptionKey(mode)));
}

void GeneralSettingsView::pickAppearance(int index)
{
    const QList<AppearanceMode> modes = allAppearanceModes();
    // The index comes from the control, and modes.at must not be called with -1 or with a position
    // past the end.
    if (index < 0 || index >= modes.size())
        return;
    // Has to be set before showAppearance, which reads the mode from this field.
    m_appearanceRaw = serializedName(modes.at(index));
    storeAppearanceName(m_appearanceRaw);
    applyAppearance(modes.at(index));
    showAppearance();
}

void GeneralSettingsView::pickLanguage(int index)
{
    const QString name = m_language->itemData(index).toString();
    // The combo box also reports a click on the entry that is already chosen. Returning here
    // avoids storing it again and showing the restart hint for no change.
    if (name == m_languageRaw)
        return;
    // The next comparison depends on this update. After going from A to B, picking A again would
    // otherwise look like no change and be ignored.
    m_languageRaw = name;
    storeLanguageName(name);
    const AppLanguage language = appLanguageFromSerialized(name);
    applyLanguage(language);
    if (languageSwitchNeedsRestart())
        m_restartHint->show();
    ViewLanguage::instance().setLanguage(language);
}

// ---- Suche -------------------------------------------------------------------------------

ScanSettingsView::ScanSettingsView(const ScanSession &session, ScanCommands &commands,
                                   QWidget *parent)
    : QWidget(parent), m_session(session)
{
    auto *form = new QVBoxLayout(this);
    form->setContentsMargins(20, 16, 20, 16);
    form->setSpacing(6);
    auto *header = new StyledLabel({}, TextStyle::headline);
    auto *rows = addFormSection(form, header);
    // Makes one switch per location group and appends it in the same order, so switch i belongs to
    // group i. The language callback and showOptions both rely on that.
    for (const LocationGroup &group : locationGroups()) {
        auto *groupSwitch = new QCheckBox;
        rows->addWidget(groupSwitch);
        m_switches << groupSwitch;
        // Only the user's clicks: showing the options must not write them back.
        connect(groupSwitch, &QCheckBox::clicked, this,
                [this, &commands, flag = group.flag](bool on) {
                    // Takes a copy of the session's present options, changes the single field that
                    // the member pointer names, and hands the whole set on. Reading them at the
                    // click, not when the page is built, keeps changes made elsewhere in the
                    // meantime.
                    ScanOptions options = m_session.options();
                    options.*flag = on;
                    commands.setOptions(options);
                });
    }
    form->addStretch();

    // Options changed outside this page reach the switches through this signal too.
    connect(&session, &ScanSession::optionsChanged, this, &ScanSettingsView::showOptions);
    onViewLanguage(this, [this, header] {
        header->setText(viewText("Durchsuchte Orte"));
        for (qsizetype i = 0; i < m_switches.size(); ++i)
            m_switches.at(i)->setText(viewText(locationGroups()[size_t(i)].settingsLabel));
    });
    // The signal reports only later changes, so the first state has to be fetched here.
    showOptions();
}

void ScanSettingsView::showOptions()
{
    // setChecked emits toggled but not clicked, so this update does not run the handler that sends
    // options to the commands.
    for (qsizetype i = 0; i < m_switches.size(); ++i)
        m_switches.at(i)->setChecked(m_session.options().*locationGroups()[size_t(i)].flag);
}

// ---- Über ---------------------------------------------------------------------------------

AboutSettingsView::AboutSettingsView(const FixedLinks &links, UrlOpener openUrl, QWidget *parent)
    : QWidget(parent)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the visible area, so long labels wrap. That is why the page
    // needs no horizontal scroll bar.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(18, 18, 18, 18);
    stack->setSpacing(18);

    // Header card: icon, name, maker, version.
    auto *header = new Card(panelCardLook());
    auto *headerStack = new QVBoxLayout(header);
    headerStack->setContentsMargins(18, 18, 18, 18);
    headerStack->setSpacing(8);
    auto *icon = new QLabel;
    icon->setPixmap(applicationIconPixmap(72, devicePixelRatioF()));
    headerStack->addWidget(icon, 0, Qt::AlignHCenter);
    headerStack->addWidget(
        new StyledLabel(QStringLiteral("Archvane"), TextStyle::title2, Tint::primary, QFont::Bold),
        0, Qt::AlignHCenter);
    headerStack->addWidget(new StyledLabel(QStringLiteral("by Quillmere Software"),
                                           TextStyle::callout, Tint::secondary),
                           0, Qt::AlignHCenter);
    m_version = new StyledLabel({}, TextStyle::caption, Tint::secondary);
    headerStack->addWidget(m_version, 0, Qt::AlignHCenter);
    stack->addWidget(header);

    // Maker card: the maker's other applications.
    auto *maker = new LinkButton(links.settingsWebSite, openUrl);
    maker->setBackground(panelCardLook());
    maker->contentLayout()->setContentsMargins(16, 16, 16, 16);
    auto *makerText = new QWidget;
    auto *makerLines = new QVBoxLayout(makerText);
    makerLines->setContentsMargins(0, 0, 0, 0);
    makerLines->setSpacing(2);
    auto *makerTitle = new StyledLabel({}, TextStyle::headline);
    auto *makerDescription = new StyledLabel({}, TextStyle::callout, Tint::secondary);
    makerDescription->setWordWrap(true);
    auto *makerAction = new StyledLabel({}, TextStyle::callout, Tint::accent, QFont::DemiBold);
    makerLines->addWidget(makerTitle);
    makerLines->addWidget(makerDescription);
    makerLines->addSpacing(2);
    makerLines->addWidget(makerAction);
    maker->contentLayout()->setSpacing(12);
    maker->contentLayout()->addWidget(
        new SymbolView(QStringLiteral("square.grid.2x2.fill"), Tint::accent, 22), 0,
        Qt::AlignVCenter);
    maker->contentLayout()->addWidget(makerText, 1);
    maker->contentLayout()->addWidget(
        new SymbolView(QStringLiteral("arrow.up.right"), Tint::secondary, 13), 0, Qt::AlignVCenter);
    stack->addWidget(maker);
    // Links are collected from top to bottom: the maker card, five legal rows and the mail link,
    // seven in all.
    m_links << maker;

    // Legal card.
    auto *legal = new Card(panelCardLook());
    auto *legalStack = new QVBoxLayout(legal);
    legalStack->setContentsMargins(16, 16, 16, 16);
    legalStack->setSpacing(4);
    auto *legalHeader = new StyledLabel({}, TextStyle::headline);
    legalStack->addWidget(legalHeader);
    legalStack->addSpacing(2);
    // QT_TR_NOOP marks the keys for translation but leaves them unchanged; the language callback
    // translates them. The array ends with the constructor, but its keys point to string literals,
    // which last as long as the program, so they can be kept in legalTexts.
    const struct {
        const char *key;
        const char *symbol;
        QUrl url;
    } rows[] = {
        {QT_TR_NOOP("AGB / Nutzungsbedingungen"), "doc.text", links.terms},
        {QT_TR_NOOP("Datenschutz"), "hand.raised", links.privacy},
        {QT_TR_NOOP("Impressum"), "building.columns", links.imprint},
        {QT_TR_NOOP("Widerrufsbelehrung"), "arrow.uturn.backward", links.withdrawal},
        {QT_TR_NOOP("Hilfe & Support"), "questionmark.circle", links.help},
    };
    QList<std::pair<StyledLabel *, const char *>> legalTexts;
    for (const auto &row : rows) {
        // The list is empty only for the first row, so dividers stand between rows and not above
        // them: five rows get four dividers.
        if (!legalTexts.isEmpty())
            legalStack->addWidget(makeDivider());
        auto *link = new LinkButton(row.url, openUrl);
        link->contentLayout()->setContentsMargins(4, 4, 4, 4);
        auto *text = new StyledLabel;
        fillLinkRow(link->contentLayout(),
                    new SymbolView(QString::fromLatin1(row.symbol), Tint::accent, 15), text);
        legalStack->addWidget(link);
        // Remembers which key belongs to which label, so that the callback can translate each row
        // again.
        legalTexts.append({text, row.key});
        m_links << link;
    }
    stack->addWidget(legal);

    // Footer: support mail and legal notice.
    auto *footer = new QVBoxLayout;
    footer->setSpacing(2);
    auto *mail = new LinkButton(links.supportMail, openUrl);
    mail->contentLayout()->setContentsMargins(4, 1, 4, 1);
    mail->contentLayout()->addWidget(
        new StyledLabel(links.supportEmail, TextStyle::callout, Tint::accent));
    footer->addWidget(mail, 0, Qt::AlignHCenter);
    auto *notice = new StyledLabel({}, TextStyle::caption2, Tint::secondary);
    footer->addWidget(notice, 0, Qt::AlignHCenter);
    stack->addLayout(footer);
    stack->addStretch();
    m_links << mail;

    // Version and year are read once, when the page is built. The callback keeps copies and only
    // puts them into the newly translated sentences.
    const QString version = versionText(runningBundleInfo());
    const QString year = QString::number(QDate::currentDate().year());
    onViewLanguage(this, [=, this] {
        m_version->setText(viewText("Version %1", version));
        makerTitle->setText(viewText("Weitere Apps von Quillmere Software"));
        makerDescription->setText(
            viewText("Durchdachte Apps für Mac, iPhone und iPad – klein, schnell und werbefrei."));
        makerAction->setText(viewText("Alle Apps entdecken"));
        legalHeader->setText(viewText("Rechtliches"));
        for (const auto &[label, key] : legalTexts)
            label->setText(viewText(key));
        notice->setText(viewText("© %1 Quillmere Software. Alle Rechte vorbehalten.", year));
    });
}

// ---- Window -------------------------------------------------------------------------------

SettingsView::SettingsView(ScanCoordinator &coordinator, const FixedLinks &links,
                           SettingsActions actions, QWidget *parent)
    : QWidget(parent), m_tabs(new QTabBar), m_pages(new QStackedWidget),
      m_general(new GeneralSettingsView(std::move(actions.relaunch))),
      m_scan(new ScanSettingsView(coordinator.session(), coordinator.scans())),
      m_about(new AboutSettingsView(links, std::move(actions.openUrl)))
{
    setFixedSize(kWidth, kHeight);
    setWindowIcon(archvaneIcon());
    // Closed from the keyboard too, as the desktop closes a window (Ctrl+W) and a dialog
    // (Escape): without a window manager's title bar nothing else closes it.
    for (const QKeySequence &keys :
         {QKeySequence(QKeySequence::Close), QKeySequence(QKeySequence::Cancel)}) {
        // Each key sequence gets its own shortcut, owned by the window. Closing also deletes the
        // window if it was opened through showSettingsWindow, which sets the attribute for that.
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 10, 0, 0);
    layout->setSpacing(6);
    // The tabs centred above the page, as in a settings window's toolbar.
    auto *tabRow = new QHBoxLayout;
    tabRow->addStretch();
    tabRow->addWidget(m_tabs);
    tabRow->addStretch();
    layout->addLayout(tabRow);
    layout->addWidget(m_pages, 1);
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setIconSize(QSize(16, 16));
    // Tabs and pages are added before the signals are connected. That loses nothing, because a tab
    // bar and a stacked widget both make their first entry current, so they start together at 0.
    m_tabs->addTab(symbolIcon(QStringLiteral("gearshape")), {});
    m_tabs->addTab(symbolIcon(QStringLiteral("magnifyingglass")), {});
    m_tabs->addTab(symbolIcon(QStringLiteral("info.circle")), {});
    // The pages have to be in the same order as the tabs, because the tab index is passed to the
    // stack unchanged: tab 1, with the magnifying glass, shows m_scan. The tab texts below use the
    // same numbers. The stack also takes ownership of the pages.
    m_pages->addWidget(m_general);
    m_pages->addWidget(m_scan);
    m_pages->addWidget(m_about);

    // The window title is the text of the current tab. It therefore has to be renewed when another
    // tab is chosen and again when the tab texts change.
    const auto showTitle = [this] { setWindowTitle(m_tabs->tabText(m_tabs->currentIndex())); };
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
    connect(m_tabs, &QTabBar::currentChanged, this, showTitle);
    onViewLanguage(this, [this, showTitle] {
        m_tabs->setTabText(0, viewText("Allgemein"));
        m_tabs->setTabText(1, viewText("Suche"));
        m_tabs->setTabText(2, viewText("Über"));
        // Comes after the three texts are set, since it reads the title back from the tab.
        showTitle();
    });
}

SettingsView *showSettingsWindow(ScanCoordinator &coordinator, const FixedLinks &links)
{
    // Keeps at most one such window open. It is deleted on closing, which sets the QPointer to
    // null, so the next call builds a new one. While it is open, a further call only brings it to
    // the front and does not use its arguments. Callers must not keep the returned pointer beyond
    // closing, and the coordinator has to outlive the window.
    static QPointer<SettingsView> window;
    if (!window) {
        window = new SettingsView(coordinator, links);
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->show();
    // Showing a window that is already visible does not bring it forward, so it is also raised and
    // given the focus.
    window->raise();
    window->activateWindow();
    return window;
}

QKeySequence settingsShortcut()
{
    const QKeySequence platform(QKeySequence::Preferences);
    // Not every platform defines a standard key for preferences; there the sequence is empty and
    // Ctrl with a comma takes its place.
    return platform.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Comma) : platform;
}

} // namespace archvane
