#pragma once

#include <QWidget>

namespace archvane {

class ProminentButton;
class StyledLabel;
class SymbolView;

// The standard view for content that is not there yet: a large symbol, a title, a
// description and, optionally, one action button.
class UnavailableContentView : public QWidget {
    Q_OBJECT
public:
    explicit UnavailableContentView(QWidget *parent = nullptr);

    void setSymbol(const QString &symbol);
    void setTitle(const QString &title);
    void setDescription(const QString &description);
    // Shows the action button with this title; an empty title hides it.
    void setActionTitle(const QString &title);

    QString title() const;
    QString description() const;
    ProminentButton *actionButton() const { return m_action; }

Q_SIGNALS:
    void actionTriggered();

private:
    SymbolView *m_symbol;
    StyledLabel *m_title;
    StyledLabel *m_description;
    ProminentButton *m_action;
};

} // namespace archvane
