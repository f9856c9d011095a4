/*
 * Runs the built archvane-cli as a child process on a generated sample volume and checks what its
 * update check reports and which requests it makes. The volume is built once for the suite, and
 * before each test the feed address in Feedreader's Info.plist is rewritten to that test's own
 * local server. Store lookups are led there, or to an address that refuses connections, by
 * --store-endpoint. Replies have to be set on the server before the scan starts; results are then
 * read from the JSON, CSV or table output.
 */
#include "support/http_test_server.h"
#include "support/qt_printers.h"
#include "support/temp_dir.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace archvane {
namespace {

using test::HttpTestServer;

// The literals join at compile time, so the build has to define ARCHVANE_BINARY_DIR as a quoted
// string.
const QString kCli = QStringLiteral(ARCHVANE_BINARY_DIR "/src/cli/archvane-cli");
const QString kFeedPath = QStringLiteral("/feedreader/appcast.xml");
// Path and query form one string that is compared whole with the recorded targets, so another
// parameter order or country counts as a different request.
const QString kStoreTarget = QStringLiteral("/lookup?bundleId=com.example.notizblock&country=de");

// An exitCode of -1 stands for a process that did not end normally. The output stays as bytes for
// the JSON parser and the CSV search; the messages are decoded as UTF-8.
struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// The sample volume, with the Sparkle app's feed moved to the local server.
class CheckUpdatesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        volumeDir = new test::TempDir;
        QProcess make;
        // A script that cannot be started makes waitForFinished return false, so the first
        // assertion covers that as well as the two-minute limit.
        make.start(
            QStringLiteral(ARCHVANE_SOURCE_DIR "/tools/make-sample-volume"),
            {volume(), QStringLiteral("--signer"),
             QStringLiteral(ARCHVANE_BINARY_DIR "/tools/fixture-signer/archvane-fixture-sign")});
        ASSERT_TRUE(make.waitForFinished(120000));
        ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete volumeDir;
        volumeDir = nullptr;
    }
    // Dereferences volumeDir, so it may be called only between SetUpTestSuite and
    // TearDownTestSuite.
    static QString volume() { return volumeDir->file(QStringLiteral("volume")); }

    // Points the Sparkle app of the volume at this test's server.
    void SetUp() override
    {
        QFile info(volume() + QStringLiteral("/Applications/Feedreader.app/Contents/Info.plist"));
        ASSERT_TRUE(info.open(QIODevice::ReadOnly));
        QString plist = QString::fromUtf8(info.readAll());
        info.close();
        // Group 1 keeps the key and the opening tag, while [^<]* takes whatever address an earlier
        // test left there. The two tags must follow each other without white space, or nothing is
        // replaced and the app keeps its old feed.
        plist.replace(QRegularExpression(QStringLiteral("(<key>SUFeedURL</key><string>)[^<]*")),
                      QStringLiteral("\\1") + server.url(kFeedPath).toString());
        // Truncate matters because the new text may be shorter than the old one, whose tail would
        // otherwise stay behind the closing tag.
        ASSERT_TRUE(info.open(QIODevice::WriteOnly | QIODevice::Truncate));
        info.write(plist.toUtf8());
    }

    // before: options given ahead of the command name.
    CliRun scan(const QStringList &extra, const QStringList &before = {})
    {
        QProcess process;
        process.start(kCli, QStringList{QStringLiteral("--language"), QStringLiteral("de")} +
                                before +
                                QStringList{QStringLiteral("scan"), QStringLiteral("--root"),
                                            volume(), QStringLiteral("--home"),
                                            volume() + QStringLiteral("/Users/anna"),
                                            QStringLiteral("--check-updates")} +
                                extra);
        // EXPECT rather than ASSERT, since gtest's fatal assertions need a function that returns
        // void.
        EXPECT_TRUE(process.waitForFinished(60000));
        // QProcess::exitCode() means something only after a normal exit; a crash becomes -1, which
        // no test here expects.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
    }

    inline static test::TempDir *volumeDir = nullptr;
    // gtest makes a new fixture object for each test, so replies and recorded requests do not
    // carry over, unlike the volume on disk.
    HttpTestServer server;
};

