#pragma once

#include <QTextEdit>

namespace archvane {

// A read-only text the user can select and copy, wrapped at word boundaries and, where one
// word is wider than the line (a path, an identifier), anywhere in it; it is as high as its
// lines for the width it is given, so the whole text is always in view. Takes the focus on
// a click only: it is no stop of the Tab chain. Of the text it is made with it shows at most
// kMaxShownLength characters.
class WrappingText : public QTextEdit {
    Q_OBJECT
public:
    explicit WrappingText(const QString &text = {}, QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    mutable int m_measuredWidth = -1;
    mutable int m_measuredHeight = 0;
};

} // namespace archvane
