/*
 * Runs the notice client against a local HTTP server whose answers are scripted by the tests, then
 * checks return values, recorded requests, log lines and files below a temporary user directory.
 * Qt Test calls init() and cleanup() around each data row, so a row starts with a new server that
 * has no recorded requests and with new directories. A typical test sets a handler, builds a
 * client with client_for(), makes calls and then reads the server's request list. The certificate
 * for the TLS tests is made once at the start and shared; those tests skip themselves when it is
 * null.
 */
#include "notices/bridge_error.h"
#include "notices/device_identity.h"
#include "notices/http_exchange.h"
#include "notices/kivo_bridge_client.h"

#include "local_http_server.h"
#include "notices_env.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTest>

using namespace lc::notices;

namespace {

// The two keys differ so that a test can tell which one was sent, and both are distinctive enough
// to search for in raw requests, log lines and files.
const QString READ_KEY = QStringLiteral("READ-KEY-SECRET");
const QString WRITE_KEY = QStringLiteral("WRITE-KEY-SECRET");
const QByteArray PING = "/wp-json/kivo/v1/ping";
// The target that startup() must fetch for the app id and version set by client_for(); the limit
// of 10 comes from the client, since startup() is given none.
const QByteArray NOTICES = "/wp-json/kivo/v1/notices?app_id=app&version=1.0&limit=10";

// The timeout is in seconds. Without a write key the client refuses feedback and heartbeats before
// it sends anything, so tests that need a POST must pass WRITE_KEY.
KivoBridgeClient client_for(const QString &base_url, double timeout = 2,
                            std::optional<QString> write_key = std::nullopt)
{
    return KivoBridgeClient(base_url, READ_KEY, QStringLiteral("app"), QStringLiteral("1.0"), write_key,
                            timeout);
}

// The argument is pasted in as raw JSON, not as a list, so a row can also put null or an object
// there: "null" gives {"ok": true, "notices": null}.
QByteArray notices_answer(const QByteArray &notices)
{
    return R"({"ok": true, "notices": )" + notices + '}';
}

// The server answers /wp-json/kivo/v1<path...> with the row's answer and everything else with a 404.
LocalHttpServer::Handler answer_all(const ScriptedAnswer &answer)
{
    // The handler holds its own copy of the answer, because callers pass temporaries that are gone
    // before the first request arrives.
    return [answer](const RecordedRequest &) { return answer; };
}

} // namespace

// Qt Test runs the private slots as tests and pairs a slot named x_data with x, which then runs
// once per row. The helpers stand outside the slots section so that they are not run as tests.
class KivoBridgeClientTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void ping_sendsGetWithAcceptOnly();
    void ping_answers_data();
    void ping_answers();
    void ping_answerNotObject_raises();
    void baseUrl_data();
    void baseUrl();
    void baseUrlWithoutScheme_raisesWithoutRequest_data();
    void baseUrlWithoutScheme_raisesWithoutRequest();
    void baseUrlOtherScheme_givesFailureObject_data();
    void baseUrlOtherScheme_givesFailureObject();
    void fetchNotices_query_data();
    void fetchNotices_query();
    void fetchNotices_sendsReadKeyAndKeepsOrder();
    void fetchNotices_emptyReadKey_sendsNoKeyHeader();
    void fetchNotices_storedList_data();
    void fetchNotices_storedList();
    void fetchNotices_invalidUtf8_becomesReplacementCharacter();
    void request_failureObject_data();
    void request_failureObject();
    void request_timeoutNotPositive_failsAtOnceWithoutRequest_data();
    void request_timeoutNotPositive_failsAtOnceWithoutRequest();
    void request_neverAnswers_failsAfterTimeout();
    void request_drippingAnswer_cutByWholeCallGuard();
    void request_oversizedAnswer_refused();
    void redirects_data();
    void redirects();
    void redirect_keyOnlyForBaseOrigin();
    void redirect_ofPost_notFollowed();
    void tls_untrustedCertificate_rejected();
    void tls_trusted_neverRedirectsToHttp();
    void keys_neverInDebugLinesFailureTextsOrFiles();
    void submitFeedback_postsSpacedUtf8BodyWithWriteKey();
    void heartbeat_postsDeviceFieldsInOrder();
    void posting_withoutWriteKey_refusesWithoutRequest_data();
    void posting_withoutWriteKey_refusesWithoutRequest();
    void popupNotices_handsOutEachIdOnce();
    void startup_heartbeatThenFetch();
    void startup_catchesRaisedErrors();

private:
    bool make_certificate();
    void expect_failure(const Json &answer, std::optional<int> status);

    // Rebuilt by init() for each row, so the device id and the seen list written by one row cannot
    // change the result of the next.
    std::unique_ptr<TempUserDirs> _dirs;
    std::unique_ptr<LocalHttpServer> _server;
    // Lives as long as the test object, unlike _dirs, because the certificate is made only once.
    QTemporaryDir _cert_dir;
    // Null when no certificate could be made; the TLS tests check this and skip.
    QSslCertificate _certificate;
    QSslKey _key;
};

void KivoBridgeClientTest::initTestCase()
{
    // The result of make_certificate() is not needed here: on failure the certificate stays null,
    // and that is what the TLS tests look at.
    if (QSslSocket::supportsSsl()) {
        make_certificate();
    }
}

