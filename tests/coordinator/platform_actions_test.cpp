/*
 * Repeats the basic platform and saving checks one level up, calling the coordinator in place of
 * ItemActions, to show that it passes each request on unchanged. The recorded calls and the files
 * on disk are again the evidence, with the save panel answered in advance. The last test adds what
 * needs the coordinator's own items: a JSON export covers the full list even while a search
 * narrows the visible one.
 */
#include "coordinator/action_urls.h"
#include "coordinator_fixture.h"
#include "platform/file_system.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace archvane::test {
namespace {

using namespace Qt::StringLiterals;

using PlatformActionsTest = CoordinatorTest;

TEST_F(PlatformActionsTest, theCoordinatorHandsItemsToThePlatform)
{
    const auto coordinator = makeCoordinator();
    const ScanItem item = makeItem(u"Tom & Jerry"_s, CompatibilityStatus::needsRosetta);
    coordinator->revealInFinder(item);
    coordinator->searchAppStore(item);
    coordinator->searchWebForNativeVersion(item);
    coordinator->openFullDiskAccessSettings();
    coordinator->openTerminal();
    coordinator->copyToPasteboard(u"softwareupdate --install-rosetta"_s);

    EXPECT_EQ(actions.revealed, QStringList{item.path});
    // The list is compared as a whole, so the three addresses must be opened once each and in the
    // order of the calls.
    EXPECT_EQ(actions.opened, (QList<QUrl>{*appStoreSearchUrl(item), *nativeVersionSearchUrl(item),
                                           *fullDiskAccessSettingsUrl()}));
    EXPECT_EQ(actions.terminalOpened, 1);
    EXPECT_EQ(actions.copied, QStringList{u"softwareupdate --install-rosetta"_s});
}

TEST_F(PlatformActionsTest, cancellingTheSavePanelWritesNothing)
{
    const auto coordinator = makeCoordinator();
    const QString existing = home.write(u"report.csv"_s, "keep me");
    actions.savePanelAnswer = std::nullopt;
    coordinator->saveExport(u"new text"_s, u"rosetta-bericht.csv"_s);
    // The panel was shown once with the suggested name, so the request did reach the platform
    // before it was cancelled.
    EXPECT_EQ(actions.savePanelNames, QStringList{u"rosetta-bericht.csv"_s});
    EXPECT_EQ(*test::readFile(existing), "keep me");
}

TEST_F(PlatformActionsTest, theChosenFileIsOverwrittenWithTheText)
{
    const auto coordinator = makeCoordinator();
    // Longer than the text saved over it, so leftovers of the old file would show in the
    // comparison.
    const QString target = home.write(u"exports/report.md"_s, "a much longer old report\n");
    actions.savePanelAnswer = target;
    coordinator->saveExport(u"# Bericht – ä\n"_s, u"rosetta-bericht.md"_s);
    EXPECT_EQ(*test::readFile(target), u"# Bericht – ä\n"_s.toUtf8());

    const QString fresh = home.file(u"exports/new.csv"_s);
    actions.savePanelAnswer = fresh;
    coordinator->saveExport(u"a;b"_s, u"rosetta-bericht.csv"_s);
    EXPECT_EQ(*test::readFile(fresh), "a;b");
}

TEST_F(PlatformActionsTest, theJsonExportHoldsEveryItemWhateverTheFilters)
{
    const auto coordinator = makeCoordinator();
    coordinator->setItems({makeItem(u"Alpha"_s, CompatibilityStatus::native),
                           makeItem(u"Beta"_s, CompatibilityStatus::needsRosetta),
                           makeItem(u"Gamma"_s, CompatibilityStatus::unknown)});
    // Leaves only Alpha visible. The assertion below makes sure the filter really works, as
    // otherwise the export would prove nothing about ignoring it.
    coordinator->setSearchText(u"alpha"_s);
    ASSERT_EQ(coordinator->filteredItems().size(), 1);
    const QString target = home.file(u"rosetta-bericht.json"_s);
    actions.savePanelAnswer = target;

    coordinator->exportJSON();
    EXPECT_EQ(actions.savePanelNames, QStringList{u"rosetta-bericht.json"_s});
    const std::optional<QByteArray> written = test::readFile(target);
    ASSERT_TRUE(written);
    // Beta and Gamma are hidden by the search, so finding them shows that the export reads all
    // items and not the filtered ones.
    for (const char *name : {"Alpha", "Beta", "Gamma"})
        EXPECT_TRUE(written->contains(name)) << name;
}

} // namespace
} // namespace archvane::test
