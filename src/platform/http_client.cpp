#include "platform/http_client.h"

#include "platform/curl_transfers.h"

#include <QObject>

#include <mutex>

namespace archvane {
namespace {

// Carries one answer from the transfer thread into the thread of its context, and nowhere
// once the context is gone: its destruction clears the pointer under the same lock that
// posting the answer takes.
class Delivery {
public:
    Delivery(QObject *context, std::shared_ptr<std::atomic<bool>> cancelled)
        : m_context(context), m_cancelled(std::move(cancelled))
    {
    }

    // Watches the context; must be called before the transfer starts.
    void watch(const std::shared_ptr<Delivery> &self)
    {
        m_watch = QObject::connect(m_context, &QObject::destroyed, [self] { self->contextGone(); });
    }

    // On the transfer thread.
    void post(HttpResponse response, std::function<void(const HttpResponse &)> done,
              const std::shared_ptr<Delivery> &self)
    {
        std::lock_guard lock(m_mutex);
        if (!m_context)
            return;
        QMetaObject::invokeMethod(
            m_context,
            [self, response = std::move(response), done = std::move(done)] {
                QObject::disconnect(self->m_watch);
                done(response);
            },
            Qt::QueuedConnection);
    }

private:
    void contextGone()
    {
        {
            std::lock_guard lock(m_mutex);
            m_context = nullptr;
        }
        m_cancelled->store(true);
        wakeTransfers();
    }

    std::mutex m_mutex;
    QObject *m_context; // guarded by m_mutex
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    QMetaObject::Connection m_watch;
};

} // namespace

bool isWebUrl(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

void httpGet(const QUrl &url, const RequestLimits &limits, QObject *context,
             std::function<void(const HttpResponse &)> done)
{
    TransferOrder order;
    order.url = url;
    order.limits = limits;
    auto delivery = std::make_shared<Delivery>(context, order.cancelled);
    delivery->watch(delivery);
    order.finished = [delivery, done = std::move(done)](HttpResponse response) mutable {
        delivery->post(std::move(response), std::move(done), delivery);
    };
    startTransfer(std::move(order));
}

} // namespace archvane
