/*
 * Answers HTTP or HTTPS requests on the loopback address with replies a test has set, from a
 * thread of its own. The worker lives on that thread with its sockets: it collects a request until
 * the head is complete, records it, looks up the reply, waits for the reply's delay and then
 * answers. Test thread and worker share the replies, the recorded requests and the pending counts,
 * all guarded by one mutex. Start and shutdown are blocking calls into the worker, so the port is
 * known after construction and no socket is touched from the wrong thread.
 */
#include "support/http_test_server.h"

#include "support/test_application.h"

#include <QFile>
#include <QMutexLocker>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace archvane::test {
namespace {

// Serves both as the size of one piece of an endless answer and as the amount of unsent data above
// which no more is queued.
constexpr qint64 kEndlessChunk = 64 * 1024;
// Bounds an endless answer even when a client never stops reading.
constexpr qint64 kEndlessCap = 512LL * 1024 * 1024;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    // The word has no meaning to a client; it only keeps the status line complete for codes not
    // listed.
    default:
        return "Status";
    }
}

// A file that cannot be opened gives empty bytes, the same as an empty file.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Splits a complete request head; false while more bytes are needed.
bool parseHead(const QByteArray &buffer, HttpTestServer::Request &request, qsizetype &headLength)
{
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    // The blank line is counted in: for "GET /a HTTP/1.1\r\n\r\n" end is 15 and the body starts at
    // 19.
    headLength = end + 4;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    // Splitting at the line feed leaves a carriage return, which trimming removes. value() yields
    // empty bytes for a missing part, so a malformed request line gives an empty method or target
    // instead of an invalid access.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return true;
}

} // namespace

// Lives on the server's thread, and its methods must run there, because its server and sockets
// belong to that thread. It reaches the shared state only through the owner's locking methods.
class HttpTestServerWorker : public QObject {
public:
    explicit HttpTestServerWorker(HttpTestServer *owner) : m_owner(owner) {}

    quint16 listen(const std::optional<HttpTestServer::Tls> &tls)
    {
        if (tls) {
            // QSslServer is a QTcpServer, so the code after this branch serves both protocols.
            auto *server = new QSslServer(this);
            QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
            configuration.setLocalCertificate(QSslCertificate(readAll(tls->certificateFile)));
            // The key file has to hold an elliptic-curve key in PEM form, QSslKey's default
            // encoding; a key of another kind would load as a null key.
            configuration.setPrivateKey(QSslKey(readAll(tls->keyFile), QSsl::Ec));
            server->setSslConfiguration(configuration);
            m_server = server;
        } else {
            m_server = new QTcpServer(this);
        }
        // Port 0 lets the system choose a free one, so servers running side by side do not
        // collide. serverPort() then tells which it was.
        m_server->listen(QHostAddress::LocalHost, 0);
        // After the handshake for https; at once for http.
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            // One signal can stand for several waiting connections, so they are taken until none
            // is left.
            while (QTcpSocket *socket = m_server->nextPendingConnection())
                accept(socket);
        });
        return m_server->serverPort();
    }

    void shutDown()
    {
        // Listening ends first, so no connection arrives while the open ones are aborted. The
        // sockets delete themselves later through the event loop, which leaves the list being
        // walked intact.
        m_server->close();
        for (QTcpSocket *socket : findChildren<QTcpSocket *>())
            socket->abort();
    }