bool KivoBridgeClientTest::make_certificate()
{
    QProcess openssl;
    openssl.setWorkingDirectory(_cert_dir.path());
    // The key is written without a passphrase (-nodes) because it is loaded without one. The
    // address is also given as subjectAltName, since the client connects to an IP address and the
    // certificate must name it for the host check to pass.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), QStringLiteral("key.pem"), QStringLiteral("-out"),
                   QStringLiteral("cert.pem"), QStringLiteral("-days"), QStringLiteral("1"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1")});
    // waitForFinished() also returns false when the program could not be started, so a machine
    // without openssl ends here as well.
    if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0) {
        return false;
    }
    _certificate = QSslCertificate(read_file(_cert_dir.filePath(QStringLiteral("cert.pem"))));
    // The algorithm must match the key type asked for above; an EC key read as RSA would come out
    // null.
    _key = QSslKey(read_file(_cert_dir.filePath(QStringLiteral("key.pem"))), QSsl::Ec);
    return !_certificate.isNull() && !_key.isNull();
}

void KivoBridgeClientTest::init()
{
    _dirs = std::make_unique<TempUserDirs>();
    _server = std::make_unique<LocalHttpServer>();
    QVERIFY(_server->start());
}

void KivoBridgeClientTest::cleanup()
{
    _server.reset();
    _dirs.reset();
}

// Checks the failure object {"ok": false, "error": text, "status": number or null}. Walking it
// with an iterator also fixes the member order, which is not alphabetical, so Json has to keep the
// order of insertion. Pass nullopt where no HTTP status is reported, as after a timeout. A failed
// check leaves only this function: the test is marked as failed, but the caller runs on.
void KivoBridgeClientTest::expect_failure(const Json &answer, std::optional<int> status)
{
    QVERIFY(answer.is_object());
    QCOMPARE(answer.size(), size_t(3));
    auto member = answer.begin();
    QCOMPARE(member.key(), std::string("ok"));
    QVERIFY(*member == Json(false));
    QCOMPARE((++member).key(), std::string("error"));
    QVERIFY(member->is_string() && !member->get<std::string>().empty());
    // The error text ends up in log lines, where a line break would split one failure into two.
    QVERIFY2(member->get<std::string>().find('\n') == std::string::npos, "error text is one line");
    QCOMPARE((++member).key(), std::string("status"));
    QVERIFY(status ? *member == Json(*status) : member->is_null());
}

void KivoBridgeClientTest::ping_sendsGetWithAcceptOnly()
{
    _server->set_handler(answer_all(ScriptedAnswer::json(R"({"ok": true})")));
    QVERIFY(client_for(_server->base_url()).ping());
    QCOMPARE(_server->requests.size(), 1);
    const RecordedRequest &request = _server->requests.first();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.target, PING);
    QCOMPARE(request.header("Accept"), QByteArray("application/json"));
    // The client does hold a read key here, yet a ping must go out without it. A GET carries no
    // body, so it must not announce a content type either.
    QVERIFY(!request.has_header("X-KIVO-Key"));
    QVERIFY(!request.has_header("Content-Type"));
    QVERIFY(request.body.isEmpty());
}

// Separates two kinds of false: a readable answer whose "ok" is missing or falsy gives a silent
// false, while a bad status or unreadable body also writes one log line.
void KivoBridgeClientTest::ping_answers_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("logged");
    QTest::newRow("ok true") << QByteArray(R"({"ok": true})") << 200 << true << false;
    // "ok" is judged by truthiness, not by type: a non-empty text counts as true whatever it says,
    // and the number 0 counts as false.
    QTest::newRow("ok text false is true") << QByteArray(R"({"ok": "false"})") << 200 << true << false;
    QTest::newRow("ok false") << QByteArray(R"({"ok": false})") << 200 << false << false;
    QTest::newRow("ok zero") << QByteArray(R"({"ok": 0})") << 200 << false << false;
    QTest::newRow("no ok") << QByteArray(R"({"status": "fine"})") << 200 << false << false;
    // An empty body is read as an answer without "ok", not as broken JSON, so nothing is logged.
    QTest::newRow("empty body") << QByteArray() << 200 << false << false;
    QTest::newRow("204 no content") << QByteArray() << 204 << false << false;
    // A byte-order mark in front of otherwise valid JSON makes the answer unreadable, so this row
    // expects a log line.
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\"ok\": true}") << 200 << false << true;
    QTest::newRow("not JSON") << QByteArray("<html>ok</html>") << 200 << false << true;
    // 100000 opening brackets must end as an ordinary failure with one log line, however deep the
    // nesting goes.
    QTest::newRow("nested too deep") << QByteArray(100000, '[') << 200 << false << true;
    QTest::newRow("server error") << QByteArray(R"({"ok": true})") << 500 << false << true;
    // 5 << 20 is 5242880 bytes of padding. This size must still be accepted, so MAX_ANSWER_BYTES
    // cannot be lowered beneath it without breaking this row.
    QTest::newRow("5 MB answer") << QByteArray(R"({"ok": true, "pad": ")") + QByteArray(5 << 20, 'x') + "\"}"
                                 << 200 << true << false;
}

