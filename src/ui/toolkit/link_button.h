#pragma once

#include "ui/toolkit/card.h"

#include <QAbstractButton>
#include <QUrl>

#include <functional>

class QBoxLayout;

namespace archvane {

// Opens a URL in the application the system assigns to it (browser, mail program).
using UrlOpener = std::function<void(const QUrl &)>;
UrlOpener desktopUrlOpener();

// A link without button chrome: any content in its layout, a pointing-hand cursor, a faint
// highlight under the mouse, optionally on a card background. Clicking opens its URL.
class LinkButton : public QAbstractButton {
    Q_OBJECT
public:
    LinkButton(QUrl url, UrlOpener open, QWidget *parent = nullptr);

    const QUrl &url() const { return m_url; }
    // The content goes here; children do not take the mouse from the link.
    QBoxLayout *contentLayout() const { return m_layout; }
    void setBackground(const std::optional<CardLook> &look);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void childEvent(QChildEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QUrl m_url;
    QBoxLayout *m_layout;
    std::optional<CardLook> m_background;
    bool m_hovered = false;
};

} // namespace archvane
