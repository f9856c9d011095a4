// The transfer thread: one libcurl multi handle that runs every GET of the process. libcurl
// parses the answers strictly (chunk sizes, lengths, encodings), refuses other schemes for
// requests and redirects, and never reads ahead of us: each piece of the body passes through
// onBody, which holds the size bound, into a BodyBuffer, so a body costs about its size.
// The time bounds are kept here, to the millisecond.
#include "platform/curl_transfers.h"

#include "platform/body_buffer.h"
#include "platform/strings.h"
#include "platform/system_proxy.h"

#include <QByteArrayView>
#include <QList>

#include <algorithm>
#include <chrono>
#include <curl/curl.h>
#include <mutex>
#include <thread>
#include <vector>

namespace archvane {
namespace {

using Clock = std::chrono::steady_clock;

// Status line and header fields of all answers of one request (redirects included); real
// ones are a few kilobytes.
constexpr qint64 kMaxHeadBytes = 64 * 1024;
constexpr long kMaxRedirects = 10;
// How long the thread sleeps when nothing is due; new orders and stop wake it earlier.
constexpr std::chrono::milliseconds kIdleWait{60'000};

QString timedOutReason() { return localized("Zeitüberschreitung bei der Anforderung."); }

QString bodyTooLargeReason(qint64 maxBodyBytes)
{
    return localized("Die Antwort ist größer als %1 Bytes.", QString::number(maxBodyBytes));
}

// One request in flight, owned by the transfer thread.
struct Transfer {
    explicit Transfer(TransferOrder o) : order(std::move(o)) {}
    ~Transfer() { curl_easy_cleanup(easy); }
    Transfer(const Transfer &) = delete;
    Transfer &operator=(const Transfer &) = delete;

    // Stops the transfer for a reason of our own; the return value makes libcurl abort.
    size_t refuse(QString reason)
    {
        if (!refusal)
            refusal = std::move(reason);
        return 0;
    }

    Clock::time_point dueAt() const
    {
        return std::min(started + order.limits.deadline, lastProgress + order.limits.idleTimeout);
    }

    TransferOrder order;
    CURL *easy = nullptr;
    Clock::time_point started = Clock::now();
    Clock::time_point lastProgress = started;
    BodyBuffer body;
    qint64 headBytes = 0;
    QByteArray contentLength; // of the current answer; empty until it has one
    int encodings = 0;        // content codings of the current answer, identity not counted
    std::optional<QString> refusal;
    char error[CURL_ERROR_SIZE] = {};
};

// The value of a header line "Name: value\r\n" when its name is name (any case).
std::optional<QByteArrayView> headerValue(QByteArrayView line, QByteArrayView name)
{
    if (line.size() <= name.size() || line.at(name.size()) != ':' ||
        line.first(name.size()).compare(name, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return line.sliced(name.size() + 1).trimmed();
}

size_t onHeader(char *data, size_t size, size_t count, void *user)
{
    auto *transfer = static_cast<Transfer *>(user);
    const size_t length = size * count;
    transfer->lastProgress = Clock::now();
    transfer->headBytes += static_cast<qint64>(length);
    if (transfer->headBytes > kMaxHeadBytes)
        return transfer->refuse(localized("Der Kopf der Antwort ist größer als %1 Bytes.",
                                          QString::number(kMaxHeadBytes)));
    const QByteArrayView line(data, static_cast<qsizetype>(length));
    if (line.startsWith("HTTP/")) {
        // The next answer (after a redirect or an interim one): only the last one's body counts.
        transfer->contentLength.clear();
        transfer->encodings = 0;
        transfer->body.clear();
        return length;
    }
    // One layer of gzip or deflate, as asked for: their window is 32 KiB. Anything else is
    // refused before libcurl makes a decoder for it (zstd's window may be 128 MiB, and each
    // layer more multiplies what a few bytes expand to).
    if (const auto value = headerValue(line, "content-encoding")) {
        for (const QByteArray &part : value->toByteArray().split(',')) {
            const QByteArray coding = part.trimmed().toLower();
            if (coding.isEmpty() || coding == "identity")
                continue;
            if ((coding != "gzip" && coding != "x-gzip" && coding != "deflate") ||
                ++transfer->encodings > 1)
                return transfer->refuse(
                    localized("Die Antwort ist in einer Kodierung, die nicht angenommen wird."));
        }
    }
    // libcurl takes one of several lengths and cuts the body to it; differing lengths mean
    // that the framing cannot be trusted.
    if (const auto value = headerValue(line, "content-length")) {
        for (const QByteArray &part : value->toByteArray().split(',')) {
            const QByteArray trimmed = part.trimmed();
            if (!transfer->contentLength.isEmpty() && transfer->contentLength != trimmed)
                return transfer->refuse(
                    localized("Widersprüchliche Content-Length-Angaben in der Antwort."));
            transfer->contentLength = trimmed;
        }
    }
    return length;
}

size_t onBody(char *data, size_t size, size_t count, void *user)
{
    auto *transfer = static_cast<Transfer *>(user);
    const auto length = static_cast<qsizetype>(size * count);
    transfer->lastProgress = Clock::now();
    const qint64 bound = transfer->order.limits.maxBodyBytes;
    if (transfer->body.size() + length > bound)
        return transfer->refuse(bodyTooLargeReason(bound));
    transfer->body.append(data, length);
    return static_cast<size_t>(length);
}

int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<Transfer *>(user)->order.cancelled->load() ? 1 : 0;
}

// The reason text of a failed transfer.
QString failureReason(const Transfer &transfer, CURLcode code)
{
    if (transfer.refusal)
        return *transfer.refusal;
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return timedOutReason();
    case CURLE_FILESIZE_EXCEEDED:
        return bodyTooLargeReason(transfer.order.limits.maxBodyBytes);
    case CURLE_COULDNT_CONNECT: {
        // The system's own words ("Connection refused", in the start-up language), without
        // address and port.
        long systemError = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_OS_ERRNO, &systemError);
        if (systemError != 0)
            return systemErrorText(static_cast<int>(systemError));
        break;
    }
    default:
        break;
    }
    return QString::fromUtf8(transfer.error[0] ? transfer.error : curl_easy_strerror(code));
}

CURL *makeHandle(Transfer &transfer)
{
    CURL *easy = curl_easy_init();
    if (!easy)
        return nullptr;
    const QUrl &url = transfer.order.url;
    curl_easy_setopt(easy, CURLOPT_URL, url.toEncoded().constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects never lower the security: from https only to https.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR,
                     url.scheme() == QLatin1String("https") ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(transfer.order.limits.maxBodyBytes));
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    // The environment first: libcurl takes the proxy from http_proxy, https_proxy, all_proxy
    // and no_proxy as curl and git do. Without them, the system's proxy settings (macOS).
    // Through a proxy https is a tunnel, so the server's certificate is checked as on a
    // direct connection.
    if (const auto proxy = proxyOverride(url, systemProxySettings()))
        curl_easy_setopt(easy, CURLOPT_PROXY, proxy->constData());
    // Like OpenSSL's own programs: a certificate file named by SSL_CERT_FILE is what is
    // trusted (a company's own authority, say); otherwise the system's store. It is trusted
    // for a proxy spoken to over https as well.
    if (const QByteArray trusted = qgetenv("SSL_CERT_FILE"); !trusted.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, trusted.constData());
        curl_easy_setopt(easy, CURLOPT_PROXY_CAINFO, trusted.constData());
    }
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.error);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
    return easy;
}