void KivoBridgeClientTest::ping_answers()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(bool, result);
    QFETCH(bool, logged);
    _server->set_handler(answer_all(ScriptedAnswer::json(body, status)));
    // The capture must exist before the ping, or the line written during the call would be missed.
    const BridgeLogCapture log;
    QCOMPARE(client_for(_server->base_url()).ping(), result);
    QCOMPARE(log.lines().size(), logged ? 1 : 0);
    if (logged) {
        QVERIFY2(log.lines().first().startsWith(QStringLiteral("kivo_bridge GET /ping failed: ")),
                 qPrintable(log.lines().first()));
    }
}

// Valid JSON that is not an object is neither success nor an ordinary failure: ping() and
// fetch_notices() need members to read, so they throw. submit_feedback() passes such an answer
// through instead, as its own test shows.
void KivoBridgeClientTest::ping_answerNotObject_raises()
{
    for (const QByteArray &body : {QByteArray("[1]"), QByteArray("\"ok\""), QByteArray("true")}) {
        _server->set_handler(answer_all(ScriptedAnswer::json(body)));
        KivoBridgeClient client = client_for(_server->base_url());
        QVERIFY_THROWS_EXCEPTION(BridgeError, client.ping());
        QVERIFY_THROWS_EXCEPTION(BridgeError, client.fetch_notices());
    }
}

void KivoBridgeClientTest::baseUrl_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("trailing slashes removed") << "///" << PING;
    // With the suffix "/site/" the target becomes /site/wp-json/kivo/v1/ping: the closing slash
    // goes, the path stays.
    QTest::newRow("path kept before namespace") << "/site/" << QByteArray("/site") + PING;
}

void KivoBridgeClientTest::baseUrl()
{
    QFETCH(QString, suffix);
    QFETCH(QByteArray, target);
    KivoBridgeClient client = client_for(_server->base_url() + suffix);
    QVERIFY(!client.base_url.endsWith(u'/'));
    client.ping();
    // value(0) gives a default-made request when none arrived, so a missing request fails the
    // comparison instead of reading past the end of the list.
    QCOMPARE(_server->requests.value(0).target, target);
}

// Texts that do not start with a valid scheme. Schemes are ASCII only, so "httpé" does not count
// as one even though it is followed by "://".
void KivoBridgeClientTest::baseUrlWithoutScheme_raisesWithoutRequest_data()
{
    QTest::addColumn<QString>("base_url");
    QTest::newRow("host and port") << "127.0.0.1:8080";
    QTest::newRow("empty") << "";
    QTest::newRow("path") << "/srv";
    QTest::newRow("letter outside ASCII in the scheme") << "httpé://127.0.0.1";
}

void KivoBridgeClientTest::baseUrlWithoutScheme_raisesWithoutRequest()
{
    QFETCH(QString, base_url);
    // Building the client does not throw; the error comes with the first call. The write key is
    // needed so that heartbeat() gets past its key check and reaches the URL.
    KivoBridgeClient client = client_for(base_url, 2, WRITE_KEY);
    QVERIFY_THROWS_EXCEPTION(BridgeError, client.ping());
    QVERIFY_THROWS_EXCEPTION(BridgeError, client.heartbeat());
}

// These do have a scheme, so the client must not throw but report a failure object with a null
// status.
void KivoBridgeClientTest::baseUrlOtherScheme_givesFailureObject_data()
{
    QTest::addColumn<QString>("base_url");
    QTest::newRow("local file") << "file://<temp>";
    QTest::newRow("ftp") << "ftp://127.0.0.1";
    QTest::newRow("data") << "data:,{}";
    QTest::newRow("invalid http URL") << "http://exa mple.com";
}

void KivoBridgeClientTest::baseUrlOtherScheme_givesFailureObject()
{
    QFETCH(QString, base_url);
    base_url.replace(QStringLiteral("<temp>"), _dirs->path());
    write_file(_dirs->path(QStringLiteral("wp-json/kivo/v1/ping")), R"({"ok": true})");
    KivoBridgeClient client = client_for(base_url);
    expect_failure(client._request(QStringLiteral("GET"), QStringLiteral("/ping")), std::nullopt);
    QVERIFY(!client.ping());
}

void KivoBridgeClientTest::fetchNotices_query_data()
{
    QTest::addColumn<QString>("app_id");
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QByteArray>("query");
    QTest::newRow("plain") << "app"
                           << "1.0" << 10 << QByteArray("?app_id=app&version=1.0&limit=10");
    // "&" and "=" inside a value must be encoded, or "a&b=c" would add a parameter of its own. A
    // slash stays as it is, and a space becomes %20, not "+".
    QTest::newRow("chinese, slash kept, & and = encoded")
        << "光源/a&b=c"
        << "v 2" << 5 << QByteArray("?app_id=%E5%85%89%E6%BA%90/a%26b%3Dc&version=v%202&limit=5");
    QTest::newRow("empty values, zero limit") << ""
                                              << "" << 0 << QByteArray("?app_id=&version=&limit=0");
    QTest::newRow("negative limit") << "a"
                                    << "b" << -3 << QByteArray("?app_id=a&version=b&limit=-3");
    // Encoding turns the app id into a%01 and the version into %251. Such texts look like place
    // markers of QString::arg(), so a query built by chained arg() calls could have later values
    // written into them.
    QTest::newRow("encoded control character is no placeholder")
        << "a\x01"
        << "%1" << 7 << QByteArray("?app_id=a%01&version=%251&limit=7");
}