private:
    void accept(QTcpSocket *socket)
    {
        socket->setParent(this);
        struct Incoming {
            QByteArray buffer;
            bool answered = false;
        };
        // Held by the handler below, so the bytes of a head that arrives in several pieces outlive
        // each single call.
        auto incoming = std::make_shared<Incoming>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, incoming] {
            // Bytes are read even after the request was taken, then dropped: a connection carries
            // one request.
            const QByteArray bytes = socket->readAll();
            if (incoming->answered)
                return;
            incoming->buffer.append(bytes);
            HttpTestServer::Request request;
            qsizetype headLength = 0;
            if (!parseHead(incoming->buffer, request, headLength))
                return;
            // The body is what had arrived together with the end of the head; later bytes are not
            // added to it.
            request.body = incoming->buffer.mid(headLength);
            incoming->answered = true;
            // Recorded before the delay starts, so that a slow request counts as pending while it
            // waits.
            m_owner->record(request);
            const HttpTestServer::Reply reply = m_owner->replyFor(request.target);
            // The client may leave during the delay, and the socket is then deleted. The guard
            // turns null in that case, while the pending count is still lowered.
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(reply.delay, this, [this, guard, reply] {
                m_owner->answered();
                if (guard)
                    answer(guard, reply);
            });
        });
    }

    void answer(QTcpSocket *socket, const HttpTestServer::Reply &reply)
    {
        using Mode = HttpTestServer::Reply::Mode;
        using After = HttpTestServer::Reply::After;
        switch (reply.mode) {
        case Mode::dropConnection:
            socket->abort();
            socket->deleteLater();
            return;
        case Mode::complete: {
            QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' +
                              reasonPhrase(reply.status) + "\r\nConnection: close\r\n";
            for (const auto &[name, value] : reply.headers)
                head += name + ": " + value + "\r\n";
            // Computed from the body, after the reply's own headers. The client can therefore tell
            // a full answer from a cut one.
            head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
            socket->write(head + reply.body);
            // Closes only after the queued bytes have been written, unlike abort() above.
            socket->disconnectFromHost();
            return;
        }
        case Mode::raw:
            // The bytes are the whole answer, status line and headers included; nothing is added.
            // Without one of the two follow-ups below the connection stays open and the client is
            // left waiting.
            socket->write(reply.body);
            if (reply.after == After::close)
                socket->disconnectFromHost();
            else if (reply.after == After::repeatTail)
                repeat(socket, reply.tail, reply.tailInterval);
            return;
        }
    }

    // Sends tail until the client leaves (or kEndlessCap is reached): as fast as the client
    // reads, or once every interval.
    void repeat(QTcpSocket *socket, const QByteArray &tail, std::chrono::milliseconds interval)
    {
        // Shared, because connecting copies the lambda: with a plain number the first direct call
        // and the later ones would each keep their own count.
        auto sent = std::make_shared<qint64>(0);
        auto more = [socket, sent, tail, interval] {
            // Without an interval it queues pieces until more than 64 KiB are unsent. If none of
            // two 65,536-byte pieces has left yet, the first does not exceed the limit and the
            // second does, so it stops at 131,072. With an interval each call sends one piece.
            do {
                if (socket->state() != QAbstractSocket::ConnectedState ||
                    socket->bytesToWrite() > kEndlessChunk)
                    return;
                // For pieces of 64 KiB the cap is reached after 8,192 of them.
                if (*sent >= kEndlessCap) {
                    socket->disconnectFromHost();
                    return;
                }
                socket->write(tail);
                *sent += tail.size();
            } while (interval.count() == 0);
        };
        if (interval.count() == 0) {
            // Written bytes make room, so the client's own reading speed drives the next round.
            connect(socket, &QTcpSocket::bytesWritten, socket, more);
        } else {
            // A child of the socket, so the timer ends with the connection.
            auto *timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, more);
            timer->start(interval);
        }
        more();
    }

    HttpTestServer *m_owner;
    QTcpServer *m_server = nullptr;
};

HttpTestServer::Reply HttpTestServer::Reply::ok(const QByteArray &body)
{
    Reply reply;
    reply.body = body;
    return reply;
}

