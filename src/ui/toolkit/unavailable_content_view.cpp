/*
 * Stacks a symbol, a title, a wrapped description and one button in a centred column. The setters
 * write straight into the child widgets, and title() and description() read back from them, so the
 * view keeps no copies of its own. A click on the button leaves as actionTriggered.
 */
#include "ui/toolkit/unavailable_content_view.h"

#include "ui/toolkit/prominent_button.h"
#include "ui/toolkit/styled_label.h"
#include "ui/toolkit/symbol_view.h"

#include <QVBoxLayout>

namespace archvane {

UnavailableContentView::UnavailableContentView(QWidget *parent)
    : QWidget(parent), m_symbol(new SymbolView({}, Tint::secondary, 44)),
      m_title(new StyledLabel({}, TextStyle::title2, Tint::primary, QFont::Bold)),
      m_description(new StyledLabel({}, TextStyle::body, Tint::secondary)),
      m_action(new ProminentButton)
{
    m_title->setAlignment(Qt::AlignHCenter);
    m_description->setAlignment(Qt::AlignHCenter);
    m_description->setWordWrap(true);
    m_action->setDefault(true);
    // Hidden until setActionTitle() gets a non-empty title, so a view without an action shows no
    // blank button.
    m_action->hide();
    connect(m_action, &QPushButton::clicked, this, &UnavailableContentView::actionTriggered);

    // The children were made without a parent; adding them to this layout makes them children of
    // the view, which then deletes them.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(8);
    // Equal stretches here and at the end keep the column centred vertically.
    layout->addStretch(1);
    layout->addWidget(m_symbol, 0, Qt::AlignHCenter);
    layout->addSpacing(4);
    layout->addWidget(m_title);
    layout->addWidget(m_description);
    layout->addSpacing(6);
    layout->addWidget(m_action, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

void UnavailableContentView::setSymbol(const QString &symbol) { m_symbol->setSymbol(symbol); }

void UnavailableContentView::setTitle(const QString &title) { m_title->setText(title); }

void UnavailableContentView::setDescription(const QString &description)
{
    m_description->setText(description);
}

void UnavailableContentView::setActionTitle(const QString &title)
{
    m_action->setText(title);
    m_action->setVisible(!title.isEmpty());
}

QString UnavailableContentView::title() const { return m_title->text(); }

QString UnavailableContentView::description() const { return m_description->text(); }

} // namespace archvane
