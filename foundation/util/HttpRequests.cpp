/*
 * Runs an HTTP GET or POST as a blocking call on top of Qt's asynchronous network classes.
 * HttpRequest checks the URL, starts the request and runs a local event loop until the reply
 * finishes or a timer sees the cancel flag; meanwhile readyRead appends the body to result. After
 * the loop the order matters: cancellation first, then the HTTP status, then network errors, and
 * last the remaining bytes. The POST headers are shared by all threads behind a mutex.
 */
#include "foundation/util/HttpRequests.h"

#include <QEventLoop>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace harlock {

namespace {

QMutex headersMutex;
// Call only with headersMutex held; the public functions copy the value under it.
QByteArray& postHeaders()
{
    static QByteArray headers("Content-Type: application/x-www-form-urlencoded");
    return headers;
}

} // namespace

QByteArray HttpPostHeaders()
{
    QMutexLocker lock(&headersMutex);
    return postHeaders();
}

void SetHttpPostHeaders(const QByteArray& headers)
{
    QMutexLocker lock(&headersMutex);
    postHeaders() = headers;
}

void HttpRequest(const QByteArray& url, const QByteArray& postData, bool isGet, QByteArray& result,
                 const std::atomic<bool>* cancelFlag, const THttpProgress& progress, void* thread)
{
    result.clear();
    const QUrl target(QString::fromUtf8(url), QUrl::StrictMode);
    if (!target.isValid() || target.host().isEmpty() ||
        (target.scheme() != QLatin1String("http") && target.scheme() != QLatin1String("https")))
        throw TZHttpException(QStringLiteral("http: invalid URL %1").arg(QString::fromUtf8(url)), -1);

    // A manager may be used only in the thread it belongs to, so each call makes its own.
    QNetworkAccessManager manager;
    QNetworkRequest request(target);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray("Tolv"));
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // Declared after the manager so that it is destroyed first; otherwise the manager would delete
    // the reply, its child, before this pointer does.
    std::unique_ptr<QNetworkReply> reply;
    if (isGet) {
        reply.reset(manager.get(request));
    } else {
        for (const QByteArray& line : HttpPostHeaders().split('\n')) {
            const qsizetype colon = line.indexOf(':');
            // The first colon splits the line, so "X: a:b" gives the value "a:b"; a line without a
            // name is skipped.
            if (colon > 0)
                request.setRawHeader(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
        }
        reply.reset(manager.post(request, postData));
    }

    QEventLoop loop;
    bool cancelled = false;
    int64_t contentLength = 0;
    auto report = [&] {
        if (progress)
            progress(thread, result.size(), contentLength);
    };
    auto readAvailable = [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            contentLength = length.toLongLong();
        while (reply->bytesAvailable() > 0) {
            report();
            // Small pieces let the flag be checked between reads.
            result += reply->read(cancelFlag ? 10000 : reply->bytesAvailable());
            if (cancelFlag && cancelFlag->load())
                break;
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status <= 299)
            readAvailable();
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer cancelTimer;
    if (cancelFlag) {
        // The flag cannot wake the loop, so the timer polls it every 20 ms; this also ends a
        // transfer in which no data arrives.
        QObject::connect(&cancelTimer, &QTimer::timeout, &loop, [&] {
            if (cancelFlag->load()) {
                cancelled = true;
                loop.quit();
            }
        });
        cancelTimer.start(20);
    }
    // A reply that has already finished will not emit the signal again, and the loop would wait
    // for it forever.
    if (!reply->isFinished())
        loop.exec();

    if (cancelled) {
        reply->abort();
        report();
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Tested before error(), because Qt reports a 404 as an error too, and ErrorCode would then
    // hold Qt's number instead of 404.
    if (status > 299) {
        const QByteArray text =
            reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
        result = text;
        throw TZHttpException(QStringLiteral("http: %1 %2").arg(status).arg(QString::fromUtf8(text)),
                              status);
    }
    if (reply->error() != QNetworkReply::NoError) {
        QString message = reply->errorString().left(256);
        if (message.isEmpty())
            message = QStringLiteral("unknown error");
        throw TZHttpException(QStringLiteral("http: ") + message, int32_t(reply->error()));
    }
    readAvailable();
    report();
}

void HttpGet(const QByteArray& url, const std::atomic<bool>* cancelFlag, QByteArray& result,
             const THttpProgress& progress, void* thread)
{
    HttpRequest(url, QByteArray(), true, result, cancelFlag, progress, thread);
}

} // namespace harlock
