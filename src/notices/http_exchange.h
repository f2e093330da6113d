#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace lc::notices {

struct HttpCall
{
    QByteArray method; // "GET" or "POST"
    QUrl url;          // http or https
    std::optional<QByteArray> json_body;
    QByteArray key; // sent as X-KIVO-Key when not empty, and only to the origin of url
    double timeout_s = 8;
};

struct HttpOutcome
{
    QByteArray body;           // the whole body of a 2xx answer
    QString error;             // empty on success, else one line
    std::optional<int> status; // set when the answer had a status outside 2xx

    bool ok() const { return error.isEmpty(); }
};

inline constexpr int MAX_REDIRECTS = 10;
// Answers above this are refused before they can exhaust memory; real notice lists are a few KiB.
inline constexpr qint64 MAX_ANSWER_BYTES = 16 * 1024 * 1024;
// The time-out bounds each wait for data; a service that drips a byte per wait is cut off here.
inline constexpr int WHOLE_CALL_TIMEOUTS = 4;

// One HTTP exchange, blocking the calling thread on its own network manager and event loop. GET
// follows up to MAX_REDIRECTS redirects, never from https to http, dropping the key for any other
// origin; POST follows none. Certificates are verified. QThread::quit() of the calling thread cuts
// the exchange short, and any later one on that thread fails at once: that is how a worker's owner
// ends a request that hangs.
HttpOutcome http_exchange(const HttpCall &call);

} // namespace lc::notices
