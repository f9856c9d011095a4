/*
 * Sets up a private home folder for coordinator tests, builds coordinators and sessions on a
 * default ScanCacheStore, and reads back the stability log from disk. The constructor redirects
 * HOME before a test body can build anything, and the destructor puts it back. Restoring and
 * logging may still be under way when the call that began them returns, so the helpers poll with
 * waitUntil and then hand over what is there.
 */
#include "coordinator_fixture.h"

#include "persistence/scan_cache_store.h"
#include "platform/file_system.h"
#include "support/test_application.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

namespace archvane::test {
namespace {

// For "[t] event=scan_completed items=5" the event is scan_completed and the details are items →
// 5. A line without the opening bracket or the event marker gives nothing.
std::optional<LogLine> parseLogLine(const QString &line)
{
    // "[timestamp] event=NAME key=value key=value …"
    const qsizetype start = line.indexOf(QStringLiteral("] event="));
    if (!line.startsWith(QLatin1Char('[')) || start < 0)
        return std::nullopt;
    // "] event=" is 8 characters long, so the first word is the event's name.
    const QStringList words = line.mid(start + 8).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return std::nullopt;
    LogLine parsed{words.first(), {}};
    for (const QString &word : words.mid(1)) {
        // Splits at the first '=', so a=b=c gives key a and value b=c. A word with no '=' or no
        // key is skipped, and a repeated key keeps its last value.
        const qsizetype equals = word.indexOf(QLatin1Char('='));
        if (equals > 0)
            parsed.details.insert(word.left(equals), word.mid(equals + 1));
    }
    return parsed;
}

// An absent log reads as an empty one, which lets callers poll before the first line is written.
// Lines that do not parse are left out of the count.
QList<LogLine> readLog(const QString &path)
{
    QList<LogLine> lines;
    const std::optional<QByteArray> bytes = test::readFile(path);
    if (!bytes)
        return lines;
    for (const QString &text :
         QString::fromUtf8(*bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (const std::optional<LogLine> line = parseLogLine(text))
            lines << *line;
    }
    return lines;
}

} // namespace

CoordinatorTest::CoordinatorTest() : m_previousHome(qgetenv("HOME"))
{
    testApplication();
    // Held in an optional because it must wait for testApplication() above, while plain members
    // are made before this body runs.
    settings.emplace();
    qputenv("HOME", home.path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);
}

CoordinatorTest::~CoordinatorTest() { qputenv("HOME", m_previousHome); }

ScanCoordinatorSetup CoordinatorTest::noArguments()
{
    ScanCoordinatorSetup setup;
    setup.launchArguments = {};
    return setup;
}

// A probe set by the test wins. The default one reads fullDiskAccess at each call, so a test can
// change the flag later, but the coordinator must not outlive the fixture.
std::unique_ptr<ScanCoordinator> CoordinatorTest::makeCoordinator(ScanCoordinatorSetup setup,
                                                                  bool waitForRestore)
{
    if (!setup.probeFullDiskAccess)
        setup.probeFullDiskAccess = [this] { return fullDiskAccess; };
    auto coordinator =
        std::make_unique<ScanCoordinator>(ScanCacheStore(), actions, std::move(setup));
    if (waitForRestore) {
        EXPECT_TRUE(waitUntil([&] { return !coordinator->session().isRestoring(); }));
    }
    return coordinator;
}

void CoordinatorTest::restore(ScanSession &session)
{
    session.restoreCachedScan();
    EXPECT_TRUE(waitUntil([&] { return !session.isRestoring(); }));
}

// Waits for nothing, unlike makeCoordinator; a test that wants the cached scan calls restore()
// afterwards.
std::unique_ptr<ScanSession> CoordinatorTest::makeSession(ResultList &results,
                                                          ScanSessionSetup setup)
{
    if (!setup.probeFullDiskAccess)
        setup.probeFullDiskAccess = [this] { return fullDiskAccess; };
    return std::make_unique<ScanSession>(results, ScanCacheStore(), std::move(setup));
}

QString CoordinatorTest::cacheFile() const
{
    return fs::applicationSupportFolder() + QStringLiteral("/Archvane/scan-cache-v1.json");
}

QString CoordinatorTest::logFile() const
{
    return fs::applicationSupportFolder() + QStringLiteral("/Archvane/stability.log");
}

// A timeout is not reported as a failure, so check the size before indexing. The second read may
// find more than count lines.
QList<LogLine> CoordinatorTest::logLines(qsizetype count) const
{
    waitUntil([&] { return readLog(logFile()).size() >= count; });
    return readLog(logFile());
}

// Returns the whole log, other events included, so a test can compare the full sequence.
QList<LogLine> CoordinatorTest::logLinesUntil(const QString &lastEvent) const
{
    waitUntil([&] {
        const QList<LogLine> lines = readLog(logFile());
        return std::any_of(lines.begin(), lines.end(),
                           [&](const LogLine &line) { return line.event == lastEvent; });
    });
    return readLog(logFile());
}

ScanItem makeItem(const QString &name, CompatibilityStatus status, ItemKind kind,
                  std::optional<QString> bundleIdentifier, std::optional<QString> vendor)
{
    ScanItem item;
    item.name = name;
    item.path = QStringLiteral("/Applications/%1.app").arg(name);
    item.kind = kind;
    item.status = status;
    // Just an item of unknown status counts as not Mach-O here.
    item.architecture.isMachO = status != CompatibilityStatus::unknown;
    item.bundleIdentifier = std::move(bundleIdentifier);
    item.vendor = std::move(vendor);
    return item;
}

// Keeps order and duplicates, so comparing the names also checks the sorting.
QStringList namesOf(const QList<ScanItem> &items)
{
    QStringList names;
    for (const ScanItem &item : items)
        names << item.name;
    return names;
}

QStringList eventsOf(const QList<LogLine> &lines)
{
    QStringList events;
    for (const LogLine &line : lines)
        events << line.event;
    return events;
}

} // namespace archvane::test
