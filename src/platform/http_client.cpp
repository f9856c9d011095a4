#include "platform/http_client.h"

#include "platform/strings.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>

#include <memory>

namespace archvane {
namespace {

// Created on first use in the UI thread and owned by the application object.
QNetworkAccessManager *sharedManager()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    return manager;
}

// Errors Qt derives from an HTTP status that did arrive; those are answers, not failures.
bool isStatusError(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ContentAccessDenied &&
            error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError &&
            error <= QNetworkReply::UnknownServerError);
}

QString bodyTooLargeReason(qint64 maxBodyBytes)
{
    return localized("Die Antwort ist größer als %1 Bytes.", QString::number(maxBodyBytes));
}

// Qt ends a transfer whose time-out ran out by cancelling it ("Operation canceled"), which
// would tell the user nothing; we cancel only for our own reasons and say so ourselves.
QString transportReason(const QNetworkReply &reply)
{
    if (reply.error() == QNetworkReply::OperationCanceledError ||
        reply.error() == QNetworkReply::TimeoutError)
        return localized("Zeitüberschreitung bei der Anforderung.");
    return reply.errorString();
}

struct Transfer {
    QByteArray body;
    bool bodyTooLarge = false;
    bool contextGone = false;
};

void startGet(const QUrl &url, std::chrono::milliseconds timeout, qint64 maxBodyBytes,
              const QPointer<QObject> &context, std::function<void(const HttpResponse &)> done)
{
    if (!context)
        return;
    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(timeout.count()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = sharedManager()->get(request);
    auto transfer = std::make_shared<Transfer>();

    auto refuseBody = [reply, transfer] {
        transfer->bodyTooLarge = true;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [=] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBodyBytes)
            refuseBody();
    });
    auto readAvailable = [=] {
        if (transfer->bodyTooLarge || !reply->isOpen())
            return;
        if (transfer->body.size() + reply->bytesAvailable() > maxBodyBytes) {
            refuseBody();
            return;
        }
        transfer->body.append(reply->readAll());
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, readAvailable);
    QObject::connect(context, &QObject::destroyed, reply, [reply, transfer] {
        transfer->contextGone = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [=, done = std::move(done)] {
        reply->deleteLater();
        readAvailable();
        if (transfer->contextGone || !context)
            return;
        HttpResponse response;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid())
            response.statusCode = status.toInt();
        if (transfer->bodyTooLarge) {
            response.transportError = bodyTooLargeReason(maxBodyBytes);
        } else if (reply->error() != QNetworkReply::NoError &&
                   !(response.statusCode && isStatusError(reply->error()))) {
            response.transportError = transportReason(*reply);
        }
        if (response.transportError)
            response.statusCode.reset();
        else
            response.body = std::move(transfer->body);
        QMetaObject::invokeMethod(context, [done, response] { done(response); });
    });
}

} // namespace

void httpGet(const QUrl &url, std::chrono::milliseconds timeout, qint64 maxBodyBytes,
             QObject *context, std::function<void(const HttpResponse &)> done)
{
    QCoreApplication *app = QCoreApplication::instance();
    Q_ASSERT(app);
    QPointer<QObject> guard(context);
    if (QThread::currentThread() == app->thread()) {
        startGet(url, timeout, maxBodyBytes, guard, std::move(done));
        return;
    }
    QMetaObject::invokeMethod(
        app,
        [url, timeout, maxBodyBytes, guard, done = std::move(done)]() mutable {
            startGet(url, timeout, maxBodyBytes, guard, std::move(done));
        },
        Qt::QueuedConnection);
}

} // namespace archvane
