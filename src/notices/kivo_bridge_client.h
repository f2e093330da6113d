#pragma once

#include "notices/notice.h"
#include "notices/notice_source.h"
#include "notices/seen_store.h"
#include "notices/wire_format.h"

#include <QList>
#include <QString>

#include <optional>

namespace lc::notices {

// Synchronous client of the notice-bridge REST service. Each call blocks the calling thread on its
// own network manager and event loop, so it belongs on a worker thread. Network, HTTP and JSON
// failures come back as values; BridgeError is raised only for a malformed base URL or an answer of
// the wrong shape. Not for two threads at once.
//
// No QRegularExpression on the way of a call (here, in the wire format, the device identity; the
// macOS serial number aside, which a MinGW build never reads): Qt 6.4
// keeps a thread's regular-expression JIT stack in a thread_local, and a MinGW build frees that
// thread's TLS block before it runs the thread_local's destructor, which then frees whatever was
// allocated there since. Once a worker that matched one ends, the heap is corrupt; under Wine the
// notice ticker's test crashed or hung at exit on every run. Builds with MSVC are not affected.
class KivoBridgeClient : public NoticeSource
{
public:
    inline static const QString NS = QStringLiteral("/wp-json/kivo/v1");

    KivoBridgeClient(const QString &base_url, const QString &read_key, const QString &app_id,
                     const QString &version, const std::optional<QString> &write_key = std::nullopt,
                     double timeout = 8);

    bool ping() override;
    QList<Notice> fetch_notices(int limit = 10) override;
    QList<Notice> popup_notices(bool refresh = false);
    Json submit_feedback(const QString &content, const QString &fb_type = QStringLiteral("other"),
                         const QString &contact = QString());
    Json heartbeat();
    QList<Notice> startup(bool fetch = true);
    QString device_id() const;

    // The JSON answer, or {"ok": false, "error": ..., "status": ...} for every failure after forming
    // the request. Raises BridgeError when base_url has no scheme.
    Json _request(const QString &method, const QString &path,
                  const std::optional<Json> &payload = std::nullopt,
                  const std::optional<QString> &key = std::nullopt);

    // The list of the last fetch whose answer was "ok".
    const QList<Notice> &notices() const { return _notices; }

    const QString base_url;
    const QString read_key;
    const QString app_id;
    const QString version;
    const std::optional<QString> write_key;
    const double timeout;

private:
    std::optional<Json> write_key_refusal(const char *error) const;
    Json device_fields() const;

    SeenStore _seen;
    QList<Notice> _notices;
};

} // namespace lc::notices
