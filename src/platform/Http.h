#pragma once

#include <optional>

#include <QString>
#include <QUrl>

namespace platform {

//! The bounds of one request. Outside the class, so its defaults can serve as default arguments there.
struct HttpLimits
{
    //! Longest wait for the whole answer, connection included.
    int timeoutMs = 5000;
    //! Largest answer accepted; a longer one is a failure.
    qint64 maxBytes = 20 * 1024 * 1024;
};

//! Plain HTTP requests for the update check. Every request is bounded in time and size, and only web
//! addresses (http, https) are asked for: anything else counts as a failure. While a request waits the
//! caller's windows keep painting.
class Http
{
public:
    using Limits = HttpLimits;

    Http() = delete;

    //! True for an http or https address with a host.
    static bool isWebAddress(const QUrl& url);

    //! The body of a GET of \a url as UTF-8 text, or nothing on any failure: an address that is not a web
    //! address, a network or HTTP error, a time-out, an answer over the size limit.
    static std::optional<QString> get(const QUrl& url, const Limits& limits = Limits());

    //! Saves the body of a GET of \a url, sent with the user agent "WebCopy", as \a file (replaced).
    //! Returns false on any failure of get(); then \a file is not there.
    static bool download(const QUrl& url, const QString& file, const Limits& limits = Limits());
};

} // namespace platform
