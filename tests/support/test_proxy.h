#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace archvane::test {

// A forward proxy on 127.0.0.1 as networks of companies run them: a plain request comes by
// its absolute address ("GET http://127.0.0.1:8080/x HTTP/1.1") and is passed on, https
// comes through a tunnel (CONNECT), so the proxy never sees inside it. It reaches only the
// loopback address, runs on threads of its own and notes the first line of every request.
class TestProxy {
public:
    TestProxy();
    ~TestProxy();
    TestProxy(const TestProxy &) = delete;
    TestProxy &operator=(const TestProxy &) = delete;

    QString url() const; // "http://127.0.0.1:PORT"
    QList<QByteArray> requestLines() const;

private:
    void acceptConnections();
    void serve(int client);

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;
    QList<QByteArray> m_requestLines;
    std::vector<std::thread> m_connections;
    std::thread m_acceptor;
};

} // namespace archvane::test