void KivoBridgeClientTest::fetchNotices_query()
{
    QFETCH(QString, app_id);
    QFETCH(QString, version);
    QFETCH(int, limit);
    QFETCH(QByteArray, query);
    KivoBridgeClient client(_server->base_url(), READ_KEY, app_id, version);
    // Only the recorded target matters here, so no handler is set and the result is ignored.
    client.fetch_notices(limit);
    QCOMPARE(_server->requests.value(0).target, QByteArray("/wp-json/kivo/v1/notices") + query);
}

void KivoBridgeClientTest::fetchNotices_sendsReadKeyAndKeepsOrder()
{
    // The ids are out of order to show that nothing sorts the list. The values are loosely typed
    // on purpose: is_popup 1 must become true and the id "1" the number 1.
    _server->set_handler(answer_all(ScriptedAnswer::json(notices_answer(
        R"([{"id": 2, "title": "B", "level": "critical", "is_popup": 1}, {"id": "1", "content": "甲\n乙"}])"))));
    KivoBridgeClient client = client_for(_server->base_url());
    const QList<Notice> notices = client.fetch_notices();
    QCOMPARE(_server->requests.value(0).header("X-KIVO-Key"), READ_KEY.toUtf8());
    QCOMPARE(notices.size(), 2);
    QCOMPARE(notices[0].debug_text(), QStringLiteral("<Notice #2 [critical] B>"));
    QVERIFY(notices[0].is_popup);
    QCOMPARE(notices[1].id, 1);
    QCOMPARE(notices[1].content, QStringLiteral("甲\n乙"));
    QCOMPARE(client.notices().size(), 2);
}

void KivoBridgeClientTest::fetchNotices_emptyReadKey_sendsNoKeyHeader()
{
    KivoBridgeClient client(_server->base_url(), QString(), QStringLiteral("app"), QStringLiteral("1.0"));
    client.fetch_notices();
    // An empty key means no header at all, not a header with an empty value.
    QVERIFY(!_server->requests.value(0).has_header("X-KIVO-Key"));
}

// Each row describes the second of two fetches; the first has stored one notice. "returned" is
// what the second call gives back and "stored" what notices() holds afterwards. They differ when
// the call fails: a 503 returns 0 notices but keeps the 1 from before.
void KivoBridgeClientTest::fetchNotices_storedList_data()
{
    QTest::addColumn<QByteArray>("second_body");
    QTest::addColumn<int>("second_status");
    QTest::addColumn<bool>("raises");
    QTest::addColumn<int>("returned");
    QTest::addColumn<int>("stored");
    QTest::newRow("new list replaces")
        << notices_answer(R"([{"id": 5}, {"id": 6}])") << 200 << false << 2 << 2;
    QTest::newRow("ok without notices empties") << QByteArray(R"({"ok": true})") << 200 << false << 0 << 0;
    QTest::newRow("notices null empties") << notices_answer("null") << 200 << false << 0 << 0;
    // The body does bring a notice, but with "ok" false it is ignored and the old list stays.
    QTest::newRow("ok false keeps") << QByteArray(R"({"ok": false, "notices": [{}]})") << 200 << false << 0
                                    << 1;
    QTest::newRow("failure keeps") << QByteArray() << 503 << false << 0 << 1;
    QTest::newRow("notices not an array raises") << notices_answer(R"({"id": 1})") << 200 << true << 0 << 1;
    // One bad element rejects the whole answer, even though the first element could be read.
    QTest::newRow("element not an object raises")
        << notices_answer(R"([{"id": 1}, 2])") << 200 << true << 0 << 1;
    QTest::newRow("id not an integer raises") << notices_answer(R"([{"id": "x"}])") << 200 << true << 0 << 1;
}

void KivoBridgeClientTest::fetchNotices_storedList()
{
    QFETCH(QByteArray, second_body);
    QFETCH(int, second_status);
    QFETCH(bool, raises);
    QFETCH(int, returned);
    QFETCH(int, stored);
    _server->set_handler([&](const RecordedRequest &) {
        // The server records a request before it calls the handler, so the size is already 1 while
        // the first request is being answered.
        return _server->requests.size() == 1 ? ScriptedAnswer::json(notices_answer(R"([{"id": 1}])"))
                                             : ScriptedAnswer::json(second_body, second_status);
    });
    KivoBridgeClient client = client_for(_server->base_url());
    QCOMPARE(client.fetch_notices().size(), 1);
    if (raises) {
        QVERIFY_THROWS_EXCEPTION(BridgeError, client.fetch_notices());
    } else {
        QCOMPARE(client.fetch_notices().size(), returned);
    }
    QCOMPARE(client.notices().size(), stored);
}

void KivoBridgeClientTest::fetchNotices_invalidUtf8_becomesReplacementCharacter()
{
    // The literal is split before "b" because a hex escape takes all hex digits that follow:
    // "\xFEb" would be read as one escape. Each of the two invalid bytes becomes its own U+FFFD.
    _server->set_handler(answer_all(ScriptedAnswer::json(notices_answer("[{\"title\": \"a\xFF\xFE"
                                                                        "b\"}]"))));
    const QList<Notice> notices = client_for(_server->base_url()).fetch_notices();
    QCOMPARE(notices.value(0).title, QStringLiteral("a\uFFFD\uFFFDb"));
}

