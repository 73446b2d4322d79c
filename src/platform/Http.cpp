#include "platform/Http.h"

#include <memory>

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>

namespace platform {

namespace {

const QByteArray kAccept = QByteArrayLiteral("text/html, */*");
const QByteArray kDownloadAgent = QByteArrayLiteral("WebCopy");
//! A chain longer than this is a loop or a misconfigured server, not an answer.
constexpr int kMaxRedirects = 5;

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

//! Aborts and frees a reply that may still be running, so nothing of it outlives the call.
struct ReplyDeleter
{
    void operator()(QNetworkReply* reply) const
    {
        reply->disconnect();
        reply->abort();
        delete reply;
    }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

//! One GET of \a url, and of the addresses it redirects to, with the body of the final answer written
//! into \a sink. Returns true only for a complete 2xx answer within the limits.
bool fetch(QUrl url, const QByteArray& userAgent, const Http::Limits& limits, QIODevice& sink)
{
    // A manager per call: nothing is shared between calls or threads, and a nested call made while an
    // outer one waits cannot disturb it.
    QNetworkAccessManager manager;
    QElapsedTimer elapsed;
    elapsed.start();

    for (int hop = 0; hop <= kMaxRedirects; ++hop) {
        if (!Http::isWebAddress(url))
            return false;
        const qint64 remaining = limits.timeoutMs - elapsed.elapsed();
        if (remaining <= 0)
            return false;

        QNetworkRequest request(url);
        // Redirects are followed here, so that each target is checked to be a web address as well.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setRawHeader("Accept", kAccept);
        if (!userAgent.isEmpty())
            request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);

        ReplyPtr reply(manager.get(request));
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        bool failed = false;
        qint64 received = 0;
        const auto fail = [&] {
            failed = true;
            loop.quit();
        };
        const auto status = [&] {
            return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        };

        QObject::connect(&timer, &QTimer::timeout, &loop, fail);
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > limits.maxBytes)
                fail();
        });
        const auto take = [&] {
            const QByteArray data = reply->readAll();
            received += data.size();
            if (received > limits.maxBytes) {
                fail();
                return;
            }
            // Only a successful answer is kept; the body of a redirect or an error page is dropped.
            const int code = status();
            if (code >= 200 && code < 300 && sink.write(data) != data.size())
                fail();
        };
        QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, take);

        timer.start(static_cast<int>(remaining));
        // The windows keep painting while the answer comes, but take no clicks or keys, so the user cannot
        // start another action half-way through this one.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (!failed && reply->bytesAvailable() > 0)
            take();
        if (failed || !reply->isFinished() || reply->error() != QNetworkReply::NoError)
            return false;

        const int code = status();
        if (code >= 200 && code < 300)
            return true;
        if (!isRedirect(code))
            return false;
        const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        if (target.isEmpty())
            return false;
        const QUrl next = url.resolved(target);
        // Never from an encrypted address to a plain one.
        if (url.scheme() == QLatin1String("https") && next.scheme() != QLatin1String("https"))
            return false;
        url = next;
    }
    return false;
}

} // namespace

bool Http::isWebAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

std::optional<QString> Http::get(const QUrl& url, const Limits& limits)
{
    QByteArray body;
    QBuffer sink(&body);
    sink.open(QIODevice::WriteOnly);
    if (!fetch(url, QByteArray(), limits, sink))
        return std::nullopt;
    return QString::fromUtf8(body);
}

bool Http::download(const QUrl& url, const QString& file, const Limits& limits)
{
    // The body goes into a temporary file beside the target that takes its place only when the whole
    // answer arrived, so a failure never leaves half an archive for the unpacking to find. An older file
    // of that name goes as well, for the same reason: after a failure there is nothing to unpack.
    QSaveFile out(file);
    out.setDirectWriteFallback(false);
    if (!isWebAddress(url) || !out.open(QIODevice::WriteOnly)) {
        QFile::remove(file);
        return false;
    }
    if (fetch(url, kDownloadAgent, limits, out) && out.commit())
        return true;
    // An uncommitted save file takes its temporary file with it.
    QFile::remove(file);
    return false;
}

} // namespace platform
