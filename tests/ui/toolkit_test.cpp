/*
 * Exercises the toolkit's symbols, colours and widgets and checks the pixels, palettes and signals
 * that come out. The application palette is the state the tests share: applying a scheme changes
 * it, and icons, labels and symbol views have to find their tint in it anew. Tests of that kind
 * apply a scheme, let open widgets process their events and compare the result with tintColour()
 * for the same palette. Small helpers turn a pixmap or a pair of colours into numbers that can be
 * compared.
 */
#include "ui/toolkit/appearance.h"
#include "ui/toolkit/card.h"
#include "ui/toolkit/colours.h"
#include "ui/toolkit/prominent_button.h"
#include "ui/toolkit/sheet.h"
#include "ui/toolkit/styled_label.h"
#include "ui/toolkit/symbol_view.h"
#include "ui/toolkit/symbols.h"
#include "ui/toolkit/unavailable_content_view.h"
#include "widget_application.h"

#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace archvane {
namespace {

// Brings each test to the same starting point. The palette outlives a test and some tests end in
// the dark scheme, so light is applied again before the next.
class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::widgetApplication();
        applyColourScheme(ColourScheme::light);
    }
};

// Every symbol the views name, so a typo or a missing file shows up here.
const QStringList kViewSymbols = {u"app.badge"_s,
                                  u"app.fill"_s,
                                  u"arrow.2.squarepath"_s,
                                  u"arrow.clockwise"_s,
                                  u"arrow.clockwise.circle"_s,
                                  u"arrow.down.app"_s,
                                  u"arrow.down.app.fill"_s,
                                  u"arrow.down.circle"_s,
                                  u"arrow.right.circle.fill"_s,
                                  u"arrow.up.circle.fill"_s,
                                  u"arrow.up.right"_s,
                                  u"arrow.uturn.backward"_s,
                                  u"bag"_s,
                                  u"building.2"_s,
                                  u"building.columns"_s,
                                  u"checkmark"_s,
                                  u"checkmark.circle"_s,
                                  u"checkmark.circle.fill"_s,
                                  u"checkmark.seal"_s,
                                  u"checkmark.seal.fill"_s,
                                  u"circle.fill"_s,
                                  u"circle.lefthalf.filled"_s,
                                  u"cpu"_s,
                                  u"cpu.fill"_s,
                                  u"doc"_s,
                                  u"doc.on.doc"_s,
                                  u"doc.text"_s,
                                  u"exclamationmark.bubble.fill"_s,
                                  u"exclamationmark.triangle"_s,
                                  u"exclamationmark.triangle.fill"_s,
                                  u"eye.trianglebadge.exclamationmark"_s,
                                  u"folder"_s,
                                  u"gearshape"_s,
                                  u"gearshape.2"_s,
                                  u"hand.raised"_s,
                                  u"info.circle"_s,
                                  u"lock.shield"_s,
                                  u"magnifyingglass"_s,
                                  u"minus.circle"_s,
                                  u"moon.fill"_s,
                                  u"person.circle"_s,
                                  u"puzzlepiece.extension"_s,
                                  u"questionmark.circle"_s,
                                  u"seal"_s,
                                  u"shippingbox"_s,
                                  u"sidebar.right"_s,
                                  u"square.and.arrow.up"_s,
                                  u"square.grid.2x2"_s,
                                  u"square.grid.2x2.fill"_s,
                                  u"sun.max.fill"_s,
                                  u"terminal"_s,
                                  u"waveform"_s,
                                  u"xmark.octagon.fill"_s};

// Share of the pixmap's pixels that are drawn, and whether all of them carry `colour`.
struct Coverage {
    int drawn = 0;
    int wrongColour = 0;
};

// Counts the pixels that are at least half opaque and how many of those miss the colour. A channel
// may be off by 8, which absorbs rounding: for a red of 32, a pixel with 40 passes and one with 41
// is wrong. An empty pixmap gives 0 for both, which is why the test of all view symbols checks
// drawn as well.
Coverage coverage(const QPixmap &pixmap, const QColor &colour)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    Coverage result;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Faint edge pixels are left out, as rounding at low alpha makes their colour
            // imprecise.
            if (pixel.alpha() < 128)
                continue;
            ++result.drawn;
            if (qAbs(pixel.red() - colour.red()) > 8 || qAbs(pixel.green() - colour.green()) > 8 ||
                qAbs(pixel.blue() - colour.blue()) > 8)
                ++result.wrongColour;
        }
    }
    return result;
}

TEST_F(ToolkitTest, EveryViewSymbolRendersInItsTint)
{
    const QColor tint(0x12, 0x80, 0xE0);
    for (const QString &name : kViewSymbols) {
        SCOPED_TRACE(name.toStdString());
        const QString path = symbolResourcePath(name);
        ASSERT_FALSE(path.isEmpty());
        EXPECT_TRUE(QFile::exists(path));
        // Size 32 at density 2.0 is 64 by 64 real pixels, 4096 in all, so the 40 asked for below
        // is about one percent: low enough for thin glyphs.
        const QPixmap pixmap = symbolPixmap(name, tint, 32, 2.0);
        ASSERT_FALSE(pixmap.isNull());
        EXPECT_EQ(pixmap.size(), QSize(64, 64));
        const Coverage c = coverage(pixmap, tint);
        EXPECT_GT(c.drawn, 40); // a visible glyph, not an empty or failed render
        EXPECT_EQ(c.wrongColour, 0);
    }
}

