/*
 * Relays requests between test clients and servers on the loopback address, with blocking sockets
 * and one thread per connection. The acceptor thread hands each client to serve(), which reads one
 * request head, notes its first line, connects upstream and then leaves the bytes to relay(). The
 * threads share the stop flag, which their poll loops check between waits, and the list of request
 * lines, which the mutex guards. Shutdown relies on that flag: it is set before any thread is
 * joined.
 */
#include "support/test_proxy.h"

#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace archvane::test {
namespace {

// The longest a single poll waits before its loop looks at the stop flag again, so an idle
// connection delays the destructor by about this much.
constexpr int kPollMs = 50;

// Returns a connected descriptor that the caller must close, or -1 when no socket could be made or
// the connection failed.
int connectToLoopback(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// send may take only part of the bytes, so it is repeated from the offset reached. MSG_NOSIGNAL
// turns a vanished peer into an error return instead of a SIGPIPE that would end the test process.
// Empty input counts as sent.
bool sendAll(int fd, const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n =
            ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

// Copies both ways until either side has closed, or the proxy stops.
void relay(int a, int b, const std::atomic<bool> &stopping)
{
    pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
    char buffer[16384];
    while (!stopping) {
        if (::poll(fds, 2, kPollMs) < 0)
            return;
        for (int i = 0; i < 2; ++i) {
            // Hang-ups and errors go to recv too: it first delivers data still buffered, then
            // returns 0 or -1, which ends the relay.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
            if (n <= 0 || !sendAll(fds[1 - i].fd, QByteArray(buffer, n)))
                return;
        }
    }
}

bool isLoopback(const QString &host) { return host == u"127.0.0.1" || host == u"localhost"; }

} // namespace

TestProxy::TestProxy()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in address is still 0, so bind picks a free one and getsockname reads it back;
    // m_port is set before the acceptor starts.
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::listen(m_listener, 16) == 0 &&
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { acceptConnections(); });
}

TestProxy::~TestProxy()
{
    // The acceptor is joined first, so m_connections can no longer grow while it is walked. The
    // mutex is not held here, since a connection thread may still need it to note its request
    // line.
    m_stopping = true;
    m_acceptor.join();
    for (std::thread &connection : m_connections)
        connection.join();
    ::close(m_listener);
}

QString TestProxy::url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

QList<QByteArray> TestProxy::requestLines() const
{
    const std::lock_guard lock(m_mutex);
    return m_requestLines;
}

void TestProxy::acceptConnections()
{
    pollfd listener{m_listener, POLLIN, 0};
    while (!m_stopping) {
        if (::poll(&listener, 1, kPollMs) <= 0)
            continue;
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        const std::lock_guard lock(m_mutex);
        // The connection's thread owns client and closes it whichever way serve() returns.
        m_connections.emplace_back([this, client] {
            serve(client);
            ::close(client);
        });
    }
}

void TestProxy::serve(int client)
{
    // The request's head; what came after it is passed on as it is.
    QByteArray received;
    char buffer[4096];
    qsizetype end = -1;
    pollfd fd{client, POLLIN, 0};
    while ((end = received.indexOf("\r\n\r\n")) < 0 && received.size() < 65536) {
        if (m_stopping)
            return;
        if (::poll(&fd, 1, kPollMs) <= 0)
            continue;
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        received.append(buffer, n);
    }
    // 64 KiB came without the blank line that ends a head; the client gets no answer.
    if (end < 0)
        return;
    const QList<QByteArray> lines = received.left(end).split('\n');
    const QByteArray requestLine = lines.first().trimmed();
    {
        const std::lock_guard lock(m_mutex);
        // Noted before anything is sent back, so a test that has its answer also finds the line,
        // even for a request refused below.
        m_requestLines.append(requestLine);
    }
    const QByteArray rest = received.mid(end + 4);
    const QList<QByteArray> words = requestLine.split(' ');
    if (words.size() != 3)
        return;

    if (words[0] == "CONNECT") {
        const QUrl target(QStringLiteral("//") + QString::fromLatin1(words[1]));
        const int upstream = isLoopback(target.host()) ? connectToLoopback(target.port()) : -1;
        if (upstream < 0) {
            sendAll(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        // The client's early bytes, often empty, go upstream before the relay starts, which keeps
        // the stream in order.
        if (sendAll(client, "HTTP/1.1 200 Connection established\r\n\r\n") &&
            sendAll(upstream, rest))
            relay(client, upstream, m_stopping);
        ::close(upstream);
        return;
    }

    const QUrl target(QString::fromLatin1(words[1]));
    const int upstream = target.scheme() == u"http" && isLoopback(target.host())
                             ? connectToLoopback(target.port(80))
                             : -1;
    if (upstream < 0) {
        sendAll(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
        return;
    }
    // As the origin would be asked: its path, the client's headers without the proxy's own,
    // one request per connection.
    QByteArray forwarded = words[0] + ' ' +
                           target.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) + ' ' +
                           words[2] + "\r\n";
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray header = lines[i].trimmed();
        const QByteArray name = header.left(header.indexOf(':')).toLower();
        if (!header.isEmpty() && !name.startsWith("proxy-") && name != "connection")
            forwarded += header + "\r\n";
    }
    // Asks the origin to close after its answer, which ends the relay; a later request on the same
    // connection would pass through unrewritten.
    forwarded += "Connection: close\r\n\r\n" + rest;
    if (sendAll(upstream, forwarded))
        relay(client, upstream, m_stopping);
    ::close(upstream);
}

} // namespace archvane::test
