/*
 * Turns a symbol name into a tinted square picture: a fixed table gives the SVG behind the name,
 * the SVG is rendered into a transparent image, and the colour is laid over what it covered.
 * symbolIcon() wraps name and tint in an icon engine, which works out the colour at each request
 * and then goes through symbolPixmap() like a direct caller. Finished pixmaps sit in the
 * application-wide QPixmapCache under a key that includes the colour, so a change of appearance
 * leads to new entries and no old ones need clearing. QPixmap ties the drawing to the GUI thread.
 */
#include "ui/toolkit/symbols.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

using namespace Qt::StringLiterals;

namespace archvane {
namespace {

// Symbol name -> icon file ("outline/x" or "filled/x" under resources/icons).
const QHash<QString, QString> &symbolFiles()
{
    // Built once, on the first call. The folder in the value decides between outline and filled,
    // not the ending of the name: "cpu.fill" draws outline/cpu-2.
    static const QHash<QString, QString> files = {
        {u"app.badge"_s, u"outline/app-window"_s},
        {u"app.fill"_s, u"filled/app-window"_s},
        {u"arrow.2.squarepath"_s, u"outline/repeat"_s},
        {u"arrow.clockwise"_s, u"outline/refresh"_s},
        {u"arrow.clockwise.circle"_s, u"outline/rotate-clockwise"_s},
        {u"arrow.down.app"_s, u"outline/square-arrow-down"_s},
        {u"arrow.down.app.fill"_s, u"filled/square-arrow-down"_s},
        {u"arrow.down.circle"_s, u"outline/circle-arrow-down"_s},
        {u"arrow.right.circle.fill"_s, u"filled/circle-arrow-right"_s},
        {u"arrow.up.circle.fill"_s, u"filled/circle-arrow-up"_s},
        {u"arrow.up.right"_s, u"outline/arrow-up-right"_s},
        {u"arrow.uturn.backward"_s, u"outline/arrow-back-up"_s},
        {u"bag"_s, u"outline/shopping-bag"_s},
        {u"building.2"_s, u"outline/building"_s},
        {u"building.columns"_s, u"outline/building-bank"_s},
        {u"checkmark"_s, u"outline/check"_s},
        {u"checkmark.circle"_s, u"outline/circle-check"_s},
        {u"checkmark.circle.fill"_s, u"filled/circle-check"_s},
        {u"checkmark.seal"_s, u"outline/rosette-discount-check"_s},
        {u"checkmark.seal.fill"_s, u"filled/rosette-discount-check"_s},
        {u"circle.fill"_s, u"filled/circle"_s},
        {u"circle.lefthalf.filled"_s, u"outline/circle-half-2"_s},
        {u"cpu"_s, u"outline/cpu"_s},
        {u"cpu.fill"_s, u"outline/cpu-2"_s},
        {u"desktopcomputer"_s, u"outline/device-desktop"_s},
        {u"doc"_s, u"outline/file"_s},
        {u"doc.on.doc"_s, u"outline/copy"_s},
        {u"doc.text"_s, u"outline/file-text"_s},
        {u"exclamationmark.bubble.fill"_s, u"filled/message-report"_s},
        {u"exclamationmark.triangle"_s, u"outline/alert-triangle"_s},
        {u"exclamationmark.triangle.fill"_s, u"filled/alert-triangle"_s},
        {u"externaldrive"_s, u"outline/server"_s},
        {u"eye.trianglebadge.exclamationmark"_s, u"outline/eye-exclamation"_s},
        {u"folder"_s, u"outline/folder"_s},
        {u"gearshape"_s, u"outline/settings"_s},
        {u"gearshape.2"_s, u"outline/settings-2"_s},
        {u"hand.raised"_s, u"outline/hand-stop"_s},
        {u"info.circle"_s, u"outline/info-circle"_s},
        {u"lock.shield"_s, u"outline/shield-lock"_s},
        {u"magnifyingglass"_s, u"outline/search"_s},
        {u"minus.circle"_s, u"outline/circle-minus"_s},
        {u"moon.fill"_s, u"filled/moon"_s},
        {u"person.circle"_s, u"outline/user-circle"_s},
        {u"puzzlepiece.extension"_s, u"outline/puzzle"_s},
        {u"questionmark.circle"_s, u"outline/help-circle"_s},
        {u"seal"_s, u"outline/rosette"_s},
        {u"shippingbox"_s, u"outline/package"_s},
        {u"sidebar.right"_s, u"outline/layout-sidebar-right"_s},
        {u"square.and.arrow.up"_s, u"outline/upload"_s},
        {u"square.grid.2x2"_s, u"outline/layout-grid"_s},
        {u"square.grid.2x2.fill"_s, u"filled/layout-grid"_s},
        {u"sun.max.fill"_s, u"filled/sun"_s},
        {u"terminal"_s, u"outline/terminal-2"_s},
        {u"waveform"_s, u"outline/wave-sine"_s},
        {u"xmark.octagon.fill"_s, u"filled/alert-octagon"_s},
    };
    return files;
}

// Holds no pixels, only what is needed to ask for them, so an icon kept for long by a button or a
// menu never shows an outdated colour.
class SymbolIconEngine : public QIconEngine {
public:
    SymbolIconEngine(QString name, Tint tint) : m_name(std::move(name)), m_tint(tint) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        // The density comes from the device being painted on, so one icon is sharp on screens of
        // different density; a painter without a device counts as 1.0.
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const int side = qMin(rect.width(), rect.height());
        const QPixmap pixmap = symbolPixmap(m_name, colourFor(mode), side, dpr);
        // Centres the square in the longer direction: a 24 × 16 rectangle gives side 16 and moves
        // the symbol 4 to the right.
        const QRect target(rect.x() + (rect.width() - side) / 2,
                           rect.y() + (rect.height() - side) / 2, side, side);
        painter->drawPixmap(target, pixmap);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        // No painter is at hand here to tell a density, so the size counts as plain pixels. The
        // result is square even when the size is not: 24 × 16 gives 16 × 16.
        return symbolPixmap(m_name, colourFor(mode), qMin(size.width(), size.height()), 1.0);
    }

