#pragma once

#include "ui/toolkit/card.h"

class QPushButton;

namespace archvane {

class ItemActions;
class StyledLabel;

// The strip above the summary header while the application lacks Full Disk Access; it
// opens the matching pane of the system settings. Shown and hidden by the content view.
class FullDiskAccessBanner : public Card {
    Q_OBJECT
public:
    explicit FullDiskAccessBanner(ItemActions &actions, QWidget *parent = nullptr);

    QPushButton *openSettingsButton() const { return m_open; }

private:
    void retranslate();

    StyledLabel *m_title;
    StyledLabel *m_hint;
    QPushButton *m_open;
};

} // namespace archvane
