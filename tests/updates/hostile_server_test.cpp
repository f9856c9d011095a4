// Update checks against servers that misbehave on purpose: every answer, however broken,
// ends as a result within the request's deadline, and a broken one never as a verdict.
#include "support/http_test_server.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "support/test_application.h"
#include "updates/app_store_lookup.h"
#include "updates/appcast.h"

#include <QElapsedTimer>
#include <QObject>

#include <gtest/gtest.h>

#include <functional>

namespace archvane {
namespace {

using namespace std::chrono_literals;
using test::HttpTestServer;
using Reply = HttpTestServer::Reply;
using After = Reply::After;

// Short bounds keep the suite fast; they are the same code paths as the real ones.
constexpr RequestLimits kLimits{500ms, 1500ms, 256 * 1024};
// What delivering a result may add to a deadline on a busy machine.
constexpr std::chrono::milliseconds kDeliverySlack = 2500ms;

// Both lie below what the answers announce (99.0, build 990), so a good answer must come out as
// kNewer.
const QString kInstalledVersion = QStringLiteral("1.0");
const QString kInstalledBuild = QStringLiteral("10");

// What a server announces for the app: a newer version, so that a broken answer taken for a
// good one shows as "Update verfügbar".
const QByteArray kFeed = "<?xml version=\"1.0\"?><rss xmlns:sparkle=\"http://www.andymatuschak.org/"
                         "xml-namespaces/sparkle\"><channel><item><sparkle:version>990</"
                         "sparkle:version><sparkle:shortVersionString>99.0</"
                         "sparkle:shortVersionString></item></channel></rss>";
const QByteArray kStoreAnswer = R"({"resultCount":1,"results":[{"version":"99.0"}]})";
const UpdateCheckResult kNewer = UpdateCheckResult::updateAvailable(QStringLiteral("99.0"));

// A failure of the transfer itself, whatever the transfer library calls it: not a verdict on
// half an answer ("Appcast nicht lesbar", "HTTP …"), not noFeed.
const UpdateCheckResult kTransportFailure =
    UpdateCheckResult::failed(QStringLiteral("<transport>"));
// The expected texts from here on are compared word for word with the payload, so a changed
// message in the request code must be changed here as well.
const UpdateCheckResult kTimedOut =
    UpdateCheckResult::failed(QStringLiteral("Zeitüberschreitung bei der Anforderung."));
// This bound is for the head alone and is not among the values of kLimits.
const UpdateCheckResult kHeadTooLarge =
    UpdateCheckResult::failed(QStringLiteral("Der Kopf der Antwort ist größer als 65536 Bytes."));
const UpdateCheckResult kConflictingLengths = UpdateCheckResult::failed(
    QStringLiteral("Widersprüchliche Content-Length-Angaben in der Antwort."));
// 262144 is the 256 * 1024 of kLimits; whoever changes the limit must change this text too.
const UpdateCheckResult kTooLarge =
    UpdateCheckResult::failed(QStringLiteral("Die Antwort ist größer als 262144 Bytes."));

const UpdateCheckResult kRefusedEncoding = UpdateCheckResult::failed(
    QStringLiteral("Die Antwort ist in einer Kodierung, die nicht angenommen wird."));

// A zstd frame that asks for a window of 128 MiB and expands to 512 MiB of one letter:
// 4,096 blocks that each repeat one byte 128 KiB times.
QByteArray zstdBomb()
{
    QByteArray frame = QByteArray::fromHex("28b52ffd0088"); // magic, no flags, window log 27
    for (int i = 0; i < 4096; ++i) {
        // The size sits above the low three bits, the type in the next two and the last-block flag
        // in bit 0: 131072 << 3 is 0x100000, with type 1 it is 0x100002, and the final block has
        // 0x100003.
        const quint32 header = (128u * 1024 << 3) | (1u << 1) | (i == 4095 ? 1u : 0u); // RLE
        // The header goes out as three bytes, lowest first: 02 00 10, or 03 00 10 for the final
        // block. With the letter that makes 4 bytes for 128 KiB of output.
        frame += char(header & 0xff);
        frame += char((header >> 8) & 0xff);
        frame += char(header >> 16);
        frame += 'a';
    }
    return frame;
}

// The answer compressed as HTTP's "deflate" (a zlib stream).
QByteArray deflated(const QByteArray &body) { return qCompress(body).sliced(4); }

// Compares exactly, except for kTransportFailure, whose payload is a placeholder that is not
// compared with the actual text.
bool matches(const UpdateCheckResult &actual, const UpdateCheckResult &expected)
{
    if (expected != kTransportFailure)
        return actual == expected;
    // Accepts a failure with a text of its own and turns down the two that judge content, such as
    // "HTTP 500". A timeout or size message would pass here as well, so the cases that mean those
    // name them exactly.
    return actual.kind() == UpdateCheckResult::Case::failed && !actual.payload().isEmpty() &&
           actual.payload() != QStringLiteral("Appcast nicht lesbar") &&
           !actual.payload().startsWith(QStringLiteral("HTTP "));
}

// Sends the body as one complete chunk, its size in hex (26 bytes become "1a"), and then rest
// exactly as given. No closing zero chunk is added, so the transfer stays unfinished unless rest
// ends it.
QByteArray chunked(const QByteArray &body, const QByteArray &rest)
{
    return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" +
           QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n" + rest;
}

// Nothing checks the lengths against the body, which lets a case announce a wrong one. Each field
// must bring its own line end; the empty line after them closes the head.
QByteArray withLengths(const QByteArray &body, const QByteArray &lengthFields)
{
    return "HTTP/1.1 200 OK\r\nConnection: close\r\n" + lengthFields + "\r\n" + body;
}

QByteArray length(qsizetype size) { return "Content-Length: " + QByteArray::number(size) + "\r\n"; }

// One kind of server behaviour and the result expected from either check. The reply is built
// twice, once around the feed and once around the store JSON, with self being the URL that will be
// asked.
struct Case {
    const char *name;
    // The server's behaviour, given the good answer for the check (the feed or the store JSON).
    std::function<Reply(const QByteArray &answer, const QUrl &self)> reply;
    // Kept apart from store because the same answer can be judged differently: an HTML page is an
    // unreadable appcast for one and noFeed for the other.
    UpdateCheckResult feed;
    UpdateCheckResult store;
};

class HostileServerTest : public ::testing::Test {
protected:
    struct Outcome {
        // Empty until the callback has run; that is how the wait below sees which checks are still
        // open.
        std::optional<UpdateCheckResult> result;
        std::chrono::milliseconds elapsed{0};
    };

