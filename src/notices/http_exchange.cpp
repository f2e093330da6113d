/*
 * Performs one HTTP call and blocks until it has a body or a one-line error, returned as a value.
 * http_exchange checks the call and then follows redirects itself, with one send_one per hop and a
 * single deadline shared by all hops. send_one runs a local event loop until the reply finishes or
 * a handler records a reason to stop, aborts an unfinished reply outside the loop, and turns the
 * reason into the outcome. Other events of the calling thread are delivered while that loop runs.
 */
#include "notices/http_exchange.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace lc::notices {

namespace {

// Why a reply was aborted by us; a transfer time-out aborts with the same error code as abort().
// Cancelled: the thread's owner ended the thread's event loops (QThread::quit) to end the thread.
enum class Stop { None, Status, TooLarge, Deadline, Cancelled };

struct HopResult
{
    HttpOutcome outcome;
    QUrl location; // resolved redirect target of a 3xx answer, if any
};

// Other 3xx answers, such as 304, are not followed and end as an error status.
bool is_redirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool is_web_scheme(const QUrl &url)
{
    return url.scheme() == u"http" || url.scheme() == u"https";
}

bool same_origin(const QUrl &a, const QUrl &b)
{
    // Filling in the scheme's default port makes an https URL without a port equal to the same one
    // with :443.
    const int default_port_a = a.scheme() == u"https" ? 443 : 80;
    const int default_port_b = b.scheme() == u"https" ? 443 : 80;
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(default_port_a) == b.port(default_port_b);
}

// The upper bound keeps the conversion within int: 3000000 s would be 3000000000 ms and becomes
// INT_MAX.
int to_milliseconds(double seconds)
{
    // A transfer time-out of 0 would mean "none", so the shortest is 1 ms.
    return int(std::clamp(seconds * 1000.0, 1.0, double(INT_MAX)));
}

QString one_line(QString text)
{
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    return text;
}

QString seconds_text(double seconds)
{
    return QString::number(seconds, 'g', 6);
}

QNetworkRequest make_request(const HttpCall &call, const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // This limit covers a stretch without any transfer, so an answer that trickles in can outlast
    // it; the deadline in send_one bounds the total.
    request.setTransferTimeout(to_milliseconds(call.timeout_s));
    request.setRawHeader("Accept", "application/json");
    // The comparison is with the call's first URL, not the previous hop, so a redirect to another
    // origin goes out without the key.
    if (!call.key.isEmpty() && same_origin(url, call.url)) {
        request.setRawHeader("X-KIVO-Key", call.key);
    }
    if (call.json_body) {
        request.setRawHeader("Content-Type", "application/json; charset=utf-8");
    }
    return request;
}

// Gives 0 as long as no status has arrived, which the metaDataChanged handler must tell from an
// error status.
int status_of(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

QString status_text(const QNetworkReply *reply)
{
    const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    return one_line(QStringLiteral("HTTP %1 %2").arg(status_of(reply)).arg(reason).trimmed());
}

HopResult send_one(QNetworkAccessManager &manager, const HttpCall &call, const QUrl &url,
                   const QDeadlineTimer &deadline)
{
    const QNetworkRequest request = make_request(call, url);
    // The reply is a child of the manager and lives until http_exchange returns, longer than the
    // locals here.
    QNetworkReply *reply = call.json_body ? manager.post(request, *call.json_body) : manager.get(request);
    Stop stop = Stop::None;
    HopResult hop;
    QEventLoop loop;
    // Aborting inside the reply's own signal makes Qt report the error twice; leave the loop and
    // abort from outside.
    const auto abort_for = [&](Stop reason) {
        // The first reason wins; a later signal cannot replace it.
        if (stop == Stop::None) {
            stop = reason;
            loop.quit();
        }
    };
    // With loop as their context these connections end when it is destroyed, so no later signal of
    // the reply reaches the captured locals.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Headers decide early: an error status's body is never read, an oversized body never fetched.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        const int status = status_of(reply);
        if (status != 0 && (status < 200 || status > 299)) {
            hop.outcome.status = status;
            hop.outcome.error = status_text(reply);
            if (reply->hasRawHeader("Location")) {
                hop.location = url.resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
            }
            abort_for(Stop::Status);
        } else if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > MAX_ANSWER_BYTES) {
            abort_for(Stop::TooLarge);
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        // Nothing is read before the end, so bytesAvailable() is the whole body so far. This
        // catches an answer without a Content-Length, which counts as 0 in the header check.
        if (reply->bytesAvailable() > MAX_ANSWER_BYTES) {
            abort_for(Stop::TooLarge);
        }
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, [&] { abort_for(Stop::Deadline); });
    // A deadline already past leaves 0 ms, raised to 1, so the hop ends almost at once.
    guard.start(std::max<qint64>(1, deadline.remainingTime()));
    // A finished signal sent before exec() cannot quit the loop, which would then run until the
    // guard fires.
    if (!reply->isFinished()) {
        loop.exec();
    }
    if (!reply->isFinished()) {
        reply->abort();
        if (stop == Stop::None) {
            stop = Stop::Cancelled;
        }
    }

    // Our own reason is looked at before reply->error(), because abort() also leaves
    // OperationCanceledError. Once these cases have returned, that error can be read as the
    // transfer time-out.
    switch (stop) {
    case Stop::Status:
        return hop;
    case Stop::TooLarge:
        hop.outcome.error = QStringLiteral("answer larger than %1 bytes").arg(MAX_ANSWER_BYTES);
        return hop;
    case Stop::Cancelled:
        hop.outcome.error = QStringLiteral("cancelled: the thread is ending");
        return hop;
    case Stop::Deadline:
        hop.outcome.error = QStringLiteral("no complete answer within %1 s")
                                .arg(seconds_text(call.timeout_s * WHOLE_CALL_TIMEOUTS));
        return hop;
    case Stop::None:
        break;
    }
    if (reply->error() == QNetworkReply::OperationCanceledError) {
        hop.outcome.error = QStringLiteral("timed out after %1 s").arg(seconds_text(call.timeout_s));
    } else if (reply->error() != QNetworkReply::NoError) {
        hop.outcome.error = one_line(reply->errorString());
    } else {
        // The status stays unset on success; it is filled only for an answer outside 200-299.
        hop.outcome.body = reply->readAll();
    }
    return hop;
}

// Keeps the status and joins both texts, as in "redirect from https to http refused (HTTP 302
// Found)".
HttpOutcome refused(const HttpOutcome &answer, const QString &why)
{
    HttpOutcome outcome;
    outcome.status = answer.status;
    outcome.error = why + QStringLiteral(" (") + answer.error + u')';
    return outcome;
}

HttpOutcome failed(const QString &why)
{
    return HttpOutcome{{}, why, std::nullopt};
}

} // namespace

