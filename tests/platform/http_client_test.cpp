/*
 * Drives httpGet against local HTTP and HTTPS servers and a proxy, and checks which status, body
 * or transport error comes back. A test scripts replies by path, sends requests and, where it
 * matters, reads the server's log to see what was really sent. Most requests go through the
 * fixture's get(), which waits for the callback and returns its answer. The last two tests call
 * httpGet directly, because they are about the context object that decides whether and in which
 * thread the answer arrives. The TLS and proxy tests steer the client by environment variables,
 * which belong to the whole process and so are unset again.
 */
#include "platform/http_client.h"

#include "support/http_test_server.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "support/test_application.h"
#include "support/test_proxy.h"

#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace archvane {
namespace {

using namespace std::chrono_literals;
using test::HttpTestServer;

// 1,048,576 bytes. The bound is inclusive: a body of exactly this size is delivered, one byte more
// is refused.
constexpr qint64 kBound = 1024 * 1024;

// GoogleTest builds a new fixture for each test, so the server's replies and its request log start
// empty every time, and tests may count requests from zero.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override { test::testApplication(); }

    // One GET with the given limits; fails the test when no answer comes.
    HttpResponse get(const QUrl &url, std::chrono::milliseconds timeout = 5s, qint64 bound = kBound)
    {
        std::optional<HttpResponse> response;
        // Declared after response and so destroyed before it: if the wait below runs out, the
        // context is gone before the variable that the callback writes to.
        QObject context;
        httpGet(url, {timeout, 20s, bound}, &context, [&](const HttpResponse &r) { response = r; });
        EXPECT_TRUE(test::waitUntil([&] { return response.has_value(); }, 20s));
        // An ASSERT cannot be used in a function that returns a value, so after a failed wait the
        // caller goes on with a default response instead of an exception from an empty optional.
        return response.value_or(HttpResponse{});
    }

    HttpTestServer server;
};

TEST_F(HttpClientTest, DeliversStatusAndBodyOfAnAnswer)
{
    server.setReply(QStringLiteral("/ok"), HttpTestServer::Reply::ok("hello"));
    server.setReply(QStringLiteral("/missing"),
                    HttpTestServer::Reply::withStatus(404, "<rss>not here</rss>"));
    server.setReply(QStringLiteral("/down"), HttpTestServer::Reply::withStatus(503, "busy"));

    // The reply was set for "/ok" without a query, so the server must find it by path alone, while
    // its log keeps the whole target, "/ok?x=1".
    const HttpResponse ok = get(server.url(QStringLiteral("/ok?x=1")));
    EXPECT_EQ(ok.statusCode, 200);
    EXPECT_EQ(ok.body, "hello");
    EXPECT_FALSE(ok.transportError);
    EXPECT_TRUE(ok.isSuccessStatus());

    // An error status is an answer: its body arrives, no transport failure.
    const HttpResponse missing = get(server.url(QStringLiteral("/missing")));
    EXPECT_EQ(missing.statusCode, 404);
    EXPECT_EQ(missing.body, "<rss>not here</rss>");
    EXPECT_FALSE(missing.transportError);
    EXPECT_FALSE(missing.isSuccessStatus());
    EXPECT_EQ(get(server.url(QStringLiteral("/down"))).statusCode, 503);

    const QList<HttpTestServer::Request> requests = server.requests();
    // Each get() waits for its answer before the next one starts, so the log is in call order. The
    // size must hold before the entries are indexed.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/ok?x=1");
    EXPECT_TRUE(requests[0].body.isEmpty());
}

