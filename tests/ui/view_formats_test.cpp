/*
 * Checks how dates and file sizes are written in the two view languages. The tests first set the
 * language on the shared ViewLanguage object and then compare a formatter's result with a literal
 * text, so the switch has to come before the call. That object outlives a single test, so the
 * fixture sets it back to German at the end.
 */
#include "ui/view_formats.h"

#include "support/isolated_settings.h"
#include "widget_application.h"

#include <gtest/gtest.h>

using namespace archvane;

namespace {

// 18 December 2026, 14:05 on the local clock, so the test holds in every time zone.
const QDateTime afternoon(QDate(2026, 12, 18), QTime(14, 5, 30));
// Day, month and hour have one digit, which shows where zeros are filled in: "02.03.2026" and
// "09:07" have them, the day in "2. März" does not.
const QDateTime morning(QDate(2026, 3, 2), QTime(9, 7));

class ViewFormatsTest : public ::testing::Test {
protected:
    ViewFormatsTest() { test::widgetApplication(); }
    ~ViewFormatsTest() override { ViewLanguage::instance().setLanguage(AppLanguage::german); }
    static void inGerman() { ViewLanguage::instance().setLanguage(AppLanguage::german); }
    static void inEnglish() { ViewLanguage::instance().setLanguage(AppLanguage::english); }
    test::IsolatedSettings settings;
};

TEST_F(ViewFormatsTest, MediumDateHasNoTime)
{
    inGerman();
    EXPECT_EQ(mediumDate(afternoon), QStringLiteral("18.12.2026"));
    EXPECT_EQ(mediumDate(morning), QStringLiteral("02.03.2026"));
    // A time stored in UTC is shown on the local calendar.
    EXPECT_EQ(mediumDate(afternoon.toUTC()), QStringLiteral("18.12.2026"));
    inEnglish();
    EXPECT_EQ(mediumDate(afternoon), QStringLiteral("Dec 18, 2026"));
}

TEST_F(ViewFormatsTest, AbbreviatedDateWithShortTime)
{
    inGerman();
    EXPECT_EQ(abbreviatedDateTime(afternoon), QStringLiteral("18. Dez. 2026, 14:05"));
    EXPECT_EQ(abbreviatedDateTime(morning), QStringLiteral("2. März 2026, 09:07"));
    inEnglish();
    const QString text = abbreviatedDateTime(afternoon);
    // The start and the "PM" are compared separately because the space between them depends on the
    // locale data and may be a narrow no-break space.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Dec 18, 2026, 2:05"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("PM"))) << text.toStdString();
}

TEST_F(ViewFormatsTest, FileSizesUseDecimalUnitsInTheViewLanguage)
{
    // Units step by 1000, and precision grows with the unit: 12'400 bytes give 12 kB without
    // decimals, 1'234'567 give 1.2 MB with one, 3'456'789'012 give 3.46 GB with two. Only the
    // value 1 takes the English singular.
    const struct {
        qint64 bytes;
        const char *german;
        const char *english;
    } cases[] = {
        {0, "0 Byte", "0 bytes"},
        {1, "1 Byte", "1 byte"},
        {999, "999 Byte", "999 bytes"},
        {12'400, "12 kB", "12 kB"},
        {1'000'000, "1,0 MB", "1.0 MB"},
        {1'234'567, "1,2 MB", "1.2 MB"},
        {3'456'789'012, "3,46 GB", "3.46 GB"},
    };
    for (const auto &c : cases) {
        // The language changes between two calls with the same size, so a text kept from the
        // previous call would fail here.
        inGerman();
        EXPECT_EQ(fileSize(c.bytes), QString::fromUtf8(c.german)) << c.bytes;
        inEnglish();
        EXPECT_EQ(fileSize(c.bytes), QString::fromUtf8(c.english)) << c.bytes;
    }
}

} // namespace