HttpTestServer::Reply HttpTestServer::Reply::withStatus(int status, const QByteArray &body)
{
    Reply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

HttpTestServer::Reply HttpTestServer::Reply::redirect(int status, const QUrl &location)
{
    Reply reply = withStatus(status);
    // The encoded form is plain ASCII, as a header needs; other characters in the address are
    // percent-encoded.
    reply.headers.append({"Location", location.toEncoded()});
    return reply;
}

HttpTestServer::Reply HttpTestServer::Reply::slow(std::chrono::milliseconds delay,
                                                  const QByteArray &body)
{
    Reply reply = ok(body);
    // The delay runs from the complete head to the first byte of the answer, not between parts of
    // it.
    reply.delay = delay;
    return reply;
}

HttpTestServer::Reply HttpTestServer::Reply::dropConnection()
{
    Reply reply;
    reply.mode = Mode::dropConnection;
    return reply;
}

HttpTestServer::Reply HttpTestServer::Reply::raw(const QByteArray &bytes, After after,
                                                 const QByteArray &tail,
                                                 std::chrono::milliseconds tailInterval)
{
    Reply reply;
    reply.mode = Mode::raw;
    reply.body = bytes;
    reply.after = after;
    reply.tail = tail;
    reply.tailInterval = tailInterval;
    return reply;
}

HttpTestServer::Reply HttpTestServer::Reply::endless()
{
    // With no length given the body ends only when the connection closes, so a client cannot know
    // in advance how much is coming.
    return raw("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", After::repeatTail,
               QByteArray(kEndlessChunk, 'x'));
}

HttpTestServer::Reply HttpTestServer::Reply::endlessWithLength(qint64 declaredLength)
{
    // The declared length does not limit what is sent: with 10 declared, the first piece alone
    // brings 65,536 bytes.
    return raw("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " +
                   QByteArray::number(declaredLength) + "\r\n\r\n",
               After::repeatTail, QByteArray(kEndlessChunk, 'x'));
}

HttpTestServer::HttpTestServer(const std::optional<Tls> &tls) : m_tls(tls.has_value())
{
    testApplication(); // the server's thread needs one for its event loop
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("http-test-server"));
    m_worker = new HttpTestServerWorker(this);
    // Moved before the thread starts. The worker has no parent, since an object with one cannot
    // change threads.
    m_worker->moveToThread(m_thread.get());
    // Deletes the worker, and with it the server and sockets, as its thread finishes.
    QObject::connect(m_thread.get(), &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
    // Waits until the worker listens, so m_port is set before url() can be called and needs no
    // lock.
    QMetaObject::invokeMethod(
        m_worker, [this, tls] { m_port = m_worker->listen(tls); }, Qt::BlockingQueuedConnection);
}

HttpTestServer::~HttpTestServer()
{
    // Has to run while the event loop is still alive, since a blocking call into a stopped thread
    // would not return. Waiting afterwards keeps the members in place until the worker, which
    // points back here, has gone.
    QMetaObject::invokeMethod(
        m_worker, [this] { m_worker->shutDown(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

QUrl HttpTestServer::url(const QString &pathAndQuery) const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2")
                    .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(m_port) +
                pathAndQuery);
}

// Replaces an earlier reply for the same key and may be called while the server runs. A request
// that is already waiting out its delay keeps the reply it was given.
void HttpTestServer::setReply(const QString &pathOrTarget, const Reply &reply)
{
    QMutexLocker lock(&m_mutex);
    m_replies.insert(pathOrTarget, reply);
}

QList<HttpTestServer::Request> HttpTestServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    // The copy is made under the lock, so the test can walk it while further requests arrive.
    return m_requests;
}

HttpTestServer::Reply HttpTestServer::replyFor(const QByteArray &target) const
{
    const qsizetype query = target.indexOf('?');
    const QString path = QString::fromUtf8(query < 0 ? target : target.left(query));
    QMutexLocker lock(&m_mutex);
    // A reply for the full target wins over one for the path. With "/a" and "/a?x=1" set, "/a?x=2"
    // gets the reply for "/a"; a target matching neither gets a 404.
    if (const auto exact = m_replies.constFind(QString::fromUtf8(target));
        exact != m_replies.cend())
        return *exact;
    return m_replies.value(path, Reply::withStatus(404, "not found"));
}

void HttpTestServer::record(const Request &request)
{
    QMutexLocker lock(&m_mutex);
    m_requests.append(request);
    // The count rises before the comparison, so two overlapping requests give 1 and then 2. The
    // maximum stays when the count falls again.
    m_maxPendingRequests = std::max(m_maxPendingRequests, ++m_pendingRequests);
}

int HttpTestServer::maxPendingRequests() const
{
    QMutexLocker lock(&m_mutex);
    return m_maxPendingRequests;
}

void HttpTestServer::answered()
{
    QMutexLocker lock(&m_mutex);
    // Runs once for each recorded request whose delay is over, just before the answer is sent, so
    // the count covers waiting and not transfer time.
    --m_pendingRequests;
}

QUrl HttpTestServer::refusedUrl(const QString &pathAndQuery)
{
    // A port bound but never listened on: connecting is refused, and since the socket stays
    // open for the rest of the process, no server of a test running alongside (ctest runs
    // many at once) can be handed the same port and answer instead.
    static const quint16 port = [] {
        // Close-on-exec keeps programs started by the tests from inheriting the socket.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // The port is left at zero by the initialisation, so bind picks a free one and getsockname
        // reads it back. Address and port are in network byte order, hence the conversions.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            qFatal("no loopback port for a refused connection");
        return ntohs(address.sin_port);
    }();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port) + pathAndQuery);
}

} // namespace archvane::test