void KivoBridgeClientTest::request_failureObject_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("401 with an ok body") << 401;
    QTest::newRow("404") << 404;
    QTest::newRow("500") << 500;
}

void KivoBridgeClientTest::request_failureObject()
{
    QFETCH(int, status);
    // The body claims success and carries a notice, so the test passes only if the HTTP status
    // outweighs the body.
    _server->set_handler(answer_all(ScriptedAnswer::json(R"({"ok": true, "notices": [{}]})", status)));
    KivoBridgeClient client = client_for(_server->base_url());
    expect_failure(client._request(QStringLiteral("GET"), QStringLiteral("/ping")), status);
    QVERIFY(client.fetch_notices().isEmpty());
}

void KivoBridgeClientTest::request_timeoutNotPositive_failsAtOnceWithoutRequest_data()
{
    QTest::addColumn<double>("timeout");
    QTest::newRow("zero") << 0.0;
    QTest::newRow("negative") << -1.0;
}

void KivoBridgeClientTest::request_timeoutNotPositive_failsAtOnceWithoutRequest()
{
    QFETCH(double, timeout);
    // The write key lets heartbeat() get as far as the timeout; without it the call would be
    // refused for another reason, with an object that has no status.
    KivoBridgeClient client = client_for(_server->base_url(), timeout, WRITE_KEY);
    QElapsedTimer clock;
    clock.start();
    expect_failure(client._request(QStringLiteral("GET"), QStringLiteral("/ping")), std::nullopt);
    expect_failure(client.heartbeat(), std::nullopt);
    QVERIFY(!client.ping());
    // Far below any wait for an answer; a loaded machine under Wine needs more than a blink.
    QVERIFY(clock.elapsed() < 2000);
    // Runs the event loop for a moment, so that a request sent after all would have time to be
    // recorded before the list is checked.
    QTest::qWait(20);
    QVERIFY(_server->requests.isEmpty());
}

void KivoBridgeClientTest::request_neverAnswers_failsAfterTimeout()
{
    _server->set_handler(answer_all(ScriptedAnswer::silence()));
    KivoBridgeClient client = client_for(_server->base_url(), 0.3);
    QElapsedTimer clock;
    clock.start();
    const Json answer = client._request(QStringLiteral("GET"), QStringLiteral("/ping"));
    const qint64 elapsed = clock.elapsed();
    expect_failure(answer, std::nullopt);
    // The timeout is 300 ms. The lower bound of 250 leaves room for a timer that fires a little
    // early, the upper one for a slow machine.
    QVERIFY2(elapsed >= 250 && elapsed < 1000, qPrintable(QString::number(elapsed)));
    // A timeout must not lead to a second try.
    QCOMPARE(_server->requests.size(), 1);
}

// An answer that keeps trickling in is never silent for the 200 ms of the timeout, so waiting for
// silence would not end the call. A second limit on the whole call has to. It is longer than the
// timeout: here the call must end after 700 to 1500 ms.
void KivoBridgeClientTest::request_drippingAnswer_cutByWholeCallGuard()
{
    ScriptedAnswer drip = ScriptedAnswer::json(R"({"ok": true, "pad": ")" + QByteArray(200, 'x') + "\"}");
    drip.drip_ms = 20;
    _server->set_handler(answer_all(drip));
    KivoBridgeClient client = client_for(_server->base_url(), 0.2);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!client.ping());
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(elapsed >= 700 && elapsed < 1500, qPrintable(QString::number(elapsed)));
}

void KivoBridgeClientTest::request_oversizedAnswer_refused()
{
    // The padding alone reaches the limit, and the JSON around it adds 23 bytes, so the answer is
    // too large whatever value MAX_ANSWER_BYTES has.
    _server->set_handler(answer_all(
        ScriptedAnswer::json(R"({"ok": true, "pad": ")" + QByteArray(MAX_ANSWER_BYTES, 'x') + "\"}")));
    // The longer timeout gives the large answer time to arrive, so that its size and not the clock
    // ends the call.
    KivoBridgeClient client = client_for(_server->base_url(), 5);
    expect_failure(client._request(QStringLiteral("GET"), QStringLiteral("/ping")), std::nullopt);
}

void KivoBridgeClientTest::redirects_data()
{
    QTest::addColumn<int>("redirects");
    QTest::addColumn<int>("status"); // 0: success
    QTest::newRow("one") << 1 << 0;
    QTest::newRow("ten") << 10 << 0;
    // Ten redirects are followed and the eleventh is not; its own status, 302, is then reported as
    // the failure.
    QTest::newRow("eleven") << 11 << 302;
}

