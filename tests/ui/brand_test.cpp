#include "ui/brand.h"

#include "widget_application.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace archvane;

namespace {

// The share of pixels that are not fully transparent: a blank pixmap has none.
double coverage(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            drawn += qAlpha(image.pixel(x, y)) > 0;
    return double(drawn) / (image.width() * image.height());
}

TEST(BrandTest, IconAndLogoAreDrawnFromTheCompiledArtwork)
{
    test::widgetApplication();
    installApplicationIcon();
    ASSERT_FALSE(QGuiApplication::windowIcon().isNull());

    const QPixmap icon = applicationIconPixmap(84, 2.0);
    EXPECT_EQ(icon.deviceIndependentSize().toSize(), QSize(84, 84));
    EXPECT_GT(coverage(icon), 0.6); // a full tile with margins

    const QPixmap logo = makerLogo(104, 1.0);
    EXPECT_EQ(logo.height(), 104);
    EXPECT_GT(logo.width(), logo.height()); // badge and wordmark side by side
    EXPECT_GT(coverage(logo), 0.1);
}

} // namespace
