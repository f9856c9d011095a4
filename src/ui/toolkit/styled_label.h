#pragma once

#include "ui/toolkit/colours.h"
#include "ui/toolkit/text_styles.h"

#include <QLabel>

namespace archvane {

// A text in one of the text styles and a named colour; the colour follows the appearance.
class StyledLabel : public QLabel {
    Q_OBJECT
public:
    explicit StyledLabel(const QString &text = {}, TextStyle style = TextStyle::body,
                         Tint tint = Tint::primary, QFont::Weight weight = QFont::Normal,
                         QWidget *parent = nullptr);

    void setTint(Tint tint);
    Tint tint() const { return m_tint; }
    void setTextStyle(TextStyle style, QFont::Weight weight = QFont::Normal);
    // Lets the user select the text with the mouse (values in the detail view).
    void setSelectable();

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyTint();

    Tint m_tint;
};

} // namespace archvane
