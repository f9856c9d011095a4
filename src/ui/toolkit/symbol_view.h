#pragma once

#include "ui/toolkit/colours.h"
#include "ui/toolkit/styled_label.h"
#include "ui/toolkit/text_styles.h"

#include <QWidget>

namespace archvane {

// One named symbol in a tint, redrawn in the current appearance's colour.
class SymbolView : public QWidget {
    Q_OBJECT
public:
    explicit SymbolView(QString name = {}, Tint tint = Tint::primary, int size = 16,
                        QWidget *parent = nullptr);

    void setSymbol(const QString &name);
    void setTint(Tint tint);
    void setSymbolSize(int size);
    const QString &symbol() const { return m_name; }
    Tint tint() const { return m_tint; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    Tint m_tint;
    int m_size;
};

// A label made of a symbol and a title, side by side.
class SymbolLabel : public QWidget {
    Q_OBJECT
public:
    SymbolLabel(const QString &symbol, const QString &title, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const { return m_title->text(); }
    // Colours title and symbol together.
    void setTint(Tint tint);
    void setSymbol(const QString &symbol) { m_symbol->setSymbol(symbol); }
    void setTextStyle(TextStyle style, QFont::Weight weight = QFont::Normal);
    // Breaks a long title into lines instead of widening its column.
    void setWordWrap(bool wrap);
    SymbolView *symbolView() const { return m_symbol; }

private:
    SymbolView *m_symbol;
    StyledLabel *m_title;
};

} // namespace archvane
