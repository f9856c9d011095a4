/*
 * Builds a dialog of fixed width with an intro, two numbered steps, a command box, a note and a
 * closing button. The constructor creates most labels empty and lays them out, then one language
 * callback fills them in, so a change of language rewrites the same widgets. The copy button leads
 * through copyCommand to the pasteboard and on to setCopied, which keeps the flag, the button's
 * text and its icon in step.
 */
#include "ui/rosetta_install_guide.h"

#include "coordinator/item_actions.h"
#include "ui/toolkit/card.h"
#include "ui/toolkit/prominent_button.h"
#include "ui/toolkit/styled_label.h"
#include "ui/toolkit/symbol_view.h"
#include "ui/toolkit/symbols.h"
#include "ui/view_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace archvane {
namespace {

// The number of a step, white on an accent-coloured circle.
class StepNumber : public QWidget {
public:
    // The fixed square size matters: paintEvent draws an ellipse into the whole rectangle, which
    // is a circle only while both sides are equal.
    explicit StepNumber(int number) : m_number(number) { setFixedSize(26, 26); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tintColour(Tint::accent, palette()));
        painter.drawEllipse(rect());
        // The pen was switched off so that the circle has no outline; text is drawn with the pen,
        // so it has to be set again before the number.
        painter.setPen(Qt::white);
        painter.setFont(textFont(TextStyle::headline));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
};

// The caller creates both labels and keeps the pointers, because their texts are set later. The
// layouts make them children of the step, and the step itself has no parent until the caller adds
// it to a layout.
QWidget *numberedStep(int number, StyledLabel *title, StyledLabel *text)
{
    auto *step = new QWidget;
    auto *row = new QHBoxLayout(step);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // Aligned to the top so that the circle stays beside the title when the text below it wraps
    // onto several lines.
    row->addWidget(new StepNumber(number), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(title);
    text->setWordWrap(true);
    texts->addWidget(text);
    row->addLayout(texts, 1);
    return step;
}

QPushButton *smallButton(const QString &title, const QString &symbol)
{
    auto *button = new QPushButton(symbolIcon(symbol), title);
    button->setFont(textFont(TextStyle::callout));
    // Push buttons in a dialog are auto-default by default and would take Return once focused.
    // Switching that off leaves Return to the default button.
    button->setAutoDefault(false);
    return button;
}

} // namespace

RosettaInstallGuide::RosettaInstallGuide(ItemActions &actions, QString command, QWidget *parent)
    : QDialog(parent), m_actions(actions), m_command(std::move(command)),
      m_copy(smallButton({}, u"doc.on.doc"_s)), m_terminal(smallButton({}, u"terminal"_s)),
      m_done(new ProminentButton)
{
    setFixedWidth(480);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);

    auto *title = new QHBoxLayout;
    title->setSpacing(10);
    title->addWidget(new SymbolView(u"arrow.down.app.fill"_s, Tint::accent, 22));
    auto *heading = new StyledLabel({}, TextStyle::title2, Tint::primary, QFont::Bold);
    title->addWidget(heading, 1);
    layout->addLayout(title);

    auto *intro = new StyledLabel({}, TextStyle::body, Tint::secondary);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *automaticTitle = new StyledLabel({}, TextStyle::headline);
    auto *automaticText = new StyledLabel({}, TextStyle::callout, Tint::secondary);
    layout->addWidget(numberedStep(1, automaticTitle, automaticText));