TEST_F(HttpClientTest, FollowsRedirects)
{
    server.setReply(QStringLiteral("/old"),
                    HttpTestServer::Reply::redirect(301, server.url(QStringLiteral("/new"))));
    server.setReply(QStringLiteral("/new"), HttpTestServer::Reply::ok("moved here"));
    const HttpResponse response = get(server.url(QStringLiteral("/old")));
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body, "moved here");
    // One request for "/old" and one for "/new": the redirect is followed once, and the caller
    // sees just the final answer.
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(HttpClientTest, TransportFailuresCarryAReason)
{
    server.setReply(QStringLiteral("/slow"), HttpTestServer::Reply::slow(5s, "late"));
    server.setReply(QStringLiteral("/drop"), HttpTestServer::Reply::dropConnection());
    struct Case {
        const char *name;
        QUrl url;
        std::chrono::milliseconds timeout;
        const char *reason;
    };
    // The texts are compared whole, so the test depends on the language of the messages: the first
    // two are German, the third is curl's own English wording. Only the time-out case has a limit
    // (300 ms) shorter than the server's delay (5 s); the 10 s of the others keep a time-out from
    // hiding the real reason.
    const Case cases[] = {
        {"refused", HttpTestServer::refusedUrl(), 10s, "Verbindung verweigert"},
        {"time-out", server.url(QStringLiteral("/slow")), 300ms,
         "Zeitüberschreitung bei der Anforderung."},
        {"dropped", server.url(QStringLiteral("/drop")), 10s, "Empty reply from server"},
    };
    for (const Case &c : cases) {
        const HttpResponse response = get(c.url, c.timeout);
        ASSERT_TRUE(response.transportError) << c.name;
        EXPECT_EQ(*response.transportError, QString::fromUtf8(c.reason)) << c.name;
        EXPECT_FALSE(response.statusCode) << c.name;
        EXPECT_TRUE(response.body.isEmpty()) << c.name;
    }
}

TEST_F(HttpClientTest, RefusesBodiesOverTheBound)
{
    // Declared lengths over the bound, and a body without a length that would never end.
    server.setReply(QStringLiteral("/big"), HttpTestServer::Reply::ok(QByteArray(kBound + 1, 'a')));
    server.setReply(QStringLiteral("/endless"), HttpTestServer::Reply::endless());
    server.setReply(QStringLiteral("/announced"),
                    HttpTestServer::Reply::endlessWithLength(kBound + 1));
    server.setReply(QStringLiteral("/fits"), HttpTestServer::Reply::ok(QByteArray(kBound, 'b')));
    for (const char *path : {"/big", "/endless", "/announced"}) {
        const HttpResponse response = get(server.url(QString::fromLatin1(path)));
        ASSERT_TRUE(response.transportError) << path;
        // An endless body could also fail by running out of time. The bound in the message,
        // "1048576" without separators, shows that the size ended the request.
        EXPECT_TRUE(response.transportError->contains(QString::number(kBound))) << path;
        EXPECT_TRUE(response.body.isEmpty()) << path;
    }
    const HttpResponse fits = get(server.url(QStringLiteral("/fits")));
    EXPECT_FALSE(fits.transportError);
    EXPECT_EQ(fits.body.size(), kBound);
}