void KivoBridgeClientTest::redirects()
{
    QFETCH(int, redirects);
    QFETCH(int, status);
    // /ping -> /r/<n-1> -> ... -> /r/0, which answers; relative locations throughout.
    _server->set_handler([redirects](const RecordedRequest &request) {
        if (request.target == PING) {
            return ScriptedAnswer::redirect("/r/" + QByteArray::number(redirects - 1));
        }
        // Drops the leading "/r/" and reads the number of redirects still to come.
        const int left = request.target.mid(3).toInt();
        return left == 0 ? ScriptedAnswer::json(R"({"ok": true})")
                         : ScriptedAnswer::redirect("/r/" + QByteArray::number(left - 1));
    });
    KivoBridgeClient client = client_for(_server->base_url());
    const Json answer = client._request(QStringLiteral("GET"), QStringLiteral("/ping"));
    if (status == 0) {
        QVERIFY(answer == Json::parse(R"({"ok": true})"));
        QCOMPARE(_server->requests.size(), redirects + 1);
    } else {
        expect_failure(answer, status);
        // The first request plus ten followed redirects: /ping, then /r/10 down to /r/1. The
        // redirect from /r/1 to /r/0 is the eleventh, so /r/0 is never asked for.
        QCOMPARE(_server->requests.size(), 11);
    }
}

// Leads one fetch through four stops: the base server, another port, the base port under the name
// localhost, and the base origin again. The key must be present at the first and last stop only,
// so the client has to decide for each request by comparing scheme, host and port with the base
// URL.
void KivoBridgeClientTest::redirect_keyOnlyForBaseOrigin()
{
    LocalHttpServer other;
    QVERIFY(other.start());
    // The same port under another host name is another origin too.
    const QByteArray elsewhere =
        QStringLiteral("http://localhost:%1/back").arg(_server->serverPort()).toUtf8();
    other.set_handler([&](const RecordedRequest &) { return ScriptedAnswer::redirect(elsewhere); });
    _server->set_handler([&](const RecordedRequest &request) {
        if (request.target == "/back") {
            return ScriptedAnswer::redirect(_server->base_url().toUtf8() + "/home");
        }
        if (request.target == "/home") {
            return ScriptedAnswer::json(notices_answer(R"([{"id": 1}])"));
        }
        return ScriptedAnswer::redirect(other.base_url().toUtf8() + "/away");
    });
    const QList<Notice> notices = client_for(_server->base_url()).fetch_notices();
    QCOMPARE(notices.size(), 1);
    QCOMPARE(_server->requests.size(), 3);
    QCOMPARE(other.requests.size(), 1);
    QCOMPARE(_server->requests[0].header("X-KIVO-Key"), READ_KEY.toUtf8());
    // Searches the raw request rather than one header, so the key would also be found in the
    // target or under another header name.
    QVERIFY(!other.requests[0].raw.contains(READ_KEY.toUtf8()));
    QVERIFY(!_server->requests[1].raw.contains(READ_KEY.toUtf8())); // localhost, not 127.0.0.1
    QCOMPARE(_server->requests[2].header("X-KIVO-Key"), READ_KEY.toUtf8());
}

// A 307 asks for the same method and body at the new place. The client must not send a POST again,
// so it reports the redirect itself as the failure.
void KivoBridgeClientTest::redirect_ofPost_notFollowed()
{
    _server->set_handler([](const RecordedRequest &request) {
        return request.target == "/moved" ? ScriptedAnswer::json(R"({"ok": true})")
                                          : ScriptedAnswer::redirect("/moved", 307);
    });
    KivoBridgeClient client = client_for(_server->base_url(), 2, WRITE_KEY);
    expect_failure(client.heartbeat(), 307);
    QCOMPARE(_server->requests.size(), 1);
}

void KivoBridgeClientTest::tls_untrustedCertificate_rejected()
{
    if (_certificate.isNull()) {
        QSKIP("no TLS backend or no openssl command to make a certificate");
    }
    LocalHttpServer tls;
    QVERIFY(tls.start_tls(_certificate, _key));
    KivoBridgeClient client = client_for(tls.base_url());
    // The key is passed along to show that it does not leave the client: the handshake fails
    // first, so the server records no request at all.
    expect_failure(client._request(QStringLiteral("GET"), QStringLiteral("/notices"), std::nullopt, READ_KEY),
                   std::nullopt);
    QVERIFY(!client.ping());
    QVERIFY(tls.requests.isEmpty());
}

void KivoBridgeClientTest::tls_trusted_neverRedirectsToHttp()
{
    if (_certificate.isNull()) {
        QSKIP("no TLS backend or no openssl command to make a certificate");
    }
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = saved;
    // A self-signed certificate is its own issuer, so adding it as a CA makes the client accept
    // this server.
    trusting.addCaCertificate(_certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);
    // The default configuration is shared by the whole process. The guard puts it back even when a
    // failed check returns early; otherwise later tests would accept the certificate too.
    const auto restore = qScopeGuard([&] { QSslConfiguration::setDefaultConfiguration(saved); });

    LocalHttpServer tls;
    QVERIFY(tls.start_tls(_certificate, _key));
    tls.set_handler([&](const RecordedRequest &request) {
        return request.target == PING ? ScriptedAnswer::json(R"({"ok": true})")
                                      : ScriptedAnswer::redirect(_server->base_url().toUtf8() + "/plain");
    });
    KivoBridgeClient client = client_for(tls.base_url());
    // Shows that the handshake works, so the failure that follows must come from the redirect to
    // plain HTTP.
    QVERIFY(client.ping());
    expect_failure(client._request(QStringLiteral("GET"), QStringLiteral("/notices"), std::nullopt, READ_KEY),
                   302);
    QCOMPARE(tls.requests.size(), 2);
    QVERIFY(_server->requests.isEmpty());
}

