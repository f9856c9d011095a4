/*
 * Builds an orange card with a lock symbol, a title, a hint and a button that asks ItemActions to
 * open the settings for Full Disk Access. The constructor lays out the labels without text;
 * retranslate() fills them, once at the end of construction and again at each change of language.
 */
#include "ui/full_disk_access_banner.h"

#include "coordinator/item_actions.h"
#include "ui/toolkit/styled_label.h"
#include "ui/toolkit/symbol_view.h"
#include "ui/view_text.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace archvane {

FullDiskAccessBanner::FullDiskAccessBanner(ItemActions &actions, QWidget *parent)
    : Card(filledCard(0, Tint::orange, 0.12), parent),
      m_title(new StyledLabel({}, TextStyle::callout, Tint::primary, QFont::DemiBold)),
      m_hint(new StyledLabel({}, TextStyle::caption, Tint::secondary)), m_open(new QPushButton)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);
    row->addWidget(new SymbolView(u"lock.shield"_s, Tint::orange, 20));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    m_hint->setWordWrap(true);
    texts->addWidget(m_hint);
    row->addLayout(texts, 1);
    m_open->setFont(textFont(TextStyle::callout));
    row->addWidget(m_open);
    // The handler holds a reference, so actions has to outlive the banner; the connection itself
    // ends with the banner.
    connect(m_open, &QPushButton::clicked, this,
            [&actions] { actions.openFullDiskAccessSettings(); });
    connect(&ViewLanguage::instance(), &ViewLanguage::languageChanged, this,
            &FullDiskAccessBanner::retranslate);
    retranslate();
}

void FullDiskAccessBanner::retranslate()
{
    // The texts are set nowhere else, so a new label needs its line here.
    m_title->setText(viewText("Vollständiger Festplattenzugriff empfohlen"));
    m_hint->setText(viewText("Für einen vollständigen Scan \"Archvane\" unter "
                             "Datenschutz → Festplattenvollzugriff aktivieren."));
    m_open->setText(viewText("Systemeinstellungen öffnen"));
}

} // namespace archvane
