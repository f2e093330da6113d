/*
 * Turns calls on the notice service into HTTP requests, and the answers into notices or JSON
 * objects. Each request goes through _request, which forms the URL, runs the blocking exchange and
 * folds a failed exchange or unreadable JSON into an object whose "ok" is false, so callers need
 * test only that member. A successful fetch replaces _notices, from which popup_notices and
 * startup then read. The two POST calls first pass the write-key check and then send the device
 * fields along with the key.
 */
#include "notices/kivo_bridge_client.h"

#include "notices/bridge_error.h"
#include "notices/bridge_log.h"
#include "notices/device_identity.h"
#include "notices/http_exchange.h"

#include <QDir>
#include <QStringDecoder>

namespace lc::notices {

namespace {

QString without_trailing_slashes(QString url)
{
    while (url.endsWith(u'/')) {
        url.chop(1);
    }
    return url;
}

// ASCII ranges rather than QChar::isLetter, which would also accept letters of other scripts that
// no URL scheme may hold.
bool is_ascii_letter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// A letter, then letters, digits, "+", "." or "-", then ":".
bool has_scheme(const QString &address)
{
    if (address.isEmpty() || !is_ascii_letter(address.front())) {
        return false;
    }
    for (qsizetype i = 1; i < address.size(); ++i) {
        const QChar c = address.at(i);
        if (c == u':') {
            return true;
        }
        if (!is_ascii_letter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'.' && c != u'-') {
            return false;
        }
    }
    return false;
}

// Throws before anything is sent. StrictMode leaves a malformed address as an invalid QUrl instead
// of repairing it, and the message quotes at most 200 characters of the address.
QUrl form_url(const QString &address)
{
    if (!has_scheme(address)) {
        throw BridgeError("URL has no scheme: " + address.left(200).toStdString());
    }
    return QUrl(address, QUrl::StrictMode);
}

Json failure_object(const HttpOutcome &outcome)
{
    Json failure = Json::object();
    failure["ok"] = false;
    failure["error"] = outcome.error.toStdString();
    // Null when there was no status outside 2xx to report, as after a time-out or a 2xx body that
    // would not parse; a 404 answer gives 404.
    failure["status"] = outcome.status ? Json(*outcome.status) : Json(nullptr);
    return failure;
}

Json answer_json(const QByteArray &body)
{
    // An empty body becomes an empty object rather than a parse error. It has no "ok" member, so
    // ping reads it as false and fetch_notices as no notices.
    if (body.isEmpty()) {
        return Json::object();
    }
    // Invalid UTF-8 becomes U+FFFD instead of failing the whole answer. The BOM is kept, unlike
    // QString::fromUtf8 does, so that parse_json can refuse it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return parse_json(QString(decoder(body)).toUtf8());
}

// Hands back the reference it was given, so a temporary answer must be used up within the same
// full expression, as ping does.
const Json &require_object(const Json &answer, const char *operation)
{
    if (!answer.is_object()) {
        throw BridgeError(std::string(operation) + ": answer is not a JSON object but " + answer.type_name());
    }
    return answer;
}

bool ok_member(const Json &answer)
{
    const auto ok = answer.find("ok");
    return ok != answer.end() && json_truth(*ok);
}

QList<Notice> notices_of(const Json &answer)
{
    const auto found = answer.find("notices");
    // Tested before the type, so a missing or falsy member means no notices and only a truthy
    // value of another type throws.
    if (found == answer.end() || !json_truth(*found)) {
        return {};
    }
    if (!found->is_array()) {
        throw BridgeError(std::string("fetch_notices: \"notices\" is not an array but ") +
                          found->type_name());
    }
    QList<Notice> notices;
    notices.reserve(qsizetype(found->size()));
    for (const Json &element : *found) {
        // One malformed element throws and loses the whole list. The caller assigns _notices only
        // after this function returns, so the earlier list then survives.
        notices.append(Notice::from_json(element));
    }
    return notices;
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}

} // namespace

// Inside the initializers base_url and app_id mean the parameters, not the members, so _seen does
// not depend on the order in which the members are declared.
KivoBridgeClient::KivoBridgeClient(const QString &base_url, const QString &read_key, const QString &app_id,
                                   const QString &version, const std::optional<QString> &write_key,
                                   double timeout)
    : base_url(without_trailing_slashes(base_url)), read_key(read_key), app_id(app_id), version(version),
      write_key(write_key), timeout(timeout),
      _seen(QDir(_app_data_dir(app_id)).filePath(QStringLiteral("seen_notices.json")))
{
}

Json KivoBridgeClient::_request(const QString &method, const QString &path,
                                const std::optional<Json> &payload, const std::optional<QString> &key)
{
    HttpCall call;
    call.method = method.toLatin1();
    // Outside the try below, so a base URL without a scheme reaches the caller as an exception and
    // not as a failure object.
    call.url = form_url(base_url + NS + path);
    if (payload) {
        call.json_body = dump_spaced(*payload);
    }
    call.key = key.value_or(QString()).toUtf8();
    call.timeout_s = timeout;

    HttpOutcome outcome = http_exchange(call);
    if (outcome.ok()) {
        try {
            return answer_json(outcome.body);
        } catch (const BridgeError &error) {
            // A 2xx answer that is not JSON joins the path of a failed exchange: it is logged and
            // returned the same way, with a null "status".
            outcome.error = QString::fromUtf8(error.what());
        }
    }
    qCDebug(lcBridge, "kivo_bridge %s %s failed: %s", qUtf8Printable(method), qUtf8Printable(path),
            qUtf8Printable(outcome.error));
    return failure_object(outcome);
}

bool KivoBridgeClient::ping()
{
    return ok_member(require_object(_request(QStringLiteral("GET"), QStringLiteral("/ping")), "ping"));
}

QList<Notice> KivoBridgeClient::fetch_notices(int limit)
{
    // Concatenated rather than QString::arg, which would read "%01" in an encoded value as a marker.
    const QString query = QStringLiteral("?app_id=") + QString::fromLatin1(percent_encode(app_id)) +
                          QStringLiteral("&version=") + QString::fromLatin1(percent_encode(version)) +
                          QStringLiteral("&limit=") + QString::number(limit);
    const Json answer =
        _request(QStringLiteral("GET"), QStringLiteral("/notices") + query, std::nullopt, read_key);
    // On a refusal or a failed request the caller gets an empty list, yet _notices keeps what the
    // last good fetch left there.
    if (!ok_member(require_object(answer, "fetch_notices"))) {
        return {};
    }
    _notices = notices_of(answer);
    return _notices;
}

QList<Notice> KivoBridgeClient::popup_notices(bool refresh)
{
    // An empty list is fetched again even without refresh, so a service that has no notices is
    // asked on every call. If the fetch fails with a value, the loop goes on with the older list;
    // if it throws, the exception passes to the caller.
    if (refresh || _notices.isEmpty()) {
        fetch_notices();
    }
    QList<Notice> to_show;
    for (const Notice &notice : std::as_const(_notices)) {
        if (notice.is_popup && !_seen.is_seen(notice.id)) {
            // Marked when handed to the caller, not when displayed: a caller that drops the
            // returned list has already used up its popups.
            _seen.mark(notice.id);
            to_show.append(notice);
        }
    }
    return to_show;
}

Json KivoBridgeClient::device_fields() const
{
    Json fields = Json::object();
    fields["app_id"] = utf8(app_id);
    fields["version"] = utf8(version);
    fields["device_id"] = utf8(device_id());
    fields["os_info"] = utf8(get_os_info());
    return fields;
}

// Checked before the body is built, so a refused call neither computes nor caches the device id.
std::optional<Json> KivoBridgeClient::write_key_refusal(const char *error) const
{
    // An empty write key counts as none. The refusal has no "status" member, unlike the object
    // from failure_object, because no request was made.
    if (write_key && !write_key->isEmpty()) {
        return std::nullopt;
    }
    Json refusal = Json::object();
    refusal["ok"] = false;
    refusal["error"] = error;
    return refusal;
}

Json KivoBridgeClient::submit_feedback(const QString &content, const QString &fb_type, const QString &contact)
{
    if (auto refusal = write_key_refusal("未配置 write_key，无法提交反馈")) {
        return *refusal;
    }
    Json body = device_fields();
    body["type"] = utf8(fb_type);
    body["content"] = utf8(content);
    body["contact"] = utf8(contact);
    return _request(QStringLiteral("POST"), QStringLiteral("/feedback"), body, write_key);
}

Json KivoBridgeClient::heartbeat()
{
    if (auto refusal = write_key_refusal("未配置 write_key，无法上报心跳")) {
        return *refusal;
    }
    return _request(QStringLiteral("POST"), QStringLiteral("/heartbeat"), device_fields(), write_key);
}

// Each step has its own try, so a heartbeat that throws does not stop the fetch. The heartbeat's
// result is dropped, which makes a missing write key harmless here. The return value is _notices,
// so with fetch false, or after a failed fetch, the caller gets the earlier list and not an empty
// one.
QList<Notice> KivoBridgeClient::startup(bool fetch)
{
    try {
        heartbeat();
    } catch (const std::exception &error) {
        qCDebug(lcBridge, "heartbeat error: %s", error.what());
    }
    if (fetch) {
        try {
            fetch_notices();
        } catch (const std::exception &error) {
            qCDebug(lcBridge, "fetch notices error: %s", error.what());
        }
    }
    return _notices;
}

QString KivoBridgeClient::device_id() const
{
    return get_device_id(app_id);
}

} // namespace lc::notices