// Drives the client through different failures with both keys set, then looks for the keys in log
// lines, error texts and files. The handler picks the failure by the target: limit=1 gets no
// answer, limit=2 gets a 200 that is not JSON, limit=3 gets a 401, and heartbeats get a 500. Only
// limit=10 succeeds, which popup_notices() and startup() use.
void KivoBridgeClientTest::keys_neverInDebugLinesFailureTextsOrFiles()
{
    _server->set_handler([](const RecordedRequest &request) {
        if (request.target.startsWith("/wp-json/kivo/v1/heartbeat")) {
            return ScriptedAnswer::json("{}", 500);
        }
        if (request.target.endsWith("limit=1")) {
            return ScriptedAnswer::silence();
        }
        if (request.target.endsWith("limit=10")) {
            return ScriptedAnswer::json(notices_answer(R"([{"id": 3, "is_popup": true}])"));
        }
        return ScriptedAnswer::json("not json", request.target.endsWith("limit=2") ? 200 : 401);
    });
    const BridgeLogCapture log;
    KivoBridgeClient client(_server->base_url(), READ_KEY, QStringLiteral("app"), QStringLiteral("1.0"),
                            WRITE_KEY, 0.3);
    QStringList failures;
    for (const int limit : {1, 2, 3}) {
        client.fetch_notices(limit);
    }
    failures << QString::fromStdString(client.heartbeat()["error"].get<std::string>());
    // Nothing is stored yet, so this call fetches the list itself; handing out the notice also
    // writes the seen list that is searched below.
    QCOMPARE(client.popup_notices().size(), 1);
    client.startup();

    QCOMPARE(log.lines().size(), 5); // three fetches and two heartbeats failed
    QVERIFY2(log.lines().first().startsWith(
                 QStringLiteral("kivo_bridge GET /notices?app_id=app&version=1.0&limit=1 failed: timed out")),
             qPrintable(log.lines().first()));
    const QStringList texts = log.lines() + failures;
    for (const QString &key : {READ_KEY, WRITE_KEY}) {
        for (const QString &text : texts) {
            QVERIFY2(!text.contains(key), qPrintable(text));
        }
        QDirIterator files(_dirs->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QVERIFY(!read_file(files.next()).contains(key.toUtf8()));
        }
    }
    // Both files must exist, otherwise the search above would have passed simply because there was
    // nothing to read.
    QVERIFY(QFile::exists(_dirs->app_dir(QStringLiteral("app")) + QStringLiteral("/seen_notices.json")));
    QVERIFY(QFile::exists(_dirs->app_dir(QStringLiteral("app")) + QStringLiteral("/device_id")));
}