    auto *manual = new QVBoxLayout;
    manual->setContentsMargins(2, 0, 0, 0);
    manual->setSpacing(10);
    auto *manualTitle = new StyledLabel({}, TextStyle::headline);
    auto *manualText = new StyledLabel({}, TextStyle::callout, Tint::secondary);
    manual->addWidget(numberedStep(2, manualTitle, manualText));
    auto *commandBox = new Card(filledCard(8, Tint::quaternary, 1.0));
    auto *commandRow = new QHBoxLayout(commandBox);
    commandRow->setContentsMargins(10, 10, 10, 10);
    commandRow->setSpacing(8);
    auto *commandText = new StyledLabel({}, TextStyle::callout);
    // The font has to be set before the text, since the shortening below measures with the label's
    // own font.
    commandText->setFont(monospacedFont(TextStyle::callout));
    commandText->setObjectName(u"command"_s);
    commandText->setSelectable();
    // The label gets at most 300 pixels of the command, cut in the middle so that its start and
    // end stay readable. The tooltip and the copy button use the full m_command.
    commandText->setText(
        QFontMetrics(commandText->font()).elidedText(m_command, Qt::ElideMiddle, 300));
    commandText->setToolTip(m_command);
    commandRow->addWidget(commandText, 1);
    commandRow->addWidget(m_copy);
    manual->addWidget(commandBox);
    manual->addWidget(m_terminal, 0, Qt::AlignLeft);
    layout->addLayout(manual);

    auto *note = new StyledLabel({}, TextStyle::caption, Tint::secondary);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_done->setDefault(true);
    buttons->addWidget(m_done);
    layout->addLayout(buttons);

    connect(m_copy, &QPushButton::clicked, this, &RosettaInstallGuide::copyCommand);
    // The dialog keeps only a reference to the actions, so they have to outlive it.
    connect(m_terminal, &QPushButton::clicked, this, [this] { m_actions.openTerminal(); });
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    // The sheet blocks only the main window: the language may change while it is open.
    onViewLanguage(this, [=, this] {
        // The callback runs again after the constructor has returned, so it holds the local label
        // pointers by value; references to them would dangle.
        setWindowTitle(viewText("Rosetta 2 installieren"));
        heading->setText(viewText("Rosetta 2 installieren"));
        intro->setText(viewText("Rosetta 2 lässt sich nicht als Datei herunterladen – macOS "
                                "installiert es bei Bedarf selbst. Es gibt zwei Wege:"));
        automaticTitle->setText(viewText("Automatisch (am einfachsten)"));
        automaticText->setText(viewText("Starte eine beliebige Intel-App. macOS fragt dann, ob "
                                        "Rosetta installiert werden soll – bestätige und gib "
                                        "dein Passwort ein."));
        manualTitle->setText(viewText("Manuell im Terminal"));
        manualText->setText(viewText("Öffne die Terminal-App, gib diesen Befehl ein und drücke "
                                     "Enter. Tippe danach den Buchstaben A, um die Lizenz zu "
                                     "akzeptieren:"));
        m_terminal->setText(viewText("Terminal öffnen"));
        note->setText(viewText("Hinweis: Apple stellt Rosetta 2 bis einschließlich macOS 27 "
                               "bereit; ab macOS 28 nur noch für einzelne ältere, nicht mehr "
                               "gepflegte Spiele."));
        m_done->setText(viewText("Fertig"));
        // Passes the current flag back in to renew only the button's language. Passing false would
        // drop the confirmation while its timer is still running.
        setCopied(m_copied);
    });
}

// Clicks at 0 ms and 1000 ms start timers that end at 1500 ms and 2500 ms: the text goes back at
// 1500 ms, and the second timer then sets false once more, which changes nothing. The dialog is
// the timers' context, so none fires after it is destroyed.
void RosettaInstallGuide::copyCommand()
{
    m_actions.copyToPasteboard(m_command);
    setCopied(true);
    // Each copy starts its own timer; the first one to end resets the flag.
    QTimer::singleShot(kCopiedMilliseconds, this, [this] { setCopied(false); });
}

void RosettaInstallGuide::setCopied(bool copied)
{
    m_copied = copied;
    m_copy->setText(copied ? viewText("Kopiert") : viewText("Kopieren"));
    m_copy->setIcon(symbolIcon(copied ? u"checkmark"_s : u"doc.on.doc"_s));
}

} // namespace archvane