class TransferThread {
public:
    static TransferThread &shared()
    {
        static TransferThread instance;
        return instance;
    }

    void start(TransferOrder order)
    {
        {
            std::lock_guard lock(m_mutex);
            m_orders.push_back(std::move(order));
        }
        curl_multi_wakeup(m_multi);
    }

    void wake() { curl_multi_wakeup(m_multi); }

private:
    TransferThread()
    {
        // The thread words its failures with localized(): its string table, made first,
        // is destroyed after this object at exit.
        (void)startupLanguage();
        curl_global_init(CURL_GLOBAL_DEFAULT);
        m_multi = curl_multi_init();
        m_thread = std::thread([this] { run(); });
    }

    // At process exit: transfers still running end without an answer.
    ~TransferThread()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        curl_multi_wakeup(m_multi);
        m_thread.join();
        for (const std::unique_ptr<Transfer> &transfer : m_transfers)
            curl_multi_remove_handle(m_multi, transfer->easy);
        m_transfers.clear();
        curl_multi_cleanup(m_multi);
        curl_global_cleanup();
    }

    void run()
    {
        while (takeOrders()) {
            int running = 0;
            curl_multi_perform(m_multi, &running);
            int left = 0;
            while (CURLMsg *message = curl_multi_info_read(m_multi, &left)) {
                if (message->msg != CURLMSG_DONE)
                    continue;
                Transfer *transfer = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
                finish(transfer, message->data.result);
            }
            endOverdue();
            curl_multi_poll(m_multi, nullptr, 0, static_cast<int>(waitTime().count()), nullptr);
        }
    }

    // Adds the new orders; false once the thread is to stop.
    bool takeOrders()
    {
        std::vector<TransferOrder> orders;
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return false;
            orders.swap(m_orders);
        }
        for (TransferOrder &order : orders) {
            auto transfer = std::make_unique<Transfer>(std::move(order));
            transfer->easy = makeHandle(*transfer);
            if (!transfer->easy || curl_multi_add_handle(m_multi, transfer->easy) != CURLM_OK) {
                HttpResponse response;
                response.transportError =
                    QString::fromUtf8(curl_easy_strerror(CURLE_OUT_OF_MEMORY));
                transfer->order.finished(response);
                continue;
            }
            m_transfers.push_back(std::move(transfer));
        }
        return true;
    }

    // Cancelled transfers end silently, the ones past their time with the time-out.
    void endOverdue()
    {
        const Clock::time_point now = Clock::now();
        QList<Transfer *> overdue;
        for (const std::unique_ptr<Transfer> &transfer : m_transfers) {
            if (transfer->order.cancelled->load() || transfer->dueAt() <= now)
                overdue.append(transfer.get());
        }
        for (Transfer *transfer : overdue) {
            if (!transfer->order.cancelled->load())
                transfer->refuse(timedOutReason());
            finish(transfer, CURLE_OPERATION_TIMEDOUT);
        }
    }

    std::chrono::milliseconds waitTime() const
    {
        const Clock::time_point now = Clock::now();
        std::chrono::milliseconds wait = kIdleWait;
        for (const std::unique_ptr<Transfer> &transfer : m_transfers) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(transfer->dueAt() - now);
            wait = std::clamp(left, std::chrono::milliseconds(0), wait);
        }
        return wait;
    }

    void finish(Transfer *done, CURLcode code)
    {
        curl_multi_remove_handle(m_multi, done->easy);
        const auto it =
            std::find_if(m_transfers.begin(), m_transfers.end(),
                         [done](const auto &transfer) { return transfer.get() == done; });
        std::unique_ptr<Transfer> transfer = std::move(*it);
        m_transfers.erase(it);
        if (transfer->order.cancelled->load())
            return;
        HttpResponse response;
        if (code != CURLE_OK || transfer->refusal) {
            response.transportError = failureReason(*transfer, code);
        } else {
            long status = 0;
            curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
            response.statusCode = static_cast<int>(status);
            response.body = transfer->body.take();
        }
        transfer->order.finished(std::move(response));
    }

    std::mutex m_mutex;
    std::vector<TransferOrder> m_orders; // guarded by m_mutex
    bool m_stopping = false;             // guarded by m_mutex
    CURLM *m_multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> m_transfers; // only on the thread
    std::thread m_thread;
};

} // namespace

void startTransfer(TransferOrder order) { TransferThread::shared().start(std::move(order)); }

void wakeTransfers() { TransferThread::shared().wake(); }

} // namespace archvane