    // QIcon clones the engine when a shared icon has to detach; the new engine belongs to the
    // caller.
    QIconEngine *clone() const override { return new SymbolIconEngine(m_name, m_tint); }

private:
    QColor colourFor(QIcon::Mode mode) const
    {
        // On a selection the symbol takes the selection's text colour: a tint such as the
        // accent would vanish into it.
        if (mode == QIcon::Selected)
            return QGuiApplication::palette().color(QPalette::HighlightedText);
        const QColor colour = tintColour(m_tint);
        // Only Disabled fades the tint; Normal and Active look the same.
        return mode == QIcon::Disabled ? withOpacity(colour, 0.35) : colour;
    }

    QString m_name;
    // Kept as a tint, not as a finished colour: resolving it in the constructor would freeze the
    // icon in the appearance it was made in.
    Tint m_tint;
};

} // namespace

QString symbolResourcePath(const QString &name)
{
    // Both calls of symbolFiles() return the same static table, which is what makes comparing the
    // iterator with cend() valid. "bag" becomes ":/icons/outline/shopping-bag.svg".
    const auto found = symbolFiles().constFind(name);
    if (found == symbolFiles().cend())
        return {};
    return u":/icons/"_s + found.value() + u".svg"_s;
}

// The order is that of the hash, so it is arbitrary; sort the names before showing or comparing
// them.
QStringList knownSymbolNames() { return symbolFiles().keys(); }

QPixmap symbolPixmap(const QString &name, const QColor &colour, int size, qreal devicePixelRatio)
{
    const QString path = symbolResourcePath(name);
    if (path.isEmpty() || size <= 0)
        return {};
    // Logical size to real pixels, rounded to the nearest: 16 at a density of 1.5 gives 24.
    const int pixels = qRound(size * devicePixelRatio);
    // The density is part of the key: 32 pixels are 16 points at twice the density and 32 at
    // once.
    const QString key = QStringLiteral("symbol:%1:%2:%3:%4")
                            .arg(name)
                            .arg(colour.rgba())
                            .arg(size)
                            .arg(devicePixelRatio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;

    // A new QImage has undefined content, so it must be cleared before drawing: leftover alpha
    // would count as coverage and be tinted too.
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is turned into a pixmap.
        QSvgRenderer renderer(path);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        // The set draws in one colour; keep its coverage and paint the tint through it.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), colour);
    }
    pixmap = QPixmap::fromImage(image);
    // Set before the insert, so that a pixmap found in the cache later carries its density too;
    // without it 32 pixels would be laid out as 32 points instead of 16.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

// The QIcon takes ownership of the engine and deletes it.
QIcon symbolIcon(const QString &name, Tint tint) { return QIcon(new SymbolIconEngine(name, tint)); }

} // namespace archvane