// Drawn once, a symbol is kept for its size and density: each colour is its own, and the same
// pixels at another density are another logical size.
TEST_F(ToolkitTest, SymbolsDrawnAgainKeepTheirColourAndSize)
{
    const QColor red(0xE0, 0x20, 0x20);
    const QColor blue(0x20, 0x40, 0xE0);
    const QPixmap first = symbolPixmap(u"folder"_s, red, 32, 1.0);
    const QPixmap second = symbolPixmap(u"folder"_s, blue, 32, 1.0);
    EXPECT_EQ(coverage(first, red).wrongColour, 0);
    EXPECT_EQ(coverage(second, blue).wrongColour, 0);
    EXPECT_EQ(coverage(second, blue).drawn, coverage(first, red).drawn);
    // Red is asked for once more after blue, so a stored blue image handed out again would be
    // caught.
    EXPECT_EQ(coverage(symbolPixmap(u"folder"_s, red, 32, 1.0), red).wrongColour, 0);

    // 16 at density 2.0 and 32 at density 1.0 both come to 32 pixels, yet their logical sizes
    // differ. A store keyed by pixels alone would mix them up, so the first size is requested
    // again afterwards.
    const QPixmap dense = symbolPixmap(u"folder"_s, red, 16, 2.0);
    EXPECT_EQ(dense.size(), QSize(32, 32));
    EXPECT_EQ(dense.deviceIndependentSize(), QSizeF(16, 16));
    EXPECT_EQ(symbolPixmap(u"folder"_s, red, 32, 1.0).deviceIndependentSize(), QSizeF(32, 32));
}

TEST_F(ToolkitTest, UnknownSymbolGivesNoImage)
{
    EXPECT_TRUE(symbolResourcePath(u"no.such.symbol"_s).isEmpty());
    EXPECT_TRUE(symbolPixmap(u"no.such.symbol"_s, Qt::red, 16, 1.0).isNull());
    // A known name with size 0 gives a null pixmap too, just like an unknown name.
    EXPECT_TRUE(symbolPixmap(u"folder"_s, Qt::red, 0, 1.0).isNull());
}

TEST_F(ToolkitTest, SymbolIconFollowsTheApplicationPalette)
{
    // The icon is made once, under the light palette, and used again after the switch, so it has
    // to look up its colour when a pixmap is requested, not when it is built.
    const QIcon icon = symbolIcon(u"folder"_s, Tint::accent);
    EXPECT_EQ(coverage(icon.pixmap(24), tintColour(Tint::accent, lightPalette())).wrongColour, 0);
    applyColourScheme(ColourScheme::dark);
    EXPECT_EQ(coverage(icon.pixmap(24), tintColour(Tint::accent, darkPalette())).wrongColour, 0);
    // If both palettes had the same accent, the check in dark would prove nothing.
    EXPECT_NE(tintColour(Tint::accent, lightPalette()), tintColour(Tint::accent, darkPalette()));
}

// Gives 0 for black and 1 for white. Channels are made linear first and then weighted, green most
// and blue least; the weights add up to 1.
double relativeLuminance(const QColor &c)
{
    auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The larger luminance goes on top, so the order of the arguments does not matter. Equal colours
// give 1, and black on white gives 1.05 / 0.05 = 21, the highest value.
double contrast(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(ToolkitTest, NamedColoursAreReadableInBothAppearances)
{
    struct Case {
        Tint tint;
        double minimum; // 4.5 for text, 3 for symbols (non-text contrast)
    };
    const Case cases[] = {{Tint::primary, 7.0}, {Tint::secondary, 4.5}, {Tint::accent, 3.0},
                          {Tint::red, 3.0},     {Tint::orange, 3.0},    {Tint::yellow, 3.0},
                          {Tint::green, 3.0},   {Tint::blue, 3.0},      {Tint::gray, 3.0}};
    // The 9 tints are measured against two backgrounds in both palettes, 36 checks in all. The
    // palettes are passed in directly, so the applied scheme plays no part.
    for (const QPalette &palette : {lightPalette(), darkPalette()}) {
        const QColor window = palette.color(QPalette::Window);
        const QColor base = palette.color(QPalette::Base);
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "tint " << int(c.tint) << " dark " << isDarkPalette(palette));
            EXPECT_GE(contrast(tintColour(c.tint, palette), window), c.minimum);
            EXPECT_GE(contrast(tintColour(c.tint, palette), base), c.minimum);
        }
    }
    EXPECT_FALSE(isDarkPalette(lightPalette()));
    EXPECT_TRUE(isDarkPalette(darkPalette()));
}