// The update texts of the JSON report by item name.
QMap<QString, QString> updateResults(const QByteArray &json)
{
    // Text that is not JSON gives an empty map, and a missing item an empty string on lookup, so
    // the comparisons fail instead of crashing. Of items with the same name the last one stays.
    QMap<QString, QString> results;
    const QJsonArray items = QJsonDocument::fromJson(json).object().value(u"items").toArray();
    for (const QJsonValue &item : items)
        results.insert(item[u"name"].toString(), item[u"updateResult"].toString());
    return results;
}

const QByteArray kFeed = R"(<?xml version="1.0"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
<channel><item><title>1.9</title><enclosure url="https://x/1.9.zip" sparkle:version="190"
 sparkle:shortVersionString="1.9.0"/></item>
<item><title>1.8.2</title><sparkle:version>182</sparkle:version></item></channel></rss>)";

TEST_F(CheckUpdatesTest, StoreAndSparkleAppsGetTheirResultsInEveryFormat)
{
    server.setReply(kFeedPath, HttpTestServer::Reply::ok(kFeed));
    server.setReply(kStoreTarget, HttpTestServer::Reply::ok(
                                      R"({"resultCount":1,"results":[{"version":"4.0"}]})"));
    const QStringList store{QStringLiteral("--store-endpoint"), server.url().toString()};

    const CliRun json =
        scan(store + QStringList{QStringLiteral("--format"), QStringLiteral("json")});
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    const QMap<QString, QString> results = updateResults(json.out);
    EXPECT_EQ(results.value(QStringLiteral("Feedreader")),
              QStringLiteral("Update verfügbar → 1.9.0"));
    EXPECT_EQ(results.value(QStringLiteral("Notizblock")), QStringLiteral("Aktuell (4.0)"));
    // Developer-ID apps are not asked.
    EXPECT_EQ(results.value(QStringLiteral("Pixel Studio")), QStringLiteral("\u2014"));
    // Counted before the CSV and table scans below, which send their own requests to the same
    // server. A count of 1 shows that one scan asks each source once.
    QStringList targets;
    for (const HttpTestServer::Request &request : server.requests())
        targets.append(QString::fromUtf8(request.target));
    EXPECT_EQ(targets.count(kFeedPath), 1);
    EXPECT_EQ(targets.count(kStoreTarget), 1);

    // The Markdown report has no update texts; the CSV one has its UpdateErgebnis column.
    const CliRun csv = scan(store + QStringList{QStringLiteral("--format"), QStringLiteral("csv")});
    ASSERT_EQ(csv.exitCode, 0);
    // The semicolons on both sides make this a match on whole fields, not on part of a longer
    // text.
    EXPECT_TRUE(csv.out.contains(";Sparkle (Auto-Update);Update verfügbar → 1.9.0;"));
    EXPECT_TRUE(csv.out.contains(";Aktuell (4.0);"));

    const CliRun text = scan(store);
    ASSERT_EQ(text.exitCode, 0);
    const QStringList lines = QString::fromUtf8(text.out).split(u'\n');
    EXPECT_TRUE(lines.first().contains(QStringLiteral("Update"))) << lines.first().toStdString();
    // Two spaces on either side pick the name column; the "Feedreader" in the path
    // /Applications/Feedreader.app would not match.
    const auto row = std::find_if(lines.begin(), lines.end(), [](const QString &line) {
        return line.contains(QStringLiteral("  Feedreader  "));
    });
    ASSERT_NE(row, lines.end());
    EXPECT_TRUE(row->contains(QStringLiteral("Update verfügbar → 1.9.0"))) << row->toStdString();
}

