/*
 * Loads the program's icon and the maker's logo from compiled-in SVG resources and renders them to
 * pixmaps for a given device pixel ratio.
 */
#include "ui/brand.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

namespace archvane {

QIcon archvaneIcon() { return QIcon(QStringLiteral(":/brand/archvane-icon.svg")); }

void installApplicationIcon() { QGuiApplication::setWindowIcon(archvaneIcon()); }

QPixmap applicationIconPixmap(int side, qreal devicePixelRatio)
{
    QIcon icon = QGuiApplication::windowIcon();
    // Without a window icon, as before installApplicationIcon has run, the built-in one stands in.
    if (icon.isNull())
        icon = archvaneIcon();
    QPixmap pixmap = icon.pixmap(QSize(side, side), devicePixelRatio);
    return pixmap;
}

QPixmap makerLogo(int maxHeight, qreal devicePixelRatio)
{
    QSvgRenderer renderer(QStringLiteral(":/brand/quillmere-logo.svg"));
    QSizeF size = renderer.defaultSize();
    // The default width is also a limit, so the logo shrinks but never grows: 200 × 50 at height
    // 20 becomes 80 × 20, while 100 × 10 stays as it is.
    size.scale(size.width(), maxHeight, Qt::KeepAspectRatio);
    QPixmap pixmap((size * devicePixelRatio).toSize());
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
    return pixmap;
}

} // namespace archvane
