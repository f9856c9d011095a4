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
    // One line, cut short with "…" (at `mode`) when the label is narrower than its text, the
    // whole text its tooltip then; the label then asks for the width of a few letters only.
    void setElided(Qt::TextElideMode mode = Qt::ElideRight);
    // Whether the text is cut short now.
    bool isElided() const { return m_elideMode != Qt::ElideNone && m_shown != text(); }
    // Hides QLabel's, so that the elision follows the text.
    void setText(const QString &text);
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyTint();
    void updateElision();

    Tint m_tint;
    Qt::TextElideMode m_elideMode = Qt::ElideNone;
    QString m_shown; // the text as painted, when elided
};

} // namespace archvane
