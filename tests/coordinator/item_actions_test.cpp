#include "coordinator/item_actions.h"

#include "coordinator/action_urls.h"
#include "coordinator_fixture.h"
#include "platform/file_system.h"

namespace archvane::test {
namespace {

using namespace Qt::StringLiterals;

using ItemActionsTest = CoordinatorTest;

TEST_F(ItemActionsTest, itemsAreHandedToThePlatform)
{
    ItemActions itemActions(actions);
    const ScanItem item = makeItem(u"Tom & Jerry"_s, CompatibilityStatus::needsRosetta);
    itemActions.revealInFinder(item);
    itemActions.searchAppStore(item);
    itemActions.searchWebForNativeVersion(item);
    itemActions.openFullDiskAccessSettings();
    itemActions.openTerminal();
    itemActions.copyToPasteboard(u"softwareupdate --install-rosetta"_s);

    EXPECT_EQ(actions.revealed, QStringList{item.path});
    EXPECT_EQ(actions.opened, (QList<QUrl>{*appStoreSearchUrl(item), *nativeVersionSearchUrl(item),
                                           *fullDiskAccessSettingsUrl()}));
    EXPECT_EQ(actions.terminalOpened, 1);
    EXPECT_EQ(actions.copied, QStringList{u"softwareupdate --install-rosetta"_s});
}

TEST_F(ItemActionsTest, cancellingTheSavePanelWritesNothing)
{
    ItemActions itemActions(actions);
    const QString existing = home.write(u"report.csv"_s, "keep me");
    actions.savePanelAnswer = std::nullopt;
    itemActions.saveExport(u"new text"_s, u"rosetta-bericht.csv"_s);
    itemActions.exportReport({makeItem(u"Alpha"_s, CompatibilityStatus::native)},
                             ExportFormat::csv);
    EXPECT_EQ(actions.savePanelNames,
              (QStringList{u"rosetta-bericht.csv"_s, u"rosetta-bericht.csv"_s}));
    EXPECT_EQ(*test::readFile(existing), "keep me");
}

TEST_F(ItemActionsTest, theChosenFileIsOverwrittenWithTheText)
{
    ItemActions itemActions(actions);
    const QString target = home.write(u"exports/report.md"_s, "a much longer old report\n");
    actions.savePanelAnswer = target;
    itemActions.saveExport(u"# Bericht – ä\n"_s, u"rosetta-bericht.md"_s);
    EXPECT_EQ(*test::readFile(target), u"# Bericht – ä\n"_s.toUtf8());

    const QString fresh = home.file(u"exports/new.csv"_s);
    actions.savePanelAnswer = fresh;
    itemActions.saveExport(u"a;b"_s, u"rosetta-bericht.csv"_s);
    EXPECT_EQ(*test::readFile(fresh), "a;b");
}

// Each format goes to its own builder and offers its own name.
TEST_F(ItemActionsTest, eachFormatIsSavedUnderItsName)
{
    ItemActions itemActions(actions);
    const QList<ScanItem> items{makeItem(u"Alpha"_s, CompatibilityStatus::needsRosetta)};
    const struct {
        ExportFormat format;
        const char *name;
        QByteArray start;
    } cases[] = {{ExportFormat::csv, "rosetta-bericht.csv", "Name;Art;Status;"},
                 {ExportFormat::json, "rosetta-bericht.json", "{\n"},
                 {ExportFormat::markdown, "rosetta-bericht.md", "# Archvane-Bericht\n"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        actions.savePanelAnswer = home.file(QString::fromLatin1(c.name));
        itemActions.exportReport(items, c.format);
        EXPECT_EQ(actions.savePanelNames.last(), QString::fromLatin1(c.name));
        EXPECT_EQ(defaultExportName(c.format), QString::fromLatin1(c.name));
        const std::optional<QByteArray> written = test::readFile(*actions.savePanelAnswer);
        ASSERT_TRUE(written);
        EXPECT_TRUE(written->startsWith(c.start)) << written->toStdString();
        EXPECT_TRUE(written->contains("Alpha"));
    }
}

} // namespace
} // namespace archvane::test
