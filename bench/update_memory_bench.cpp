// Peak memory of appcast checks against answers made to fill it: a feed of deeply nested
// elements just under the body bound, an endless chunked body, four and eight nested feeds at
// once, feeds of other shapes of the same size (millions of empty items, one long text, one
// start tag with millions of attributes), and eight compressed bombs at once (zstd with a
// window of 128 MiB, deflate upon deflate). The loopback server runs in this process; every case
// runs in a child process of its own (this program with --check URL...), whose peak resident size
// is the case's figure, printed against the body bound and against a child that checks one small
// feed.
#include "support/http_test_server.h"
#include "updates/appcast.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTextStream>

#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

using archvane::test::HttpTestServer;

constexpr double kMiB = 1024.0 * 1024.0;

// Linux keeps the high-water mark of the process image before exec (a copy of the parent's)
// in ru_maxrss; VmHWM counts this program's own image only.
qint64 peakResidentBytes()
{
#ifdef __APPLE__
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
#else
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
#endif
}

// Child: checks every feed at once, prints the results and the peak resident size.
int check(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList urls = app.arguments().mid(2);
    QStringList results(urls.size());
    qsizetype pending = urls.size();
    for (qsizetype i = 0; i < urls.size(); ++i) {
        archvane::checkAppcast(QUrl(urls[i]), QStringLiteral("1.0"), QStringLiteral("10"), &app,
                               [&, i](const archvane::UpdateCheckResult &result) {
                                   results[i] = result.displayText();
                                   if (--pending == 0)
                                       app.quit();
                               });
    }
    app.exec();
    QTextStream(stdout) << peakResidentBytes() << '\n'
                        << results.join(QStringLiteral(" | ")) << '\n';
    return 0;
}

struct Figure {
    qint64 peakBytes = 0;
    QString results;
};