// As the shell completions offer them: before the command, or after it.
TEST_F(CheckUpdatesTest, TheEndpointOptionsMayStandBeforeTheCommand)
{
    server.setReply(kStoreTarget, HttpTestServer::Reply::ok(
                                      R"({"resultCount":1,"results":[{"version":"4.0"}]})"));
    const QStringList json{QStringLiteral("--format"), QStringLiteral("json")};
    const QStringList store{QStringLiteral("--store-endpoint"), server.url().toString()};
    // Both scans have finished before the loop body first runs, since the list is built from their
    // results.
    for (const CliRun &run : {scan(json, store), scan(store + json)}) {
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(updateResults(run.out).value(QStringLiteral("Notizblock")),
                  QStringLiteral("Aktuell (4.0)"));
    }
    const CliRun refused =
        scan(json, {QStringLiteral("--store-endpoint"), QStringLiteral("ftp://127.0.0.1")});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("keine http(s)-URL")))
        << refused.err.toStdString();
    // The address is refused before any part of a report is written, so a script never reads half
    // a result.
    EXPECT_TRUE(refused.out.isEmpty());
}

TEST_F(CheckUpdatesTest, FailuresEndAsFailedWithTheirReason)
{
    const QStringList refusedStore{QStringLiteral("--store-endpoint"),
                                   HttpTestServer::refusedUrl().toString(),
                                   QStringLiteral("--format"), QStringLiteral("json")};
    // The body is a readable feed on purpose: "HTTP 404" shows that the status decides before the
    // body is looked at.
    server.setReply(kFeedPath, HttpTestServer::Reply::withStatus(404, kFeed));
    const CliRun notFound = scan(refusedStore);
    // A failed update check is a result of its item; the scan itself still ends with 0.
    ASSERT_EQ(notFound.exitCode, 0) << notFound.err.toStdString();
    EXPECT_EQ(updateResults(notFound.out).value(QStringLiteral("Feedreader")),
              QStringLiteral("Fehler: HTTP 404"));
    EXPECT_EQ(updateResults(notFound.out).value(QStringLiteral("Notizblock")),
              QStringLiteral("Fehler: Verbindung verweigert"));

    // A feed larger than its bound is refused instead of filling memory.
    server.setReply(kFeedPath, HttpTestServer::Reply::endlessWithLength(100'000'000));
    // 100,000,000 announced bytes exceed the bound of kAppcastLimits, 8 * 1024 * 1024 = 8388608,
    // which is the number in the message.
    const CliRun endless = scan(refusedStore);
    ASSERT_EQ(endless.exitCode, 0) << endless.err.toStdString();
    EXPECT_EQ(updateResults(endless.out).value(QStringLiteral("Feedreader")),
              QStringLiteral("Fehler: Die Antwort ist größer als 8388608 Bytes."));

    // A complete feed in its first chunk, then a broken chunk size: the transfer failed.
    server.setReply(kFeedPath,
                    HttpTestServer::Reply::raw(
                        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" +
                        QByteArray::number(kFeed.size(), 16) + "\r\n" + kFeed + "\r\nzz\r\n"));
    const CliRun broken = scan(refusedStore);
    ASSERT_EQ(broken.exitCode, 0) << broken.err.toStdString();
    const QString brokenResult = updateResults(broken.out).value(QStringLiteral("Feedreader"));
    // The exact transport text is left open. The prefix rules out "Update verfügbar", which would
    // mean the partial body was used, and the second condition rules out that it was handed to the
    // parser.
    EXPECT_TRUE(brokenResult.startsWith(QStringLiteral("Fehler: ")) &&
                brokenResult != QStringLiteral("Fehler: Appcast nicht lesbar"))
        << brokenResult.toStdString();
}

TEST_F(CheckUpdatesTest, WithoutTheOptionNothingIsAsked)
{
    // Started directly because scan() always adds --check-updates.
    QProcess process;
    process.start(kCli, {QStringLiteral("--language"), QStringLiteral("de"), QStringLiteral("scan"),
                         QStringLiteral("--root"), volume(), QStringLiteral("--store-endpoint"),
                         server.url().toString()});
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0);
    const QString header = QString::fromUtf8(process.readAllStandardOutput()).section(u'\n', 0, 0);
    EXPECT_FALSE(header.contains(QStringLiteral("Update"))) << header.toStdString();
    // Both the feed in the plist and the store endpoint point at this server, so a request to
    // either would be recorded here.
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
} // namespace archvane
