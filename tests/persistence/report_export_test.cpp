#include "persistence/report_export.h"

#include "report_items.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace archvane {
namespace {

const QDateTime kGeneratedAt(QDate(2026, 1, 5), QTime(10, 15, 30), Qt::UTC);
// A local time, so the date line does not depend on the machine's time zone.
const QDateTime kLocalGeneratedAt(QDate(2026, 1, 5), QTime(10, 15, 30), Qt::LocalTime);
const QLocale kGerman(QLocale::German, QLocale::Germany);

QString goldenPath(const char *name)
{
    return QStringLiteral(ARCHVANE_SOURCE_DIR "/tests/persistence/golden/") + QLatin1String(name);
}

// Compares with the golden file; ARCHVANE_UPDATE_GOLDEN=1 rewrites it instead.
void expectGolden(const char *name, const QByteArray &actual)
{
    QFile file(goldenPath(name));
    if (qEnvironmentVariableIsSet("ARCHVANE_UPDATE_GOLDEN")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(actual);
        return;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    EXPECT_EQ(actual.toStdString(), file.readAll().toStdString()) << name;
}

TEST(ReportExport, GoldenFiles)
{
    const QList<ScanItem> items = test::reportItems();
    expectGolden("report.csv", csvReport(items).toUtf8());
    expectGolden("report.json", jsonReport(items, kGeneratedAt).value());
    expectGolden("report.md", markdownReport(items, kLocalGeneratedAt, kGerman).toUtf8());
    expectGolden("empty.csv", csvReport({}).toUtf8());
    expectGolden("empty.json", jsonReport({}, kGeneratedAt).value());
    expectGolden("empty.md", markdownReport({}, kLocalGeneratedAt, kGerman).toUtf8());
}

TEST(ReportExport, CsvQuotesOnlyFieldsThatNeedIt)
{
    ScanItem item;
    item.name = QStringLiteral("a\rb"); // a carriage return alone is not quoted
    item.path = QStringLiteral("x;\"y\"\nz");
    const QStringList lines = csvReport({item}).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3); // header, then one record whose quoted path holds a line feed
    EXPECT_TRUE(
        lines[1].startsWith(QStringLiteral("a\rb;Sonstiges;Unbekannt;—;;;;;;;Unbekannt;—;")));
    EXPECT_EQ(lines[1].section(QLatin1Char(';'), 12) + QLatin1Char('\n') + lines[2],
              QStringLiteral("\"x;\"\"y\"\"\nz\""));
}

TEST(ReportExport, JsonRecordsCarryEveryKeyWithNullsAndEscapedSlashes)
{
    const QList<ScanItem> items = test::reportItems();
    const QByteArray json = jsonReport(items, kGeneratedAt).value();
    EXPECT_TRUE(json.contains(R"("path": "\/usr\/local\/bin\/launch-script")"));
    EXPECT_FALSE(json.contains("\"/usr"));

    const QJsonObject report = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(report.value(QStringLiteral("generatedAt")).toString(),
              QStringLiteral("2026-01-05T10:15:30Z"));
    EXPECT_EQ(report.value(QStringLiteral("tool")).toString(), QStringLiteral("Archvane"));
    EXPECT_EQ(report.value(QStringLiteral("itemCount")).toInt(), items.size());
    const QJsonArray records = report.value(QStringLiteral("items")).toArray();
    ASSERT_EQ(records.size(), items.size());
    for (const QJsonValue &record : records)
        EXPECT_EQ(record.toObject().size(), 17);

    const QJsonObject intel = records[0].toObject();
    EXPECT_FALSE(intel.value(QStringLiteral("hasHiddenRosettaDependency")).toBool());
    EXPECT_EQ(intel.value(QStringLiteral("sizeBytes")).toInteger(), 123456789);
    EXPECT_EQ(intel.value(QStringLiteral("updateResult")).toString(),
              QStringLiteral("Update verfügbar → 2.1"));
    const QJsonObject mixer = records[1].toObject();
    EXPECT_TRUE(mixer.value(QStringLiteral("hasHiddenRosettaDependency")).toBool());
    EXPECT_TRUE(mixer.value(QStringLiteral("isUniversal")).toBool());
    EXPECT_EQ(mixer.value(QStringLiteral("sizeBytes")).toInteger(-1), 0);
    const QJsonObject script = records[2].toObject();
    EXPECT_EQ(script.value(QStringLiteral("architectures")).toArray().size(), 0);
    EXPECT_FALSE(script.value(QStringLiteral("isUniversal")).toBool());
    for (const char *key : {"vendor", "teamIdentifier", "version", "buildNumber",
                            "bundleIdentifier", "category", "sizeBytes"})
        EXPECT_TRUE(script.value(QLatin1String(key)).isNull()) << key;
}

TEST(ReportExport, MarkdownSortsEachSectionIgnoringCaseAndKeepsTiesInListOrder)
{
    QList<ScanItem> items;
    for (const char *name : {"beta", "Alpha", "alpha", "Beta"}) {
        ScanItem item;
        item.name = QLatin1String(name);
        item.status = CompatibilityStatus::needsRosetta;
        item.architecture = {{CPUArch::x86_64}, true};
        item.vendor = QString::fromLatin1(name).toUpper();
        items.append(item);
    }
    const QString report = markdownReport(items, kLocalGeneratedAt, kGerman);
    EXPECT_TRUE(report.endsWith(QStringLiteral("## Benötigen Rosetta 2\n\n"
                                               "- **Alpha** — ALPHA (x86_64)\n"
                                               "- **alpha** — ALPHA (x86_64)\n"
                                               "- **beta** — BETA (x86_64)\n"
                                               "- **Beta** — BETA (x86_64)\n\n")))
        << report.toStdString();
}

TEST(ReportExport, DateLineUsesTheLocalesMediumDateAndShortTime)
{
    struct Row {
        QLocale locale;
        const char *expected;
    };
    const Row rows[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "Jan 5, 2026 10:15 AM"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "5 Jan 2026 10:15"},
        {kGerman, "5. Jan. 2026 10:15"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(reportDateText(kLocalGeneratedAt, row.locale), QString::fromUtf8(row.expected))
            << row.locale.name().toStdString();
}

} // namespace
} // namespace archvane
