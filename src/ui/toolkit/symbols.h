#pragma once

#include "ui/toolkit/colours.h"

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace archvane {

// Named symbols of the views ("arrow.clockwise", "xmark.octagon.fill", …), drawn from the
// vendored SVG icon set in resources/icons and tinted when drawn.

// The resource path of the SVG that stands for the symbol; empty for an unknown name.
QString symbolResourcePath(const QString &name);
QStringList knownSymbolNames();

// The symbol in one colour, size × size logical pixels at the given device pixel ratio.
// An unknown name gives a null pixmap.
QPixmap symbolPixmap(const QString &name, const QColor &colour, int size, qreal devicePixelRatio);

// An icon that tints itself against the application palette each time it is drawn, so it
// follows a change of appearance without being rebuilt.
QIcon symbolIcon(const QString &name, Tint tint = Tint::primary);

} // namespace archvane
