/*
 * Checks the CSV, JSON and Markdown reports made from one shared list of items. Whole documents
 * are compared with stored golden files, which catch any change, while the other tests pin single
 * rules: how a cell is escaped, which keys a record has, how sections are sorted and how the date
 * reads. Times and locale are fixed so that the results do not depend on the machine. Where the
 * build has a Markdown reader, the report is also parsed again to see that names did not turn into
 * markup.
 */
#include "persistence/report_export.h"

#include "platform/control_characters.h"
#include "report_items.h"

#include <QFile>
#ifdef ARCHVANE_HAS_MARKDOWN_READER
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#endif
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace archvane {
namespace {

// For the CSV and JSON reports; the JSON is expected to show it as 2026-01-05T10:15:30Z.
const QDateTime kGeneratedAt(QDate(2026, 1, 5), QTime(10, 15, 30), Qt::UTC);
// A local time, so the date line does not depend on the machine's time zone.
const QDateTime kLocalGeneratedAt(QDate(2026, 1, 5), QTime(10, 15, 30), Qt::LocalTime);
// Named outright, so that dates and sorting do not follow the settings of the account that runs
// the tests.
const QLocale kGerman(QLocale::German, QLocale::Germany);

// A Mac that names itself, scanned whole.
ScanContext scanOf(const QDateTime &at, std::optional<QStringList> unread = QStringList())
{
    // The computer name has an umlaut and differs from both host names, so a report that used the
    // wrong one or broke the encoding would show it.
    MachineIdentity machine;
    machine.computerName = QStringLiteral("Büro-Mac 3");
    machine.hostName = QStringLiteral("buero-mac-3.example.org");
    machine.localHostName = QStringLiteral("Buero-Mac-3");
    machine.hardwareUUID = QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
    machine.serialNumber = QStringLiteral("C02ZZ0ZZZZZZ");
    return {machine, at, std::move(unread)};
}

// Points into the source tree, so the tests can run from any directory and rewritten golden files
// land where they are kept.
QString goldenPath(const char *name)
{
    return QStringLiteral(ARCHVANE_SOURCE_DIR "/tests/persistence/golden/") + QLatin1String(name);
}

// Compares with the golden file; ARCHVANE_UPDATE_GOLDEN=1 rewrites it instead.
void expectGolden(const char *name, const QByteArray &actual)
{
    QFile file(goldenPath(name));
    // Only asks whether the variable exists: setting it to 0 rewrites the files as well.
    if (qEnvironmentVariableIsSet("ARCHVANE_UPDATE_GOLDEN")) {
        // A fatal check leaves just this function, so the caller goes on with the next golden
        // file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(actual);
        // Nothing is compared in this mode, so the test passes whatever the report holds; the
        // rewritten files have to be looked at by hand.
        return;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    // Compared as std::string, which gtest prints as readable text when the two differ.
    EXPECT_EQ(actual.toStdString(), file.readAll().toStdString()) << name;
}

TEST(ReportExport, GoldenFiles)
{
    const QList<ScanItem> items = test::reportItems();
    expectGolden("report.csv", csvReport(items, scanOf(kGeneratedAt)).toUtf8());
    expectGolden("report.json", jsonReport(items, scanOf(kGeneratedAt)).value());
    expectGolden("report.md", markdownReport(items, scanOf(kLocalGeneratedAt), kGerman).toUtf8());
    // An empty list shows what is left of each report when there is nothing to tell.
    expectGolden("empty.csv", csvReport({}, scanOf(kGeneratedAt)).toUtf8());
    expectGolden("empty.json", jsonReport({}, scanOf(kGeneratedAt)).value());
    expectGolden("empty.md", markdownReport({}, scanOf(kLocalGeneratedAt), kGerman).toUtf8());
}

// Each cell stays text: control characters as visible escapes, quoted when it would end the
// cell, and prefixed with "'" when a spreadsheet would run it as a formula.
TEST(ReportExport, CsvCellsStayText)
{
    struct Row {
        QString field;
        QString cell;
    };
    // The order of the steps shows in the mixed rows. Control characters are escaped first, so a
    // tab before "=1" becomes \x09=1, which starts with a backslash and needs no apostrophe. The
    // apostrophe comes before the quoting, so in the row with =A1 it stands inside the quotes.
    // Only the first character decides about a formula: " =1" and "a=b-c" stay as they are, while
    // "-1" is prefixed although it is a plain number.
    const Row rows[] = {
        {QStringLiteral("Plain Name 2.0"), QStringLiteral("Plain Name 2.0")},
        {QString(), QString()},
        {QStringLiteral("a;b"), QStringLiteral("\"a;b\"")},
        {QStringLiteral("say \"hi\""), QStringLiteral("\"say \"\"hi\"\"\"")},
        {QStringLiteral("a\nb"), QStringLiteral("a\\x0ab")},
        {QStringLiteral("a\rb"), QStringLiteral("a\\x0db")},
        {QStringLiteral("\x1b]0;pwned\x07"), QStringLiteral("\"\\x1b]0;pwned\\x07\"")},
        {QStringLiteral("Evil\u202Egpj.exe"), QStringLiteral("Evil\\u202egpj.exe")},
        {QStringLiteral("=1+2"), QStringLiteral("'=1+2")},
        {QStringLiteral("+49 30"), QStringLiteral("'+49 30")},
        {QStringLiteral("-1"), QStringLiteral("'-1")},
        {QStringLiteral("@SUM(A1)"), QStringLiteral("'@SUM(A1)")},
        {QStringLiteral("\t=1"), QStringLiteral("\\x09=1")},
        {QStringLiteral("\r=1"), QStringLiteral("\\x0d=1")},
        {QStringLiteral("=A1;\"x\""), QStringLiteral("\"'=A1;\"\"x\"\"\"")},
        {QStringLiteral("a=b-c"), QStringLiteral("a=b-c")},
        {QStringLiteral(" =1"), QStringLiteral(" =1")},
    };
    for (const Row &row : rows) {
        // Starts with a cell already in place, to show that the field is appended and that the
        // separator is left to the caller.
        QString line = QStringLiteral("x;");
        appendCsvField(line, row.field);
        EXPECT_EQ(line, QStringLiteral("x;") + row.cell) << row.field.toStdString();
    }

    // A record whose cells held line breaks is one line.
    ScanItem item;
    item.name = QStringLiteral("a\rb");
    item.path = QStringLiteral("x;\"y\"\nz");
    // Three parts: the header, the record, and the empty text after the final line break. A raw
    // line break in a cell would make more.
    const QStringList lines = csvReport({item}, scanOf(kGeneratedAt)).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[2], QString()) << "the last line ends too";
    // The path needs every step: its line break becomes \x0a, its quotes are doubled, and the
    // semicolon puts the whole cell in quotes. The name has no semicolon or quote and is only
    // escaped. The last cell is the machine's name.
    EXPECT_EQ(
        lines[1],
        QStringLiteral("a\\x0db;Sonstiges;Unbekannt;—;;;;;;;Unbekannt;—;;\"x;\"\"y\"\"\\x0az\";"
                       "Büro-Mac 3"));
}

TEST(ReportExport, JsonRecordsCarryEveryKeyWithNullsAndEscapedSlashes)
{
    const QList<ScanItem> items = test::reportItems();
    const QByteArray json = jsonReport(items, scanOf(kGeneratedAt)).value();
    // Looked for in the raw bytes, because a parser reads "\/" and "/" as the same character.
    EXPECT_TRUE(json.contains(R"("path": "\/usr\/local\/bin\/launch-script")"));
    EXPECT_FALSE(json.contains("\"/usr"));

    const QJsonObject report = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(report.value(QStringLiteral("generatedAt")).toString(),
              QStringLiteral("2026-01-05T10:15:30Z"));
    EXPECT_EQ(report.value(QStringLiteral("tool")).toString(), QStringLiteral("Archvane"));
    EXPECT_EQ(report.value(QStringLiteral("itemCount")).toInt(), items.size());
    const QJsonArray records = report.value(QStringLiteral("items")).toArray();
    // The checks below pick records by index and so rely on the order of the shared list.
    ASSERT_EQ(records.size(), items.size());
    for (const QJsonValue &record : records)
        EXPECT_EQ(record.toObject().size(), 21);

    const QJsonObject intel = records[0].toObject();
    EXPECT_FALSE(intel.value(QStringLiteral("hasHiddenRosettaDependency")).toBool());
    EXPECT_EQ(intel.value(QStringLiteral("sizeBytes")).toInteger(), 123456789);
    EXPECT_EQ(intel.value(QStringLiteral("updateResult")).toString(),
              QStringLiteral("Update verfügbar → 2.1"));
    const QJsonObject mixer = records[1].toObject();
    EXPECT_TRUE(mixer.value(QStringLiteral("hasHiddenRosettaDependency")).toBool());
    EXPECT_TRUE(mixer.value(QStringLiteral("isUniversal")).toBool());
    // With -1 as the default, a size of 0 that was really written is told apart from one that is
    // null or missing.
    EXPECT_EQ(mixer.value(QStringLiteral("sizeBytes")).toInteger(-1), 0);
    EXPECT_EQ(mixer.value(QStringLiteral("damage")).toString(),
              QStringLiteral("Contents/PlugIns/Cut.bundle/Contents/MacOS/Cut: "
                             "mach_header reicht über das Dateiende hinaus (+1)"));
    const QJsonObject script = records[2].toObject();
    EXPECT_EQ(script.value(QStringLiteral("architectures")).toArray().size(), 0);
    EXPECT_FALSE(script.value(QStringLiteral("isUniversal")).toBool());
    // isNull() is false for a key that does not exist, so this also proves that the key was
    // written.
    for (const char *key : {"vendor", "teamIdentifier", "version", "buildNumber",
                            "bundleIdentifier", "category", "sizeBytes", "damage"})
        EXPECT_TRUE(script.value(QLatin1String(key)).isNull()) << key;
    // The default is true, so a missing mark would fail here instead of passing as false.
    EXPECT_FALSE(script.value(QStringLiteral("kernelCode")).toBool(true));
    EXPECT_EQ(script.value(QStringLiteral("leftoverVersions")), QJsonArray());
    // Why a kernel extension cannot run, and the kegs a formula left behind.
    const QJsonObject kext = records[8].toObject();
    EXPECT_TRUE(kext.value(QStringLiteral("kernelCode")).toBool());
    EXPECT_EQ(kext.value(QStringLiteral("status")).toString(), QStringLiteral("incompatible"));
    const QJsonObject keg = records[9].toObject();
    EXPECT_EQ(keg.value(QStringLiteral("leftoverVersions")),
              (QJsonArray{QStringLiteral("1.20.3"), QStringLiteral("1.21.3")}));
}

TEST(ReportExport, MarkdownSortsEachSectionIgnoringCaseAndKeepsTiesInListOrder)
{
    QList<ScanItem> items;
    // Two pairs that differ only in case, in an order that gives the sort away: "Alpha" stands
    // before "alpha" but "beta" before "Beta". Ignoring case and keeping ties gives Alpha, alpha,
    // beta, Beta; plain character order would give Alpha, Beta, alpha, beta.
    for (const char *name : {"beta", "Alpha", "alpha", "Beta"}) {
        ScanItem item;
        item.name = QLatin1String(name);
        item.status = CompatibilityStatus::needsRosetta;
        item.architecture = {{CPUArch::x86_64}, true};
        // Upper case makes the vendors of a pair equal, so they cannot decide a tie between the
        // names.
        item.vendor = QString::fromLatin1(name).toUpper();
        items.append(item);
    }
    // Case is ignored in every locale, the C locale's plain character order too.
    for (const QLocale &locale : {kGerman, QLocale(QLocale::English), QLocale::c()}) {
        SCOPED_TRACE(locale.name().toStdString());
        const QString report = markdownReport(items, scanOf(kLocalGeneratedAt), locale);
        // Only the end is compared, because the date line further up differs from locale to
        // locale.
        EXPECT_TRUE(report.endsWith(QStringLiteral("## Benötigen Rosetta 2\n\n"
                                                   "- **Alpha** — ALPHA (x86_64)\n"
                                                   "- **alpha** — ALPHA (x86_64)\n"
                                                   "- **beta** — BETA (x86_64)\n"
                                                   "- **Beta** — BETA (x86_64)\n\n")))
            << report.toStdString();
    }
}

#ifdef ARCHVANE_HAS_MARKDOWN_READER
// Laying out text needs a QGuiApplication, and a process can have just one application object. One
// that exists already is used; if it is of another kind, the cast gives null and the test is
// skipped.
QGuiApplication *guiApplication()
{
    if (QCoreApplication::instance())
        return qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    // Must be set before the application is created, which is when Qt picks its platform. A choice
    // made from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static, because Qt keeps referring to argc and argv for as long as the application lives.
    static int argc = 1;
    static char name[] = "archvane-persistence-tests";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = new QGuiApplication(argc, argv); // never torn down
    return app;
}

// Read by a Markdown reader (Qt's, GitHub's dialect), the report has its own headings and
// list items only; a name is bold text as it was (control characters as spaces) with no
// emphasis, code, strike-through, HTML or link of its own making. A bare address in a name
// may become a link, but only to what it shows.
TEST(ReportExport, MarkdownReadsBackAsPlainNames)
{
    if (!guiApplication())
        GTEST_SKIP() << "another kind of application runs in this process";
    const QList<ScanItem> items = test::reportItems();
    QTextDocument document;
    document.setMarkdown(markdownReport(items, scanOf(kLocalGeneratedAt), kGerman),
                         QTextDocument::MarkdownDialectGitHub);
    QStringList headings;
    QStringList listed;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() > 0)
            headings << block.text();
        if (block.textList())
            listed << block.text();
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            const QString text = fragment.fragment().text();
            EXPECT_FALSE(format.fontItalic() || format.fontStrikeOut() || format.fontFixedPitch())
                << text.toStdString();
            if (format.isAnchor()) {
                // A name written like a Markdown link would show one text and lead to another; an
                // address that was linked as it stands has both the same.
                EXPECT_EQ(format.anchorHref(), text);
            }
        }
    }
    EXPECT_EQ(headings, (QStringList{QStringLiteral("Archvane-Bericht"),
                                     QStringLiteral("Benötigen Rosetta 2"),
                                     QStringLiteral("Nicht lauffähig auf Apple Silicon"),
                                     QStringLiteral("Versteckte Rosetta-Abhängigkeiten")}));
    // Builds the line as a reader should see it, without the escapes that the Markdown source
    // needs.
    const auto shown = [](const ScanItem &item) -> QString {
        QString line = controlsAsSpaces(item.name);
        if (item.vendor)
            line += QStringLiteral(" \u2014 ") + controlsAsSpaces(*item.vendor);
        return line + QStringLiteral(" (") + item.architecture.summaryText() + QLatin1Char(')');
    };
    // 14 entries: one for the machine, four counts, then five, two and two items in the order of
    // the section headings.
    ASSERT_EQ(listed.size(), 1 + 4 + 5 + 2 + 2)
        << "the machine, the counts, then the three sections";
    EXPECT_EQ(listed.first(), QStringLiteral("Rechner: Büro-Mac 3"));
    for (const ScanItem &item : items) {
        const bool inASection = item.status == CompatibilityStatus::needsRosetta ||
                                item.status == CompatibilityStatus::incompatible ||
                                item.hasHiddenRosettaDependency();
        // Exactly one, so an item that fits several sections must not be listed twice. This also
        // needs items in the shared list whose lines differ from each other.
        EXPECT_EQ(listed.count(shown(item)), inASection ? 1 : 0)
            << shown(item).toStdString() << " in " << listed.join(u'|').toStdString();
    }
}
#endif

TEST(ReportExport, DateLineUsesTheLocalesMediumDateAndShortTime)
{
    struct Row {
        QLocale locale;
        const char *expected;
    };
    // The first two share a language and differ in region alone, which changes the order of day
    // and month and the clock: 10:15 AM against 10:15.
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
