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
    std::optional<int> statusCode; // absent for transport failures
    QByteArray body;
    std::optional<QString> transportError;

    bool isSuccessStatus() const { return statusCode && *statusCode >= 200 && *statusCode <= 299; }
};

// The bounds of one request. idleTimeout ends a transfer that makes no progress (nothing
// arrives for that long, from the start on); deadline ends every request that has not
// finished by then, however steadily it trickles; a body over maxBodyBytes ends it too.
struct RequestLimits {
    std::chrono::milliseconds idleTimeout;
    std::chrono::milliseconds deadline;
    qint64 maxBodyBytes;
};

// Whether httpGet requests a URL: an absolute http or https URL with a host.
bool isWebUrl(const QUrl &url);

// One asynchronous GET without body or extra header fields: redirects followed unless they
// lower the security or leave http(s), TLS verified, every other scheme refused. The body
// is read up to maxBodyBytes; a larger one ends as a transport failure instead of filling
// memory, and so does an answer whose framing is broken. May be called from any thread;
// done runs in the thread of context, never inside this call and never once context is gone.
void httpGet(const QUrl &url, const RequestLimits &limits, QObject *context,
             std::function<void(const HttpResponse &)> done);

} // namespace archvane
