/*
 * Builds the welcome dialog and keeps its list of apps in step with the catalogue and the network
 * state. The constructor lays out the widgets without their fixed texts, and one function
 * registered with onViewLanguage() fills these in, now and after each language change. Showing the
 * dialog starts the network monitor and, the first time, the catalogue fetch. The result reaches
 * setApps(), and both it and the monitor's onlineChanged end in showAppList(), which decides
 * whether the list is visible.
 */
#include "ui/welcome_view.h"

#include "platform/http_client.h"
#include "settings/endpoints.h"
#include "ui/app_icon_view.h"
#include "ui/brand.h"
#include "ui/toolkit/divider.h"
#include "ui/toolkit/panel_card.h"
#include "ui/toolkit/prominent_button.h"
#include "ui/toolkit/styled_label.h"
#include "ui/toolkit/symbol_view.h"
#include "ui/view_text.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace archvane {
namespace {

constexpr int kWidth = 520;
constexpr int kHeight = 700;

// Builds one line of the feature list: the symbol in a fixed-width column, the text in the rest.
// The row takes over the label through its layout, while the caller keeps the pointer to set the
// text later.
QWidget *featureRow(const char *symbol, StyledLabel *text)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *frame = new QWidget; // the 22-point column that lines the symbols up
    frame->setFixedWidth(22);
    auto *frameLayout = new QHBoxLayout(frame);
    frameLayout->setContentsMargins(0, 1, 0, 0);
    frameLayout->addWidget(new SymbolView(QString::fromLatin1(symbol), Tint::accent, 16), 0,
                           Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(frame, 0, Qt::AlignTop);
    text->setWordWrap(true);
    layout->addWidget(text, 1, Qt::AlignTop);
    return row;
}

} // namespace

WelcomeServices WelcomeServices::standard()
{
    WelcomeServices services;
    services.makerSite = currentEndpoints().makerSite;
    return services;
}