void KivoBridgeClientTest::submitFeedback_postsSpacedUtf8BodyWithWriteKey()
{
    // The answer is an array on purpose: submit_feedback() hands back whatever JSON arrives and
    // does not insist on an object.
    _server->set_handler(answer_all(ScriptedAnswer::json(R"([1, {"x": "回执"}])")));
    KivoBridgeClient client = client_for(_server->base_url(), 2, WRITE_KEY);
    const Json answer = client.submit_feedback(QStringLiteral("亮度 \"跳\"\n"), QStringLiteral("bug"));
    QVERIFY(answer == Json::parse(R"([1, {"x": "回执"}])"));
    const RecordedRequest &request = _server->requests.value(0);
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.target, QByteArray("/wp-json/kivo/v1/feedback"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    QCOMPARE(request.header("Accept"), QByteArray("application/json"));
    QCOMPARE(request.header("X-KIVO-Key"), WRITE_KEY.toUtf8());
    const QByteArray expected =
        "{\"app_id\": \"app\", \"version\": \"1.0\", \"device_id\": \"" +
        get_device_id(QStringLiteral("app")).toUtf8() + "\", \"os_info\": \"" + get_os_info().toUtf8() +
        "\", \"type\": \"bug\", \"content\": \"亮度 \\\"跳\\\"\\n\", \"contact\": \"\"}";
    QCOMPARE(request.body, expected);
    QCOMPARE(client.device_id(), get_device_id(QStringLiteral("app")));
}

void KivoBridgeClientTest::heartbeat_postsDeviceFieldsInOrder()
{
    KivoBridgeClient client = client_for(_server->base_url(), 2, WRITE_KEY);
    // No handler is set; heartbeat() must pass on the resulting empty object and not turn the
    // missing "ok" into a failure.
    QVERIFY(client.heartbeat() == Json::object());
    const RecordedRequest &request = _server->requests.value(0);
    QCOMPARE(request.target, QByteArray("/wp-json/kivo/v1/heartbeat"));
    QCOMPARE(request.body, "{\"app_id\": \"app\", \"version\": \"1.0\", \"device_id\": \"" +
                               client.device_id().toUtf8() + "\", \"os_info\": \"" + get_os_info().toUtf8() +
                               "\"}");
}

// An absent key and an empty one must be refused with the same text; only the kind of call changes
// the wording.
void KivoBridgeClientTest::posting_withoutWriteKey_refusesWithoutRequest_data()
{
    QTest::addColumn<bool>("empty_key");
    QTest::addColumn<bool>("feedback");
    QTest::addColumn<QString>("error");
    QTest::newRow("feedback, key absent") << false << true << "未配置 write_key，无法提交反馈";
    QTest::newRow("feedback, key empty") << true << true << "未配置 write_key，无法提交反馈";
    QTest::newRow("heartbeat, key absent") << false << false << "未配置 write_key，无法上报心跳";
    QTest::newRow("heartbeat, key empty") << true << false << "未配置 write_key，无法上报心跳";
}

void KivoBridgeClientTest::posting_withoutWriteKey_refusesWithoutRequest()
{
    QFETCH(bool, empty_key);
    QFETCH(bool, feedback);
    QFETCH(QString, error);
    KivoBridgeClient client =
        client_for(_server->base_url(), 2, empty_key ? std::optional(QString()) : std::nullopt);
    const Json answer = feedback ? client.submit_feedback(QStringLiteral("x")) : client.heartbeat();
    // This refusal has just two members and no status, so expect_failure() does not fit. Comparing
    // the dumped texts checks the member order as well.
    Json expected = Json::object();
    expected["ok"] = false;
    expected["error"] = error.toStdString();
    QCOMPARE(QByteArray::fromStdString(answer.dump()), QByteArray::fromStdString(expected.dump()));
    QTest::qWait(20);
    QVERIFY(_server->requests.isEmpty());
    // The refusal must come before the device id is looked up, since that lookup would create the
    // file.
    QVERIFY(!QFile::exists(_dirs->app_dir(QStringLiteral("app")) + QStringLiteral("/device_id")));
}

void KivoBridgeClientTest::popupNotices_handsOutEachIdOnce()
{
    // The first two notices have no id, so both count as id 0 and only "a" is handed out. "c" is
    // not marked as a popup. "d" is, because the text "0" is not empty and so counts as true. That
    // leaves "a" and "d", and the seen list [0, 8].
    _server->set_handler([&](const RecordedRequest &) {
        return _server->requests.size() == 1
                   ? ScriptedAnswer::json(notices_answer(
                         R"([{"title": "a", "is_popup": true}, {"title": "b", "is_popup": true},)"
                         R"( {"id": 7, "title": "c"}, {"id": 8, "title": "d", "is_popup": "0"}])"))
                   : ScriptedAnswer::json("{}", 500);
    });
    KivoBridgeClient client = client_for(_server->base_url());
    const QList<Notice> first = client.popup_notices();
    QCOMPARE(first.size(), 2);
    QCOMPARE(first[0].title, QStringLiteral("a"));
    QCOMPARE(first[1].title, QStringLiteral("d"));
    QCOMPARE(read_file(_dirs->app_dir(QStringLiteral("app")) + QStringLiteral("/seen_notices.json")),
             QByteArray("[0, 8]"));
    QVERIFY(client.popup_notices().isEmpty());
    // The second call worked from the stored list and sent nothing; only the call with true below
    // asks the server again.
    QCOMPARE(_server->requests.size(), 1);
    // A failed refresh keeps the older list, whose notices are all seen by now.
    QVERIFY(client.popup_notices(true).isEmpty());
    QCOMPARE(_server->requests.size(), 2);
    // Handing out popups or failing to refresh does not remove anything: all four notices are
    // still stored.
    QCOMPARE(client.notices().size(), 4);
    QVERIFY(client_for(_server->base_url()).popup_notices().isEmpty());
}

void KivoBridgeClientTest::startup_heartbeatThenFetch()
{
    _server->set_handler([](const RecordedRequest &request) {
        return request.method == "POST" ? ScriptedAnswer::json(R"({"ok": true})")
                                        : ScriptedAnswer::json(notices_answer(R"([{"id": 1}])"));
    });
    KivoBridgeClient client = client_for(_server->base_url(), 2, WRITE_KEY);
    QCOMPARE(client.startup().size(), 1);
    QCOMPARE(_server->requests.size(), 2);
    QCOMPARE(_server->requests[0].target, QByteArray("/wp-json/kivo/v1/heartbeat"));
    QCOMPARE(_server->requests[1].target, NOTICES);
    // With false the heartbeat is left out, so this run adds one request to the two before.
    QVERIFY(client.startup(false).size() == 1);
    QCOMPARE(_server->requests.size(), 3);
}

void KivoBridgeClientTest::startup_catchesRaisedErrors()
{
    const BridgeLogCapture log;
    // A base URL without a scheme makes both calls throw, and the write key makes sure that
    // heartbeat() gets that far.
    KivoBridgeClient client = client_for(QStringLiteral("no-scheme"), 2, WRITE_KEY);
    QVERIFY(client.startup().isEmpty());
    // Two lines show that the errors are caught one by one: a failed heartbeat must not keep
    // startup() from trying the fetch.
    QCOMPARE(log.lines().size(), 2);
    QVERIFY(log.lines()[0].startsWith(QStringLiteral("heartbeat error")));
    QVERIFY(log.lines()[1].startsWith(QStringLiteral("fetch notices error")));
}

// Creates a QCoreApplication, which supplies the event loop for the network code without needing a
// display. The .moc file has to be included because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(KivoBridgeClientTest)
#include "kivo_bridge_client_test.moc"