TEST_F(ToolkitTest, ColourSchemeReachesOpenWindowsAtOnce)
{
    QWidget window;
    auto *label =
        new StyledLabel(u"Text"_s, TextStyle::callout, Tint::secondary, QFont::Normal, &window);
    window.show();
    EXPECT_EQ(label->palette().color(QPalette::WindowText),
              tintColour(Tint::secondary, lightPalette()));

    applyColourScheme(ColourScheme::dark);
    // Lets changes that were posted as events reach the window and its label before their palettes
    // are read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(isDarkPalette(window.palette()));
    EXPECT_EQ(label->palette().color(QPalette::WindowText),
              tintColour(Tint::secondary, darkPalette()));

    // Switching back shows that the label resolves its tint anew and does not keep the dark one.
    applyColourScheme(ColourScheme::light);
    QCoreApplication::processEvents();
    EXPECT_FALSE(isDarkPalette(window.palette()));
    EXPECT_EQ(label->palette().color(QPalette::WindowText),
              tintColour(Tint::secondary, lightPalette()));
}

TEST_F(ToolkitTest, AppearancePreferenceChoosesThePalette)
{
    applyAppearance(AppearanceMode::dark);
    EXPECT_TRUE(isDarkPalette(QApplication::palette()));
    applyAppearance(AppearanceMode::light);
    EXPECT_FALSE(isDarkPalette(QApplication::palette()));
    // The offscreen platform is light, so following the system gives the light palette.
    applyAppearance(AppearanceMode::dark);
    // Dark was applied just before, so a system mode that changed nothing would leave a dark
    // window colour and fail.
    applyAppearance(AppearanceMode::system);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              lightPalette().color(QPalette::Window));
}

TEST_F(ToolkitTest, SymbolViewDrawsInTheCurrentAppearance)
{
    SymbolView view(u"circle.fill"_s, Tint::red, 20);
    view.resize(20, 20);
    view.show();
    const QColor lightRed = tintColour(Tint::red, lightPalette());
    // The centre of a filled circle is fully covered, so its pixel can be compared exactly, with
    // no allowance for smoothing.
    EXPECT_EQ(view.grab().toImage().pixelColor(10, 10).rgb(), lightRed.rgb());
    applyColourScheme(ColourScheme::dark);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.grab().toImage().pixelColor(10, 10).rgb(),
              tintColour(Tint::red, darkPalette()).rgb());
}

TEST_F(ToolkitTest, CardFillsAndOutlinesInside)
{
    Card card({.cornerRadius = 10,
               .fill = Tint::red,
               .fillOpacity = 1.0,
               .outline = Tint::blue,
               .outlineOpacity = 1.0,
               .outlineWidth = 2});
    // The points read below follow from this size: (50, 30) is the centre, and (50, 0) lies in the
    // top row, within the outline of width 2. With a radius of 10 the corner arc is centred on
    // (10, 10), about 14 away from the corner, so (0, 0) is outside the card.
    card.resize(100, 60);
    const QImage image = card.grab().toImage();
    EXPECT_EQ(image.pixelColor(50, 30).rgb(), tintColour(Tint::red, lightPalette()).rgb());
    EXPECT_EQ(image.pixelColor(50, 0).rgb(), tintColour(Tint::blue, lightPalette()).rgb());
    // The rounded corner leaves the very corner pixel to the background.
    EXPECT_EQ(image.pixelColor(0, 0).rgb(), lightPalette().color(QPalette::Window).rgb());
}

TEST_F(ToolkitTest, UnavailableContentActionIsOptional)
{
    UnavailableContentView view;
    view.setTitle(u"Noch kein Scan"_s);
    view.setDescription(u"Beschreibung"_s);
    view.show();
    EXPECT_FALSE(view.actionButton()->isVisible());

    // The title is set on a view that is already shown, and the button has to appear without
    // another show().
    view.setActionTitle(u"Jetzt scannen"_s);
    EXPECT_TRUE(view.actionButton()->isVisible());
    QSignalSpy triggered(&view, &UnavailableContentView::actionTriggered);
    QTest::mouseClick(view.actionButton(), Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 1);

    // An empty title takes the button away again, so one view can serve states with and without an
    // action.
    view.setActionTitle({});
    EXPECT_FALSE(view.actionButton()->isVisible());
}

TEST_F(ToolkitTest, SheetIsWindowModalAndGoesAwayWhenClosed)
{
    QWidget window;
    auto *child = new QWidget(&window);
    window.show();
    // QPointer turns null when the dialog is deleted, which is how the last check sees that a
    // closed sheet is gone.
    QPointer<QDialog> dialog = new QDialog;
    // An inner widget is passed here, yet the dialog's parent has to be the window that holds it.
    presentSheet(dialog, child);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->parentWidget(), &window);

    dialog->accept();
    // A deferred delete waits for an event loop, which this test does not run, so the event is
    // delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

} // namespace
} // namespace archvane