HttpOutcome http_exchange(const HttpCall &call)
{
    if (!call.url.isValid()) {
        return failed(QStringLiteral("invalid URL: ") + one_line(call.url.errorString()));
    }
    // The network manager would also read file: and data: URLs; a notice service is on the web.
    if (!is_web_scheme(call.url)) {
        return failed(QStringLiteral("URL scheme \"%1\" is neither http nor https").arg(call.url.scheme()));
    }
    if (call.timeout_s <= 0) {
        return failed(QStringLiteral("time-out %1 s is not positive").arg(seconds_text(call.timeout_s)));
    }
    // Started once before the first hop, so each redirect uses up part of the same time.
    const QDeadlineTimer deadline(qint64(to_milliseconds(call.timeout_s * WHOLE_CALL_TIMEOUTS)));
    QNetworkAccessManager manager;
    QUrl url = call.url;
    for (int redirects = 0;; ++redirects) {
        HopResult hop = send_one(manager, call, url, deadline);
        // A redirect answer to any other method, or one without a usable Location, is returned as
        // an error status.
        const bool follow = call.method == "GET" && hop.outcome.status && is_redirect(*hop.outcome.status) &&
                            hop.location.isValid();
        if (!follow) {
            return hop.outcome;
        }
        // With a limit of 3, four requests can go out, and a redirect in the fourth answer is
        // refused.
        if (redirects == MAX_REDIRECTS) {
            return refused(hop.outcome, QStringLiteral("more than %1 redirects").arg(MAX_REDIRECTS));
        }
        if (!is_web_scheme(hop.location)) {
            return refused(hop.outcome, QStringLiteral("redirect to a scheme other than http or https"));
        }
        // The opposite step, from http to https, is followed, but as a different origin it gets no
        // key.
        if (url.scheme() == u"https" && hop.location.scheme() == u"http") {
            return refused(hop.outcome, QStringLiteral("redirect from https to http refused"));
        }
        url = hop.location;
    }
}

} // namespace lc::notices