// The services are moved into m_services first, so the links and the monitor are taken from the
// member, not from the moved-from parameter; this relies on m_services being declared before them.
// makeMonitor must hold a function, since calling an empty one throws, and must return a monitor,
// since m_network is used without a null test.
WelcomeView::WelcomeView(WelcomeServices services, QWidget *parent)
    : QDialog(parent), m_services(std::move(services)),
      m_links(fixedLinksFor(m_services.makerSite)), m_network(m_services.makeMonitor()),
      m_appList(new QWidget), m_appRowsLayout(nullptr), m_moreApps(nullptr),
      m_startButton(new ProminentButton)
{
    setFixedSize(kWidth, kHeight);
    setWindowIcon(archvaneIcon());

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so long texts wrap instead of needing the
    // horizontal bar, which is off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    outer->addWidget(makeDivider());

    auto *bottomBar = new QHBoxLayout;
    bottomBar->setContentsMargins(16, 16, 16, 16);
    m_startButton->setDefault(true);
    m_startButton->setMinimumWidth(160);
    m_startButton->setMinimumHeight(30);
    bottomBar->addStretch();
    bottomBar->addWidget(m_startButton, 0, Qt::AlignVCenter);
    bottomBar->addStretch();
    outer->addLayout(bottomBar);
    connect(m_startButton, &QPushButton::clicked, this, &QDialog::accept);

    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(18);

    auto *icon = new QLabel;
    icon->setPixmap(applicationIconPixmap(84, devicePixelRatioF()));
    stack->addSpacing(8);
    stack->addWidget(icon, 0, Qt::AlignHCenter);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto *title = new StyledLabel({}, TextStyle::title2, Tint::primary, QFont::Bold);
    auto *subtitle = new StyledLabel({}, TextStyle::callout, Tint::secondary);
    titles->addWidget(title, 0, Qt::AlignHCenter);
    titles->addWidget(subtitle, 0, Qt::AlignHCenter);
    stack->addLayout(titles);

    auto *paragraph = new StyledLabel({}, TextStyle::callout, Tint::secondary);
    paragraph->setWordWrap(true);
    stack->addWidget(paragraph);

    auto *features = new QVBoxLayout;
    features->setSpacing(10);
    // Pairs of symbol name and text key. QT_TR_NOOP only marks the key for extraction and hands it
    // back unchanged; the lookup happens in the language function below.
    const struct {
        const char *symbol;
        const char *key;
    } featureRows[] = {
        {"magnifyingglass",
         QT_TR_NOOP("Scannt Programme, Plugins, Hintergrunddienste und Tools auf deinem Mac.")},
        {"exclamationmark.triangle.fill",
         QT_TR_NOOP("Zeigt klar, welche Programme und Komponenten Rosetta 2 benötigen.")},
        {"checkmark.seal.fill",
         QT_TR_NOOP("Sagt dir, ob dein Mac für macOS 27 bereit ist – und was vorher zu tun ist.")},
    };
    QList<std::pair<StyledLabel *, const char *>> featureTexts;
    for (const auto &row : featureRows) {
        auto *text = new StyledLabel({}, TextStyle::callout);
        features->addWidget(featureRow(row.symbol, text));
        featureTexts.append({text, row.key});
    }
    stack->addLayout(features);
    stack->addWidget(makeDivider());

    // Maker card.
    auto *maker = new Card(panelCardLook());
    auto *makerStack = new QVBoxLayout(maker);
    makerStack->setContentsMargins(16, 16, 16, 16);
    makerStack->setSpacing(12);
    auto *logo = new QLabel;
    logo->setPixmap(makerLogo(104, devicePixelRatioF()));
    makerStack->addWidget(logo, 0, Qt::AlignHCenter);
    auto *makerLine = new StyledLabel({}, TextStyle::callout, Tint::primary, QFont::Medium);
    auto *inviteLine = new StyledLabel({}, TextStyle::callout, Tint::secondary);
    for (StyledLabel *line : {makerLine, inviteLine}) {
        line->setWordWrap(true);
        line->setAlignment(Qt::AlignHCenter);
        makerStack->addWidget(line);
    }

    // Header and rows share the one widget m_appList, so hiding it removes both. The rows get a
    // layout of their own, which leaves the header on top when they are replaced.
    auto *appListLayout = new QVBoxLayout(m_appList);
    appListLayout->setContentsMargins(0, 4, 0, 0);
    appListLayout->setSpacing(6);
    auto *listHeader = new StyledLabel({}, TextStyle::subheadline, Tint::primary, QFont::DemiBold);
    appListLayout->addWidget(listHeader, 0, Qt::AlignHCenter);
    auto *rows = new QVBoxLayout;
    rows->setSpacing(6);
    appListLayout->addLayout(rows);
    m_appRowsLayout = rows;
    makerStack->addWidget(m_appList);
    // An explicit hide keeps the list out of sight when the dialog shows its children;
    // showAppList() brings it up.
    m_appList->hide();

    m_moreApps = new LinkButton(m_links.welcomeWebSite, m_services.openUrl);
    m_moreApps->setBackground(CardLook{.cornerRadius = 6,
                                       .fill = Tint::quaternary,
                                       .fillOpacity = 0.6,
                                       .outline = Tint::quaternary});
    m_moreApps->contentLayout()->setContentsMargins(12, 5, 12, 5);
    m_moreApps->contentLayout()->setSpacing(6);
    m_moreApps->contentLayout()->addWidget(
        new SymbolView(QStringLiteral("square.grid.2x2.fill"), Tint::accent, 14));
    auto *moreAppsText = new StyledLabel({}, TextStyle::callout);
    m_moreApps->contentLayout()->addWidget(moreAppsText);
    makerStack->addWidget(m_moreApps, 0, Qt::AlignHCenter);
    stack->addWidget(maker);
    stack->addStretch();

    connect(m_network.get(), &NetworkMonitor::onlineChanged, this, &WelcomeView::showAppList);

    // The function outlives the constructor, so it captures by value: copies of the label pointers
    // and of featureTexts. The labels are descendants of this dialog, and the connection ends with
    // the dialog.
    onViewLanguage(this, [=, this] {
        setWindowTitle(viewText("Willkommen bei Archvane"));
        title->setText(viewText("Willkommen bei Archvane"));
        subtitle->setText(viewText("Dein Begleiter für den Übergang zu macOS 27"));
        paragraph->setText(viewText(
            "Apple lässt Rosetta 2 – die Übersetzung, mit der Intel-Apps auf Apple Silicon "
            "laufen – auslaufen: bis einschließlich macOS 27 ist es verfügbar, ab macOS 28 nur "
            "noch für einzelne alte Spiele. Archvane prüft deinen Mac und zeigt dir, welche "
            "Programme und Komponenten Rosetta 2 benötigen – damit du rechtzeitig auf native "
            "Versionen umsteigen kannst."));
        for (const auto &[label, key] : featureTexts)
            label->setText(viewText(key));
        makerLine->setText(
            viewText("Archvane ist ein kostenloser Service von Quillmere Software."));
        inviteLine->setText(
            viewText("Wir freuen uns, wenn du dir unsere weiteren Apps anschaust."));
        listHeader->setText(viewText("Unsere Apps"));
        moreAppsText->setText(viewText("Weitere Apps entdecken"));
        m_startButton->setText(viewText("Los geht's"));
    });
}