Figure runChild(const QList<QUrl> &feeds)
{
    QStringList arguments{QStringLiteral("--check")};
    for (const QUrl &feed : feeds)
        arguments << feed.toString();
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(600'000) || child.exitCode() != 0)
        return {0, QStringLiteral("child failed")};
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n');
    return {lines.value(0).toLongLong(), lines.value(1)};
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll()).section(u' ', 0, 2);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--check") == 0)
        return check(argc, argv);

    HttpTestServer server; // creates the application object
    const qint64 bound = archvane::kAppcastLimits.maxBodyBytes;
    const QByteArray open = "<?xml version=\"1.0\"?><rss><channel>";
    const QByteArray close = "</channel></rss>";
    // Every large feed is 1 MiB under the bound.
    const qsizetype fill = bound - 1024 * 1024;
    const QByteArray nested = open + QByteArray("<a>").repeated(fill / 3);
    server.setReply(QStringLiteral("/small.xml"),
                    HttpTestServer::Reply::ok(open +
                                              "<item><sparkle:version>20</sparkle:version>"
                                              "</item>" +
                                              close));
    for (int i = 0; i < 8; ++i)
        server.setReply(QStringLiteral("/nested-%1.xml").arg(i), HttpTestServer::Reply::ok(nested));
    // 4,096 zstd blocks that each repeat one byte 128 KiB times, in a frame with a 128 MiB
    // window; and a feed of a million items deflated twice (about 2 KB).
    QByteArray zstd = QByteArray::fromHex("28b52ffd0088");
    for (int i = 0; i < 4096; ++i) {
        const quint32 header = (128u * 1024 << 3) | (1u << 1) | (i == 4095 ? 1u : 0u);
        zstd += char(header & 0xff);
        zstd += char((header >> 8) & 0xff);
        zstd += char(header >> 16);
        zstd += 'a';
    }
    const QByteArray twice =
        qCompress(qCompress(open + QByteArray("<item/>").repeated(fill / 7) + close).sliced(4))
            .sliced(4);
    const auto encoded = [](const QByteArray &coding, const QByteArray &body) {
        return HttpTestServer::Reply::raw("HTTP/1.1 200 OK\r\nContent-Encoding: " + coding +
                                          "\r\nContent-Length: " + QByteArray::number(body.size()) +
                                          "\r\n\r\n" + body);
    };
    server.setReply(QStringLiteral("/zstd.xml"), encoded("zstd", zstd));
    server.setReply(QStringLiteral("/twice.xml"), encoded("deflate, deflate", twice));
    server.setReply(
        QStringLiteral("/endless.xml"),
        HttpTestServer::Reply::raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
                                   HttpTestServer::Reply::After::repeatTail,
                                   "10000\r\n" + QByteArray(0x10000, '<') + "\r\n"));

    server.setReply(
        QStringLiteral("/items.xml"),
        HttpTestServer::Reply::ok(open + QByteArray("<item/>").repeated(fill / 7) + close));
    server.setReply(QStringLiteral("/text.xml"),
                    HttpTestServer::Reply::ok(open + "<item><description>" + QByteArray(fill, 'a') +
                                              "</description></item>" + close));
    server.setReply(QStringLiteral("/attributes.xml"),
                    HttpTestServer::Reply::ok(open + "<item><enclosure " +
                                              QByteArray("a=\"\" ").repeated(fill / 5) +
                                              "/></item>" + close));
    struct Case {
        const char *name;
        QList<QUrl> feeds;
    };
    const QList<QUrl> four{
        server.url(QStringLiteral("/nested-0.xml")), server.url(QStringLiteral("/nested-1.xml")),
        server.url(QStringLiteral("/nested-2.xml")), server.url(QStringLiteral("/nested-3.xml"))};
    QList<QUrl> eight;
    for (int i = 0; i < 8; ++i)
        eight.append(server.url(QStringLiteral("/nested-%1.xml").arg(i)));
    const QList<QUrl> zstdBombs(8, server.url(QStringLiteral("/zstd.xml")));
    const QList<QUrl> twiceBombs(8, server.url(QStringLiteral("/twice.xml")));
    const std::vector<Case> cases = {
        {"one small feed (reference)", {server.url(QStringLiteral("/small.xml"))}},
        {"nested feed, 7 MiB", {four.first()}},
        {"endless chunked body", {server.url(QStringLiteral("/endless.xml"))}},
        {"four nested feeds at once", four},
        {"eight nested feeds at once", eight},
        {"eight zstd bombs at once", zstdBombs},
        {"eight deflate-twice bombs at once", twiceBombs},
        {"empty items, 7 MiB", {server.url(QStringLiteral("/items.xml"))}},
        {"one text of 7 MiB", {server.url(QStringLiteral("/text.xml"))}},
        {"one tag, 7 MiB of attributes", {server.url(QStringLiteral("/attributes.xml"))}},
    };

    QTextStream out(stdout);
    out << "body bound " << bound / kMiB << " MiB; load average " << loadAverage() << "\n";
    out << QStringLiteral("%1 %2 %3 %4  %5\n")
               .arg(QStringLiteral("case"), -30)
               .arg(QStringLiteral("peak MiB"), 9)
               .arg(QStringLiteral("above ref"), 10)
               .arg(QStringLiteral("÷ bound"), 8)
               .arg(QStringLiteral("results"));
    qint64 reference = 0;
    for (const Case &c : cases) {
        const Figure figure = runChild(c.feeds);
        if (reference == 0)
            reference = figure.peakBytes;
        const qint64 above = figure.peakBytes - reference;
        out << QStringLiteral("%1 %2 %3 %4  %5\n")
                   .arg(QString::fromLatin1(c.name), -30)
                   .arg(figure.peakBytes / kMiB, 9, 'f', 1)
                   .arg(above / kMiB, 10, 'f', 1)
                   .arg(static_cast<double>(above) / static_cast<double>(bound), 8, 'f', 2)
                   .arg(figure.results);
        out.flush();
    }
    return 0;
}
