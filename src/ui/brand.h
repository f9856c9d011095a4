#pragma once

#include <QIcon>
#include <QPixmap>

namespace archvane {

// Our own artwork, compiled in under :/brand.

// The application icon; installApplicationIcon() makes it the icon of every window, so
// views take it from QGuiApplication::windowIcon() as the platform reports it.
QIcon archvaneIcon();
void installApplicationIcon();
// The application icon as the platform reports it, at the given size in points.
QPixmap applicationIconPixmap(int side, qreal devicePixelRatio);

// The maker's logo, scaled to fit within the given height (aspect ratio kept).
QPixmap makerLogo(int maxHeight, qreal devicePixelRatio);

} // namespace archvane
