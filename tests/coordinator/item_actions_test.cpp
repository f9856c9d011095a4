/*
 * Drives ItemActions against the fixture's recording platform object, actions, and checks what
 * reaches it and what ends up on disk. Answers go in through savePanelAnswer before a call; URLs,
 * copied texts, panel names and failure messages are read back from the same object afterwards.
 * Files live below the fixture's home, so a save can be compared byte for byte with what stood
 * there before. The failure test also changes process-wide limits and signal handling, and puts
 * them back within each round.
 */
#include "coordinator/item_actions.h"

#include "coordinator/action_urls.h"
#include "coordinator_fixture.h"
#include "persistence/report_formats.h"
#include "platform/file_system.h"
#include "support/program_run.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>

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
    // The expected URLs come from the same builders, so this checks which pages are opened and in
    // which order, not how the URLs are spelled.
    EXPECT_EQ(actions.opened, (QList<QUrl>{*appStoreSearchUrl(item), *nativeVersionSearchUrl(item),
                                           *fullDiskAccessSettingsUrl()}));
    EXPECT_EQ(actions.terminalOpened, 1);
    EXPECT_EQ(actions.copied, QStringList{u"softwareupdate --install-rosetta"_s});
}

TEST_F(ItemActionsTest, cancellingTheSavePanelWritesNothing)
{
    ItemActions itemActions(actions);
    const QString existing = home.write(u"report.csv"_s, "keep me");
    // An empty answer stands for a cancelled panel.
    actions.savePanelAnswer = std::nullopt;
    itemActions.saveExport(u"new text"_s, u"rosetta-bericht.csv"_s);
    itemActions.exportReport({makeItem(u"Alpha"_s, CompatibilityStatus::native)}, ExportFormat::csv,
                             ScanContext());
    // Both calls must have got as far as the panel; otherwise the untouched file below would prove
    // nothing about cancelling.
    EXPECT_EQ(actions.savePanelNames,
              (QStringList{u"rosetta-bericht.csv"_s, u"rosetta-bericht.csv"_s}));
    EXPECT_EQ(*test::readFile(existing), "keep me");
}

TEST_F(ItemActionsTest, theChosenFileIsOverwrittenWithTheText)
{
    ItemActions itemActions(actions);
    // The old text has 25 bytes and the new one 17 in UTF-8, so a write that did not truncate
    // would leave a visible tail.
    const QString target = home.write(u"exports/report.md"_s, "a much longer old report\n");
    actions.savePanelAnswer = target;
    itemActions.saveExport(u"# Bericht – ä\n"_s, u"rosetta-bericht.md"_s);
    EXPECT_EQ(*test::readFile(target), u"# Bericht – ä\n"_s.toUtf8());

    const QString fresh = home.file(u"exports/new.csv"_s);
    actions.savePanelAnswer = fresh;
    itemActions.saveExport(u"a;b"_s, u"rosetta-bericht.csv"_s);
    EXPECT_EQ(*test::readFile(fresh), "a;b");
}

// A file that cannot be written is shown with its reason, and whatever stood at the chosen
// place stays as it was: no half report, no temporary file. Root ignores permissions, but
// not the file size limit.
TEST_F(ItemActionsTest, aFailedWriteIsShownAndLeavesTheTargetAsItWas)
{
    ItemActions itemActions(actions);
    const QString folder = home.mkdir(u"exports"_s);
    const QString existing = home.write(u"exports/old.md"_s, "the old report\n");
    // 4096 ASCII characters make 4096 bytes, well over the 1024-byte limit of the last case.
    const QString longReport = QString(4096, u'x');
    struct Case {
        QString target;
        int error; // the system's reason shown, or 0 for any reason
        qint64 fileSizeLimit = 0;
    };
    const Case cases[] = {
        {folder, EISDIR},
        {home.file(u"missing/report.md"_s), 0},
        {u"/proc/self/rosetta-bericht.md"_s, 0},
        {u"/dev/full"_s, ENOSPC},
        {existing, 0, 1024},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        actions.saveFailures.clear();
        actions.savePanelAnswer = c.target;
        rlimit original{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
        // Going over the file size limit raises SIGXFSZ, which ends the process by default.
        // Ignored, it lets the write fail with an error instead.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (c.fileSizeLimit > 0) {
            rlimit small = original;
            // Only the soft limit is lowered. The hard limit stays, so even an unprivileged
            // process may raise the soft one again.
            small.rlim_cur = static_cast<rlim_t>(c.fileSizeLimit);
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        itemActions.saveExport(longReport, u"rosetta-bericht.md"_s);
        // Restored before the first assertion on the result, because a failing ASSERT leaves the
        // function and the small limit would then hit later tests.
        setrlimit(RLIMIT_FSIZE, &original);
        std::signal(SIGXFSZ, oldHandler);

        ASSERT_EQ(actions.saveFailures.size(), 1);
        const QString shown = actions.saveFailures.first();
        EXPECT_TRUE(shown.startsWith(c.target + u": "_s)) << shown.toStdString();
        // The 2 covers the colon and space after the path, so some text must follow them.
        EXPECT_GT(shown.size(), c.target.size() + 2) << "a reason is given";
        if (c.error != 0) {
            EXPECT_TRUE(shown.contains(test::systemErrorText(c.error))) << shown.toStdString();
        }
        // Hidden entries are listed too, so a leftover temporary file with a leading dot would be
        // noticed.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{u"old.md"_s});
        EXPECT_EQ(*test::readFile(existing), "the old report\n");
        EXPECT_FALSE(QFileInfo::exists(home.file(u"missing"_s)));
    }

    // A write that works shows nothing.
    actions.saveFailures.clear();
    actions.savePanelAnswer = existing;
    // Same target and text as in the last case, now without the limit, so the limit alone made
    // that one fail.
    itemActions.saveExport(longReport, u"rosetta-bericht.md"_s);
    EXPECT_TRUE(actions.saveFailures.isEmpty());
    EXPECT_EQ(*test::readFile(existing), longReport.toUtf8());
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
                 {ExportFormat::markdown, "rosetta-bericht.md", "# Archvane-Bericht\n"},
                 {ExportFormat::ndjson, "rosetta-bericht.ndjson", "{\"complete\":null,"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        actions.savePanelAnswer = home.file(QString::fromLatin1(c.name));
        itemActions.exportReport(items, c.format, ScanContext());
        // The recorded names pile up over the rounds, so only the last belongs to this format.
        EXPECT_EQ(actions.savePanelNames.last(), QString::fromLatin1(c.name));
        EXPECT_EQ(defaultExportName(c.format), QString::fromLatin1(c.name));
        const std::optional<QByteArray> written = test::readFile(*actions.savePanelAnswer);
        ASSERT_TRUE(written);
        EXPECT_TRUE(written->startsWith(c.start)) << written->toStdString();
        // The expected start can be a mere header, as with CSV; the name shows that the item
        // itself was written.
        EXPECT_TRUE(written->contains("Alpha"));
    }
}

} // namespace
} // namespace archvane::test
