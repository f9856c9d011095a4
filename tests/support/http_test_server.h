#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class QThread;

namespace archvane::test {

class HttpTestServerWorker;

// A small HTTP/1.1 server on 127.0.0.1 with canned answers, for network tests that must
// never leave the machine. It runs in a thread of its own, so it answers even while a test
// blocks (for instance waiting for a child process). One connection per request.
// Creates the test application object when there is none yet (test_application.h).
class HttpTestServer {
public:
    struct Reply {
        enum class Mode {
            complete,       // status line, headers, Content-Length and the body
            dropConnection, // closes the connection without sending anything
            raw,            // the bytes of body exactly as given, nothing added; then `after`
        };
        // What a raw answer does once its bytes are out.
        enum class After {
            close,      // closes the connection
            hold,       // keeps it open silently until the client leaves
            repeatTail, // sends tail again and again (every tailInterval) until the client leaves
        };
        Mode mode = Mode::complete;
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        std::chrono::milliseconds delay{0}; // before the first byte is sent
        After after = After::close;
        QByteArray tail;
        std::chrono::milliseconds tailInterval{0}; // 0: as fast as the client reads

        static Reply ok(const QByteArray &body);
        static Reply withStatus(int status, const QByteArray &body = {});
        static Reply redirect(int status, const QUrl &location);
        static Reply slow(std::chrono::milliseconds delay, const QByteArray &body);
        static Reply dropConnection();
        // Bytes that need not be HTTP at all, sent as they are.
        static Reply raw(const QByteArray &bytes, After after = After::close,
                         const QByteArray &tail = {},
                         std::chrono::milliseconds tailInterval = std::chrono::milliseconds(0));
        // 200 with a body that goes on until the client leaves.
        static Reply endless();
        // An endless body that announces a Content-Length.
        static Reply endlessWithLength(qint64 declaredLength);
    };

    struct Request {
        QByteArray method;
        QByteArray target; // path and query exactly as sent
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
    };

    // A certificate and its key (PEM files) for serving https instead of http.
    struct Tls {
        QString certificateFile;
        QString keyFile;
    };

    explicit HttpTestServer(const std::optional<Tls> &tls = std::nullopt);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer &) = delete;
    HttpTestServer &operator=(const HttpTestServer &) = delete;

    quint16 port() const { return m_port; }
    // http://127.0.0.1:PORT (https:// with Tls) followed by the path (and query).
    QUrl url(const QString &pathAndQuery = QStringLiteral("/")) const;
    // The answer for a target: a reply set for the exact path and query wins over one set
    // for the path alone; everything else gets 404.
    void setReply(const QString &pathOrTarget, const Reply &reply);
    QList<Request> requests() const;
    // The most requests that had arrived and were not yet answered at the same time so far.
    int maxPendingRequests() const;

    // A loopback address where nothing listens: connecting to it is refused. The same port
    // for the whole process.
    static QUrl refusedUrl(const QString &pathAndQuery = QStringLiteral("/"));

private:
    friend class HttpTestServerWorker;
    Reply replyFor(const QByteArray &target) const;
    void record(const Request &request);
    void answered();

    mutable QMutex m_mutex;
    QMap<QString, Reply> m_replies;
    QList<Request> m_requests;
    int m_pendingRequests = 0;
    int m_maxPendingRequests = 0;
    quint16 m_port = 0;
    bool m_tls = false;
    std::unique_ptr<QThread> m_thread;
    HttpTestServerWorker *m_worker = nullptr; // lives in m_thread
};

} // namespace archvane::test