    // Starts both checks of every case at once (so the table takes about one deadline) and
    // waits for all of them.
    void run(const std::vector<Case> &cases)
    {
        // Sized once and not resized afterwards: the callbacks keep references to the elements,
        // which a reallocation would leave dangling.
        std::vector<Outcome> feeds(cases.size());
        std::vector<Outcome> stores(cases.size());
        std::vector<QElapsedTimer> clocks(cases.size());
        // Declared after the vectors, so it is destroyed before the outcomes and clocks that the
        // callbacks refer to.
        QObject context;
        for (size_t i = 0; i < cases.size(); ++i) {
            // All cases share one server, so the index keeps their replies apart: case 3 answers
            // at /3/appcast.xml and /3/lookup.
            const QString feedPath = QStringLiteral("/%1/appcast.xml").arg(i);
            const QString storeRoot = QStringLiteral("/%1").arg(i);
            server.setReply(feedPath, cases[i].reply(kFeed, server.url(feedPath)));
            server.setReply(
                storeRoot + QStringLiteral("/lookup"),
                cases[i].reply(kStoreAnswer, server.url(storeRoot + QStringLiteral("/lookup"))));
            // Both checks of a case share this clock, so the store's time includes starting the
            // feed check.
            clocks[i].start();
            // Makes the callback for one check. It refers to the outcome and the clock in the
            // vectors, not to i or to this lambda, which are gone when the answer arrives.
            auto finish = [&, i](Outcome &outcome) {
                return [&outcome, &clock = clocks[i]](UpdateCheckResult result) {
                    outcome.elapsed = std::chrono::milliseconds(clock.elapsed());
                    outcome.result = std::move(result);
                };
            };
            checkAppcast(server.url(feedPath), kInstalledVersion, kInstalledBuild, &context,
                         finish(feeds[i]), kLimits);
            // The lookup gets only the root, while its reply is registered below it at "/lookup".
            lookupAppStoreVersion(QStringLiteral("com.example.App"), kInstalledVersion, &context,
                                  finish(stores[i]), server.url(storeRoot), kLimits);
        }
        auto allEnded = [&] {
            return std::all_of(feeds.begin(), feeds.end(),
                               [](const Outcome &o) { return o.result.has_value(); }) &&
                   std::all_of(stores.begin(), stores.end(),
                               [](const Outcome &o) { return o.result.has_value(); });
        };
        // Runs out quietly if a check does not end; expect() then reports "no result" under that
        // case's name.
        test::waitUntil(allEnded, 30s);
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].name);
            expect("feed", feeds[i], cases[i].feed);
            expect("store", stores[i], cases[i].store);
        }
    }

    static void expect(const char *check, const Outcome &outcome, const UpdateCheckResult &expected)
    {
        // The assertion leaves only this function, so the remaining checks are still compared, and
        // the lines below can rely on a result.
        ASSERT_TRUE(outcome.result) << check << ": no result";
        EXPECT_TRUE(matches(*outcome.result, expected))
            << check << ": " << outcome.result->displayText().toStdString() << ", expected "
            << expected.displayText().toStdString();
        EXPECT_LE(outcome.elapsed, kLimits.deadline + kDeliverySlack) << check;
    }

    HttpTestServer server;
};