// A certificate for 127.0.0.1, made by the openssl tool.
HttpTestServer::Tls loopbackCertificate(const test::TempDir &dir)
{
    const HttpTestServer::Tls tls{dir.file(QStringLiteral("cert.pem")),
                                  dir.file(QStringLiteral("key.pem"))};
    QProcess openssl;
    // The certificate is self-signed, so the same file can later serve as the trusted root. The
    // address has to be in subjectAltName because the URLs name an IP address, and -nodes leaves
    // the key without a passphrase, which nobody could type here.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"),
                   tls.keyFile, QStringLiteral("-out"), tls.certificateFile});
    // Also false when the tool cannot be started, so a machine without openssl fails here and not
    // later in a puzzling TLS error.
    EXPECT_TRUE(openssl.waitForFinished(30'000));
    EXPECT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    return tls;
}

// TLS is verified, and a redirect from https never leads to plain http.
TEST_F(HttpClientTest, TlsIsVerifiedAndRedirectsNeverLowerIt)
{
    // Declared before the server, so the certificate and key files outlive the server that was
    // given their paths.
    const test::TempDir dir;
    HttpTestServer secure(loopbackCertificate(dir));
    secure.setReply(QStringLiteral("/ok"), HttpTestServer::Reply::ok("secret"));
    secure.setReply(QStringLiteral("/stay"),
                    HttpTestServer::Reply::redirect(302, secure.url(QStringLiteral("/ok"))));
    secure.setReply(QStringLiteral("/down"),
                    HttpTestServer::Reply::redirect(302, server.url(QStringLiteral("/plain"))));
    server.setReply(QStringLiteral("/plain"), HttpTestServer::Reply::ok("plain"));
    server.setReply(QStringLiteral("/up"),
                    HttpTestServer::Reply::redirect(302, secure.url(QStringLiteral("/ok"))));

    // Has to come before SSL_CERT_FILE is set: at this point nothing vouches for the self-signed
    // certificate.
    const HttpResponse untrusted = get(secure.url(QStringLiteral("/ok")));
    EXPECT_TRUE(untrusted.transportError);
    EXPECT_TRUE(untrusted.body.isEmpty());

    // From here on the certificate is trusted, so a failure of "/down" comes from its redirect to
    // http and not from the TLS check. The checks up to the unset are EXPECTs, which do not leave
    // the test early with the variable still set.
    qputenv("SSL_CERT_FILE", dir.file(QStringLiteral("cert.pem")).toLocal8Bit());
    EXPECT_EQ(get(secure.url(QStringLiteral("/ok"))).body, "secret");
    EXPECT_EQ(get(secure.url(QStringLiteral("/stay"))).body, "secret");
    EXPECT_EQ(get(server.url(QStringLiteral("/up"))).body, "secret");
    const HttpResponse down = get(secure.url(QStringLiteral("/down")));
    qunsetenv("SSL_CERT_FILE");
    EXPECT_TRUE(down.transportError);
    EXPECT_TRUE(down.body.isEmpty());
    // An error alone would not show that the plain request was never sent; the log of the plain
    // server does.
    for (const HttpTestServer::Request &request : server.requests())
        EXPECT_NE(request.target, "/plain");
}

// Behind a proxy, as curl and git find it in the environment: http_proxy for plain
// requests, https_proxy for https (a tunnel: the certificate is still checked end to end),
// all_proxy for either, no_proxy for the hosts reached directly.
TEST_F(HttpClientTest, GoesThroughTheProxyTheEnvironmentNames)
{
    const test::TempDir dir;
    HttpTestServer secure(loopbackCertificate(dir));
    secure.setReply(QStringLiteral("/s"), HttpTestServer::Reply::ok("secret"));
    server.setReply(QStringLiteral("/p"), HttpTestServer::Reply::ok("plain"));
    // Host and port, as they appear in the proxy's request lines.
    const QByteArray plainAuthority = server.url(QString()).authority().toLatin1();
    const QByteArray secureAuthority = secure.url(QString()).authority().toLatin1();
    const QByteArray certificate = dir.file(QStringLiteral("cert.pem")).toLocal8Bit();

    struct Case {
        const char *name;
        QList<std::pair<const char *, bool>> proxyVariables; // name, and whether it names the proxy
        bool https;
        bool trusted;
        QByteArray body;    // empty: a transport error
        QByteArray proxied; // the proxy's request line; empty: the request went direct
    };
    const QByteArray plainLine = "GET http://" + plainAuthority + "/p HTTP/1.1";
    const QByteArray tunnelLine = "CONNECT " + secureAuthority + " HTTP/1.1";
    // In the untrusted case the proxy still logs its CONNECT, because the tunnel is opened before
    // the certificate is checked inside it. The last two cases expect an empty log: the variable
    // is for the other scheme, or no_proxy exempts the host.
    const Case cases[] = {
        {"http_proxy", {{"http_proxy", true}}, false, false, "plain", plainLine},
        {"all_proxy", {{"all_proxy", true}}, false, false, "plain", plainLine},
        {"https_proxy", {{"https_proxy", true}}, true, true, "secret", tunnelLine},
        {"an untrusted certificate through the tunnel",
         {{"https_proxy", true}},
         true,
         false,
         {},
         tunnelLine},
        {"https_proxy is not for http", {{"https_proxy", true}}, false, false, "plain", {}},
        {"no_proxy", {{"http_proxy", true}, {"no_proxy", false}}, false, false, "plain", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new proxy for each case, so its log holds the lines of this case alone.
        test::TestProxy proxy;
        for (const auto &[variable, namesProxy] : c.proxyVariables)
            qputenv(variable, namesProxy ? proxy.url().toLatin1() : QByteArray("127.0.0.1"));
        if (c.trusted)
            qputenv("SSL_CERT_FILE", certificate);
        const HttpResponse response =
            get(c.https ? secure.url(QStringLiteral("/s")) : server.url(QStringLiteral("/p")));
        // Cleared before the checks, so that no case inherits the variables of the one before.
        for (const auto &[variable, namesProxy] : c.proxyVariables)
            qunsetenv(variable);
        qunsetenv("SSL_CERT_FILE");
        EXPECT_EQ(response.body, c.body);
        EXPECT_EQ(response.transportError.has_value(), c.body.isEmpty());
        EXPECT_EQ(proxy.requestLines(),
                  c.proxied.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{c.proxied});
    }
}

TEST_F(HttpClientTest, DeliversABodyOfManyBlocksIntact)
{
    QByteArray body;
    // Counts upwards, "0,1,2,", until 2,621,440 bytes (2.5 MiB) are reached. No stretch repeats,
    // so a lost, doubled or swapped block changes the content.
    for (int i = 0; body.size() < 5 * 1024 * 1024 / 2; ++i)
        body += QByteArray::number(i) + ',';
    server.setReply(QStringLiteral("/large"), HttpTestServer::Reply::ok(body));
    const HttpResponse response = get(server.url(QStringLiteral("/large")), 5s, 4 * kBound);
    EXPECT_FALSE(response.transportError);
    // Compared inside EXPECT_TRUE, so a mismatch does not print megabytes of both bodies.
    EXPECT_TRUE(response.body == body);
}

TEST_F(HttpClientTest, NoAnswerOnceTheContextIsGone)
{
    server.setReply(QStringLiteral("/slow"), HttpTestServer::Reply::slow(200ms, "late"));
    bool answered = false;
    auto context = std::make_unique<QObject>();
    httpGet(server.url(QStringLiteral("/slow")), {5s, 20s, kBound}, context.get(),
            [&](const HttpResponse &) { answered = true; });
    // Makes sure the request has reached the server, so the context disappears while the answer is
    // pending and not before anything was sent.
    EXPECT_TRUE(test::waitUntil([&] { return !server.requests().isEmpty(); }));
    context.reset();
    // Outlasts the server's delay of 200 ms by 300 ms and keeps events running, so an answer that
    // was still delivered would be noticed.
    test::processEventsFor(500ms);
    EXPECT_FALSE(answered);
}

TEST_F(HttpClientTest, AnswersInTheThreadOfTheContextWhenCalledFromAnother)
{
    server.setReply(QStringLiteral("/ok"), HttpTestServer::Reply::ok("hi"));
    QObject context;
    std::optional<HttpResponse> response;
    QThread *answeredIn = nullptr;
    // This thread runs no event loop and ends right after the call, so the request must not depend
    // on the thread that started it.
    std::unique_ptr<QThread> caller(QThread::create([&] {
        httpGet(server.url(QStringLiteral("/ok")), {5s, 20s, kBound}, &context,
                [&](const HttpResponse &r) {
                    answeredIn = QThread::currentThread();
                    response = r;
                });
    }));
    caller->start();
    // Blocks the context's thread until the caller has ended; the answer can run there once
    // waitUntil processes events. As the callback belongs in this same thread, response and
    // answeredIn need no lock.
    caller->wait();
    ASSERT_TRUE(test::waitUntil([&] { return response.has_value(); }));
    EXPECT_EQ(response->body, "hi");
    EXPECT_EQ(answeredIn, context.thread());
}

} // namespace
} // namespace archvane