WelcomeView::~WelcomeView() = default;

void WelcomeView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, as when a minimised window is restored.
    // hideEvent() does not stop the monitor for those, so there is nothing to start again.
    if (event->spontaneous())
        return;
    m_network->start();
    if (m_fetched)
        return;
    // Set before the answer arrives, so hiding and showing the dialog again starts no second
    // fetch. The flag is never cleared: one dialog object fetches once, and a failed fetch is not
    // repeated.
    m_fetched = true;
    fetchCatalogue(m_services.makerSite, this, [this](const Result<QList<QuillmereApp>> &result) {
        setApps(shownApps(result));
    });
}

void WelcomeView::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        m_network->stop();
}

// Replaces the catalogue. With an empty list the rows go, the list hides and appsChanged is still
// emitted.
void WelcomeView::setApps(const QList<QuillmereApp> &apps)
{
    m_apps = apps;
    qDeleteAll(m_appRows);
    // Deleted rows drop out of their layout by themselves, but the pointers must go too:
    // showAppList() takes an empty m_appRows as the sign to build.
    m_appRows.clear();
    showAppList();
    Q_EMIT appsChanged();
}

// If three apps arrive while offline, no row is made. Going online builds three, going offline
// hides them, and coming back shows the same rows without building again.
void WelcomeView::showAppList()
{
    const bool visible = m_network->isOnline() && !m_apps.isEmpty();
    // Rows (and so their icon requests) come into being only when the list is first shown.
    if (visible && m_appRows.isEmpty())
        buildAppRows();
    // Comes after the build, so the list appears already filled.
    m_appList->setVisible(visible);
}

void WelcomeView::buildAppRows()
{
    for (const QuillmereApp &app : m_apps) {
        auto *row = new LinkButton(entryUrl(app), m_services.openUrl);
        row->setBackground(
            CardLook{.cornerRadius = 8, .fill = Tint::quaternary, .fillOpacity = 0.5});
        row->contentLayout()->setContentsMargins(8, 8, 8, 8);
        row->contentLayout()->setSpacing(10);
        row->contentLayout()->addWidget(new AppIconView(app.iconURL.value_or(QString())));
        auto *texts = new QWidget;
        auto *lines = new QVBoxLayout(texts);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(1);
        lines->addWidget(
            new StyledLabel(app.name, TextStyle::callout, Tint::primary, QFont::DemiBold));
        auto *tagline = new StyledLabel(app.tagline, TextStyle::caption, Tint::secondary);
        tagline->setWordWrap(true);
        lines->addWidget(tagline);
        row->contentLayout()->addWidget(texts, 1);
        row->contentLayout()->addWidget(
            new SymbolView(QStringLiteral("arrow.up.right"), Tint::secondary, 11), 0,
            Qt::AlignVCenter);
        m_appRowsLayout->addWidget(row);
        m_appRows.append(row);
    }
}

QUrl WelcomeView::entryUrl(const QuillmereApp &app) const
{
    // Strict parsing makes an address with, say, a lone percent sign invalid, where Qt's tolerant
    // mode would repair it. Such an entry, or one that is no web address, opens the same page as
    // the button for more apps.
    const QUrl url(app.url, QUrl::StrictMode);
    return isWebUrl(url) ? url : m_links.welcomeWebSite;
}

} // namespace archvane
