/*
 * Shows one application's icon, loaded over the network, or a tinted placeholder while there is
 * none. The constructor starts the request and its callback fills m_image; paintEvent looks at
 * nothing but that pixmap to choose between the two.
 */
#include "ui/app_icon_view.h"

#include "platform/http_client.h"
#include "ui/toolkit/colours.h"
#include "ui/toolkit/symbols.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace archvane {
namespace {

constexpr int kSide = 32;
constexpr qreal kRadius = 7;
// Icons are small; anything larger is not an icon.
constexpr RequestLimits kIconLimits{std::chrono::seconds(15), std::chrono::seconds(60),
                                    2 * 1024 * 1024};

} // namespace

AppIconView::AppIconView(const QString &iconURL, QWidget *parent) : QWidget(parent)
{
    setFixedSize(kSide, kSide);
    const QUrl url(iconURL, QUrl::StrictMode);
    // Strict parsing makes a malformed address invalid. On this path no request starts and
    // loadFinished is not emitted, so nobody may wait for it.
    if (!isWebUrl(url))
        return;
    httpGet(url, kIconLimits, this, [this](const HttpResponse &response) {
        QImage image;
        // A failed transfer, an error status and undecodable data all leave image null, so the one
        // test below covers them.
        if (!response.transportError && response.isSuccessStatus())
            image.loadFromData(response.body);
        if (!image.isNull()) {
            m_image = QPixmap::fromImage(image);
            update();
        }
        Q_EMIT loadFinished(!image.isNull());
    });
}

void AppIconView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    if (!m_image.isNull()) {
        // Clipping rounds the corners of the loaded image; the placeholder below gets the same
        // shape by filling the path.
        painter.setClipPath(clip);
        painter.drawPixmap(rect(), m_image);
        return;
    }
    painter.fillPath(clip, withOpacity(tintColour(Tint::accent, palette()), 0.15));
    const int symbolSide = 12; // caption size
    const QPixmap symbol =
        symbolPixmap(QStringLiteral("app.fill"), tintColour(Tint::accent, palette()), symbolSide,
                     devicePixelRatioF());
    // Centres the symbol: (32 - 12) / 2 leaves 10 on each side.
    painter.drawPixmap(
        QRect((kSide - symbolSide) / 2, (kSide - symbolSide) / 2, symbolSide, symbolSide), symbol);
}

} // namespace archvane