TEST_F(HostileServerTest, EveryAnswerEndsAsAResultWithinItsDeadline)
{
    test::TempDir dir;
    // The file holds the good feed, so following the redirect to it would show as kNewer instead
    // of a failure.
    const QString localFeed = dir.write(QStringLiteral("appcast.xml"), kFeed);
    const std::vector<Case> cases = {
        {"a good answer", [](const QByteArray &a, const QUrl &) { return Reply::ok(a); }, kNewer,
         kNewer},
        {"no HTTP at all",
         [](const QByteArray &, const QUrl &) { return Reply::raw("SSH-2.0-hello\r\n\r\n"); },
         kTransportFailure, kTransportFailure},
        {"the connection closes without an answer",
         [](const QByteArray &, const QUrl &) { return Reply::dropConnection(); },
         kTransportFailure, kTransportFailure},
        {"a status line, then silence",
         [](const QByteArray &, const QUrl &) {
             // There is no empty line, so the head stays incomplete while the connection is held
             // open.
             return Reply::raw("HTTP/1.1 200 OK\r\n", After::hold);
         },
         kTimedOut, kTimedOut},
        {"headers one byte at a time, for ever",
         [](const QByteArray &, const QUrl &) {
             // Data keeps arriving, so waiting for a silence would not end this. At one byte per
             // 50 ms the head would need about 55 minutes to reach 65536 bytes, so the time runs
             // out first.
             return Reply::raw("HTTP/1.1 200 OK\r\nX-Slow: ", After::repeatTail, "a", 50ms);
         },
         kTimedOut, kTimedOut},
        {"header lines that never end",
         [](const QByteArray &, const QUrl &) {
             // A filler line has 1012 bytes: with the status line, 64 of them make 64785 bytes,
             // and the 65th takes the head past 65536.
             return Reply::raw("HTTP/1.1 200 OK\r\n", After::repeatTail,
                               "X-Filler: " + QByteArray(1000, 'x') + "\r\n");
         },
         kHeadTooLarge, kHeadTooLarge},
        {"the body one byte at a time, for ever",
         [](const QByteArray &, const QUrl &) {
             // The announced 100,000 bytes are below the size limit, so the length alone is no
             // reason to refuse; at this pace the body would take 5000 seconds.
             return Reply::raw(withLengths({}, length(100'000)), After::repeatTail, "<", 50ms);
         },
         kTimedOut, kTimedOut},
        {"the body stops half-way and the connection stays open",
         [](const QByteArray &a, const QUrl &) {
             // The good answer arrives in full, but 100 announced bytes are missing. It must not
             // count as a verdict before the transfer is complete.
             return Reply::raw(withLengths(a, length(a.size() + 100)), After::hold);
         },
         kTimedOut, kTimedOut},
        {"a Content-Length longer than the body",
         [](const QByteArray &a, const QUrl &) {
             // The same bytes as in the case before, but without After::hold, so a failed transfer
             // is expected instead of a timeout.
             return Reply::raw(withLengths(a, length(a.size() + 100)));
         },
         kTransportFailure, kTransportFailure},
        {"two differing Content-Length fields",
         [](const QByteArray &a, const QUrl &) {
             // The first length is the right one, so a reader that simply took the first would
             // accept the good answer.
             return Reply::raw(withLengths(a, length(a.size()) + length(a.size() - 1)));
         },
         kConflictingLengths, kConflictingLengths},
        {"an endless body", [](const QByteArray &, const QUrl &) { return Reply::endless(); },
         kTooLarge, kTooLarge},
        {"an endless chunked body",
         [](const QByteArray &, const QUrl &) {
             // The chunks are well formed (hex 400 is 1024), so only the size can end this: the
             // first byte and 256 chunks make 262145, one more than allowed.
             return Reply::raw(chunked("<", {}), After::repeatTail,
                               "400\r\n" + QByteArray(1024, 'y') + "\r\n");
         },
         kTooLarge, kTooLarge},
        {"a body cut off in the middle of a chunk",
         [](const QByteArray &a, const QUrl &) { return Reply::raw(chunked(a, "10\r\nabc")); },
         kTransportFailure, kTransportFailure},
        {"chunk size zz after a complete chunk",
         [](const QByteArray &a, const QUrl &) { return Reply::raw(chunked(a, "zz\r\nabc\r\n")); },
         kTransportFailure, kTransportFailure},
        {"chunk size -5 after a complete chunk",
         [](const QByteArray &a, const QUrl &) { return Reply::raw(chunked(a, "-5\r\nabc\r\n")); },
         kTransportFailure, kTransportFailure},
        {"chunk size of sixteen Fs after a complete chunk",
         [](const QByteArray &a, const QUrl &) {
             // As a 64-bit number this is 2^64 - 1, which overflows when added to the bytes
             // already received and reads as -1 when signed. The chunk before it holds the whole
             // good answer.
             return Reply::raw(chunked(a, QByteArray(16, 'F') + "\r\nabc\r\n"));
         },
         kTransportFailure, kTransportFailure},
        {"chunk size zz first",
         [](const QByteArray &, const QUrl &) {
             // Here no valid chunk comes first, so the bad size is met before there is any body.
             return Reply::raw(
                 "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n");
         },
         kTransportFailure, kTransportFailure},
        {"a compressed body that does not decompress",
         [](const QByteArray &a, const QUrl &) {
             // The body is the plain answer under a gzip label; passing it on undecoded would show
             // as kNewer.
             return Reply::raw(withLengths(a, "Content-Encoding: gzip\r\n" + length(a.size())));
         },
         kTransportFailure, kTransportFailure},
        {"a redirect to itself",
         [](const QByteArray &, const QUrl &self) { return Reply::redirect(302, self); },
         kTransportFailure, kTransportFailure},
        {"a redirect to a local file",
         [&](const QByteArray &, const QUrl &) {
             return Reply::redirect(302, QUrl::fromLocalFile(localFeed));
         },
         kTransportFailure, kTransportFailure},
        {"a redirect to a data URL",
         [](const QByteArray &a, const QUrl &) {
             // The URL itself carries the good answer, so following it would yield kNewer without
             // another request.
             return Reply::redirect(302, QUrl(QStringLiteral("data:text/plain;base64,") +
                                              QString::fromLatin1(a.toBase64())));
         },
         kTransportFailure, kTransportFailure},
        {"HTTP 500 with the answer as its body",
         [](const QByteArray &a, const QUrl &) { return Reply::withStatus(500, a); },
         UpdateCheckResult::failed(QStringLiteral("HTTP 500")),
         UpdateCheckResult::failed(QStringLiteral("HTTP 500"))},
        {"HTTP 404 with the answer as its body",
         [](const QByteArray &a, const QUrl &) { return Reply::withStatus(404, a); },
         UpdateCheckResult::failed(QStringLiteral("HTTP 404")),
         UpdateCheckResult::failed(QStringLiteral("HTTP 404"))},
        {"200 with an HTML page",
         [](const QByteArray &, const QUrl &) { return Reply::ok("<html>busy</html>"); },
         UpdateCheckResult::failed(QStringLiteral("Appcast nicht lesbar")),
         UpdateCheckResult::noFeed()},
        {"the answer inside elements or arrays nested 10,000 deep",
         [](const QByteArray &a, const QUrl &) {
             // Only the store JSON starts with a brace, which tells the two answers apart here.
             if (a.startsWith('{'))
                 return Reply::ok(QByteArray("[").repeated(10'000) + a +
                                  QByteArray("]").repeated(10'000));
             const qsizetype channel = a.indexOf("<channel>");
             const qsizetype end = a.indexOf("</rss>");
             // The extra elements open before the channel and close before the end of rss, so the
             // XML stays well formed and only its depth is unusual. They add 70,000 bytes, which
             // keeps the answer under the size limit.
             return Reply::ok(a.left(channel) + QByteArray("<x>").repeated(10'000) +
                              a.mid(channel, end - channel) + QByteArray("</x>").repeated(10'000) +
                              "</rss>");
         },
         UpdateCheckResult::failed(QStringLiteral("Appcast nicht lesbar")),
         UpdateCheckResult::noFeed()},
    };
    // Returns after the wait, so the folder and the path that the redirect case refers to still
    // exist while the requests run.
    run(cases);
}

// Compressed answers: one layer of gzip or deflate, as asked for, is read; other codings and
// layers upon layers are refused at the header, before a decoder holds any memory for them.
TEST_F(HostileServerTest, OnlyTheCodingsAskedForAreDecoded)
{
    const std::vector<Case> cases = {
        {"the answer deflated",
         [](const QByteArray &a, const QUrl &) {
             // deflated() cuts off the four length bytes that qCompress puts in front, which
             // leaves a plain zlib stream. Content-Length counts the compressed bytes.
             const QByteArray body = deflated(a);
             return Reply::raw(
                 withLengths(body, "Content-Encoding: deflate\r\n" + length(body.size())));
         },
         kNewer, kNewer},
        {"the answer deflated twice",
         [](const QByteArray &a, const QUrl &) {
             // Both layers are declared correctly and would decode to the good answer, so the
             // refusal must come from the list of two codings.
             const QByteArray body = deflated(deflated(a));
             return Reply::raw(
                 withLengths(body, "Content-Encoding: deflate, deflate\r\n" + length(body.size())));
         },
         kRefusedEncoding, kRefusedEncoding},
        {"the answer deflated twice in two fields",
         [](const QByteArray &a, const QUrl &) {
             // HTTP reads repeated fields as one list, so this means the same as the case before.
             // Looking at a single field would show just one harmless-looking deflate.
             const QByteArray body = deflated(deflated(a));
             return Reply::raw(withLengths(body, "Content-Encoding: deflate\r\nContent-Encoding: "
                                                 "deflate\r\n" +
                                                     length(body.size())));
         },
         kRefusedEncoding, kRefusedEncoding},
        {"a zstd bomb with a window of 128 MiB",
         [](const QByteArray &, const QUrl &) {
             // The compressed frame has only 16,390 bytes (6 and 4096 times 4), far below the size
             // limit. The expected text therefore names the coding and not the size.
             const QByteArray body = zstdBomb();
             return Reply::raw(
                 withLengths(body, "Content-Encoding: zstd\r\n" + length(body.size())));
         },
         kRefusedEncoding, kRefusedEncoding},
    };
    run(cases);
}

} // namespace
} // namespace archvane
