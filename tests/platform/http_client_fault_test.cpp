/*
 * Sends HTTP requests to a server that answers with malformed or truncated bytes and checks that
 * the client reports a transport failure. A small socket server on its own thread waits for the
 * request head and then writes the prepared bytes exactly as given. Meanwhile the test thread runs
 * the event loop until the client's callback has stored a response. A fresh server is started per
 * case and joined at the end of it.
 */
#include "platform/http_client.h"
#include "support/qt_app.h"
#include "support/test_application.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace archvane {
namespace {

using namespace std::chrono_literals;

// A loopback server that answers every connection with fixed raw bytes, which need not be
// HTTP, and then closes, holds the connection open silently, or repeats the last part
// until the client leaves.
class RawServer {
public:
    enum class After { close, hold, repeatTail };

    RawServer(QByteArray answer, After after, QByteArray tail = {})
        : m_answer(std::move(answer)), m_tail(std::move(tail)), m_after(after)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is left at zero, so the kernel picks a free one and getsockname reads it back.
        // If any step fails, the port stays 0 and no thread starts, which is what listening()
        // reports.
        socklen_t length = sizeof address;
        if (m_listener < 0 ||
            ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
            ::listen(m_listener, 4) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~RawServer()
    {
        // The order matters: raise the flag, join, then close. The thread still polls the listener
        // until it has seen the flag, and destroying a joinable std::thread would terminate the
        // program.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0)
            ::close(m_listener);
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/answer").arg(m_port)); }
    bool listening() const { return m_port != 0; }

private:
    bool readable(int fd) const
    {
        pollfd entry{fd, POLLIN, 0};
        // Waits at most 50 ms, so the loops that call this look at the stop flag again soon even
        // when no data arrives.
        return ::poll(&entry, 1, 50) > 0;
    }

    void serve()
    {
        while (!m_stop) {
            if (!readable(m_listener))
                continue;
            const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            answer(connection);
            ::close(connection);
        }
    }

    void answer(int connection)
    {
        QByteArray request;
        char buffer[4096];
        // Reads up to the blank line that ends the request head, which may come in several pieces.
        // Answering and closing with unread input could reset the connection and lose the answer.
        while (!m_stop && !request.contains("\r\n\r\n")) {
            if (!readable(connection))
                continue;
            const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            request.append(buffer, n);
        }
        if (!send(connection, m_answer))
            return;
        while (!m_stop && m_after != After::close) {
            if (m_after == After::repeatTail && !send(connection, m_tail))
                return; // the client has gone
            if (m_after == After::hold) {
                if (readable(connection) && ::recv(connection, buffer, sizeof buffer, 0) <= 0)
                    return;
            }
        }
    }

    static bool send(int connection, const QByteArray &bytes)
    {
        // MSG_NOSIGNAL turns a write to a departed client into an error result; otherwise SIGPIPE
        // could end the whole test process. A partial write counts as failure too.
        return ::send(connection, bytes.constData(), static_cast<size_t>(bytes.size()),
                      MSG_NOSIGNAL) == bytes.size();
    }

    const QByteArray m_answer;
    const QByteArray m_tail;
    const After m_after;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

HttpResponse get(const QUrl &url, std::chrono::milliseconds timeout, qint64 bound)
{
    test::testApplication();
    // Declared before the context, so the context is destroyed first and the callback's target
    // outlives it.
    std::optional<HttpResponse> response;
    QObject context;
    httpGet(url, timeout, bound, &context, [&](const HttpResponse &r) { response = r; });
    EXPECT_TRUE(test::waitUntil([&] { return response.has_value(); }, 20s)) << "no answer";
    return response.value_or(HttpResponse{});
}

// Broken or hostile servers: every request ends, as a failure with a reason, never as a
// success with half an answer, and never as a hang.
TEST(HttpClientFaultTest, BrokenAnswersEndAsFailures)
{
    using After = RawServer::After;
    struct Case {
        const char *name;
        QByteArray answer;
        After after;
        QByteArray tail;
    };
    // The second answer starts like a success, but promises 100 bytes and delivers 3. The client
    // must neither accept it nor hand out the "abc" it already holds.
    const Case cases[] = {
        {"no HTTP at all", "SSH-2.0-hello\r\n\r\n", After::close, {}},
        {"the connection closes half-way",
         "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc",
         After::close,
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RawServer server(c.answer, c.after, c.tail);
        ASSERT_TRUE(server.listening());
        // Both answers are far below the 65,536-byte bound, so the size limit cannot be what makes
        // them fail.
        const HttpResponse response = get(server.url(), 1s, 64 * 1024);
        EXPECT_TRUE(response.transportError);
        EXPECT_TRUE(response.body.isEmpty());
    }
}

} // namespace
} // namespace archvane
