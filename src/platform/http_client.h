#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QObject;

namespace archvane {

// What one GET ended with. A transport failure (no connection, time-out, TLS, a body over
// its bound) carries its reason text; an HTTP error status is not a transport failure.
struct HttpResponse {
    std::optional<int> statusCode; // absent for non-HTTP answers (file URLs) and failures
    QByteArray body;
    std::optional<QString> transportError;

    bool isSuccessStatus() const { return statusCode && *statusCode >= 200 && *statusCode <= 299; }
};

// The time-out (of a transfer that makes no progress) and the largest body a request accepts.
struct RequestLimits {
    std::chrono::milliseconds timeout;
    qint64 maxBodyBytes;
};

// One asynchronous GET without body or extra header fields, through the one shared
// network manager of the UI thread: default cache policy, redirects followed unless they
// lower the security, TLS verified. The body is read up to maxBodyBytes; a larger one ends
// as a transport failure instead of filling memory. May be called from any thread; done
// runs in the thread of context, and never once context is gone.
void httpGet(const QUrl &url, std::chrono::milliseconds timeout, qint64 maxBodyBytes,
             QObject *context, std::function<void(const HttpResponse &)> done);

inline void httpGet(const QUrl &url, const RequestLimits &limits, QObject *context,
                    std::function<void(const HttpResponse &)> done)
{
    httpGet(url, limits.timeout, limits.maxBodyBytes, context, std::move(done));
}

} // namespace archvane
