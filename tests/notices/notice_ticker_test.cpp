/*
 * Tests a widget that fetches notices on a worker thread and scrolls them in a label. Rig builds
 * it from a written configuration, with ManualTimers in place of real time and FakeSource or the
 * real client behind it. A fetch goes from the start timer to the worker, which calls ping and
 * then fetch_notices, while the poll timer looks for the result; tests move it along by firing
 * those timers. The source is shared with the worker, so its counters are atomic and its plain
 * fields are set before the start timer fires. Text and scroll tests mostly skip the worker and
 * pass notices in through the probe.
 */
#include "notices/bridge_error.h"
#include "notices/notice_ticker.h"

#include "accessibility_recorder.h"
#include "local_http_server.h"
#include "notices_env.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTcpServer>
#include <QTest>

#include <atomic>
#include <mutex>

using namespace lc::notices;

namespace lc::notices {

// The label and the entry for fetched notices have no public surface; the tests reach them here.
class NoticeTickerProbe
{
public:
    static const QLabel *label(const NoticeTicker *ticker) { return ticker->_label; }
    // Enters where a finished fetch would, so text, colour and scroll can be tested with no
    // worker, client or configuration.
    static void fetched(NoticeTicker *ticker, const QList<Notice> &notices) { ticker->_on_fetched(notices); }
};

} // namespace lc::notices

namespace {

// Where the fake source fails.
enum class Throws {
    Nothing,
    FromPing,
    FromFetch,
    UnknownFromFetch,
};

} // namespace

// Makes the enum usable as a test column with addColumn and QFETCH. The macro specialises a Qt
// template and has to stand at global scope, which is why the unnamed namespace is closed and
// opened again around it.
Q_DECLARE_METATYPE(Throws)

namespace {

// Holds the ticker's timers so a test fires them instead of waiting.
class ManualTimers : public OneShotTimers
{
public:
    int start(int ms, std::function<void()> call) override
    {
        // Handles count up from 1 and are not reused. So 0 is never a handle, and a restarted
        // timer can be told from the one it replaced.
        pending[++last] = {ms, std::move(call)};
        return last;
    }
    // Erasing a handle that has fired or never existed does nothing.
    void cancel(int handle) override { pending.erase(handle); }

    // Timers are told apart by their interval alone, which works only while the start, poll and
    // step intervals differ.
    int count(int ms) const
    {
        return int(std::count_if(pending.begin(), pending.end(),
                                 [ms](const auto &p) { return p.second.first == ms; }));
    }
    void fire(int ms)
    {
        const auto found = std::find_if(pending.begin(), pending.end(),
                                        [ms](const auto &p) { return p.second.first == ms; });
        // Without a match found is end() and must not be read; the check reports the failure and
        // leaves fire before that.
        QVERIFY2(found != pending.end(), qPrintable(QStringLiteral("no %1 ms timer pending").arg(ms)));
        // The entry is removed before its call runs, because the call may start or cancel timers
        // itself. A poll that finds no result, for example, starts the next poll, and count must
        // then see one timer and not two.
        const std::function<void()> call = std::move(found->second.second);
        pending.erase(found);
        call();
    }

    // Maps a handle to its interval and call. The map is ordered by handle, so begin() is the
    // oldest timer still pending.
    std::map<int, std::pair<int, std::function<void()>>> pending;
    int last = 0;
};

// Lets a test hold the worker inside ping. The worker waits in an event loop, as the real client
// does on a request that hangs, so ending the worker's thread ends the wait too.
class Gate
{
public:
    // Takes no lock, so it has to be called before the worker runs; the tests here close the gate
    // before they fire the start timer.
    void close() { _open = false; }
    void open()
    {
        const std::lock_guard lock(_mutex);
        _open = true;
        if (_waiting) {
            // The quit is queued to the thread that owns the loop. If it is sent after pass has
            // registered the loop but before exec has begun, it is still delivered once the loop
            // runs, where a direct quit would be lost.
            QMetaObject::invokeMethod(_waiting, &QEventLoop::quit, Qt::QueuedConnection);
        }
    }
    void pass()
    {
        QEventLoop loop;
        {
            // The check and the registration share one lock. An open() on another thread therefore
            // comes either before the check, which then lets the caller through, or after the
            // registration, where it finds the loop to end.
            const std::lock_guard lock(_mutex);
            if (_open) {
                return;
            }
            _waiting = &loop;
        }
        // Returns when open() ends the loop or when the thread itself is told to quit. Only in the
        // second case is _open still false below, and that is what _cut_short records.
        loop.exec();
        const std::lock_guard lock(_mutex);
        // Cleared under the lock before the loop is destroyed, so open() cannot reach a loop that
        // is gone.
        _waiting = nullptr;
        _cut_short = !_open;
    }
    // Whether the last wait ended with the gate still closed.
    bool cut_short()
    {
        const std::lock_guard lock(_mutex);
        return _cut_short;
    }

private:
    std::mutex _mutex;
    QEventLoop *_waiting = nullptr;
    bool _open = true;
    bool _cut_short = false;
};

// Thrown where a source throws something that is no std::exception.
struct Oddity
{
};

// The ticker calls ping and fetch_notices on its worker thread, while the test sets the outcome
// beforehand and reads the counters from its own thread.
class FakeSource : public NoticeSource
{
public:
    bool ping() override
    {
        // Counted before the gate, so a test that sees pings reach 1 knows the worker has entered
        // ping even while the gate holds it there.
        ++pings;
        gate->pass();
        if (throws == Throws::FromPing) {
            throw BridgeError("ping: answer is not an object");
        }
        return ping_result;
    }
    QList<Notice> fetch_notices(int limit) override
    {
        ++fetches;
        last_limit = limit;
        if (throws == Throws::FromFetch) {
            throw std::runtime_error("fetch failed");
        }
        if (throws == Throws::UnknownFromFetch) {
            // A handler for std::exception does not catch this, so the worker needs one for
            // everything else; an exception that left its thread would end the program.
            throw Oddity();
        }
        return notices;
    }

    // Shared so that a test can keep the gate after the source is gone and still ask how the last
    // wait ended.
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    std::atomic<int> pings{0};
    std::atomic<int> fetches{0};
    std::atomic<int> last_limit{0};
    bool ping_result = true;
    Throws throws = Throws::Nothing;
    QList<Notice> notices;
};

// Sends test input down the same path as a real answer's elements, so defaults and conversions of
// from_json apply. An element it refuses throws out of this helper.
QList<Notice> notices_from(const QByteArray &json)
{
    QList<Notice> notices;
    for (const Json &element : parse_json(json)) {
        notices.append(Notice::from_json(element));
    }
    return notices;
}

QString text_of(const NoticeTicker *ticker)
{
    return NoticeTickerProbe::label(ticker)->text();
}

QString color_of(const NoticeTicker *ticker)
{
    // QColor::name() writes "#rrggbb" in small letters; the expected colours in the tables are in
    // capitals.
    return NoticeTickerProbe::label(ticker)->palette().color(QPalette::WindowText).name().toUpper();
}

// Not the application's font, so text drawn or measured in any other font shows.
QFont given_font()
{
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Serif")});
    font.setPointSize(13);
    return font;
}

// The least that turns the ticker on. It is used with the fake client only, so nothing has to
// listen at that address.
const QByteArray ON = R"({"base_url": "http://127.0.0.1:9"})";
// The read key of the configurations below; it must never reach the log.
const QByteArray KEY = "rk-5f1c9e0a";

// Places KEY between two pieces of JSON. The default tail closes both the text and the object; an
// empty tail leaves the text open, and a tail that starts with a bad byte puts the fault right
// behind the key.
QByteArray with_key(const char *before, const char *after = "\"}")
{
    return QByteArray(before) + KEY + after;
}

// A configuration for the real client against a local server.
QByteArray config_for(const LocalHttpServer &server)
{
    // The slash after the address is deliberate: the client has to build its request paths from a
    // base that ends in one. Passing both values to one arg() call fills both markers in a single
    // pass.
    return QStringLiteral(R"({"base_url": "%1/", "read_key": "%2", "app_id": "app", "timeout": 2})")
        .arg(server.base_url(), QString::fromUtf8(KEY))
        .toUtf8();
}

// A ticker on held timers and a fake client (or the real one), in a window of its own.
struct Rig
{
    enum class Client {
        Fake,
        Real,
    };

    // Passing std::nullopt writes no file, which leaves the ticker off: it has no client and no
    // start timer, but still takes notices through the probe.
    explicit Rig(const std::optional<QByteArray> &config = ON, Client client = Client::Fake)
    {
        // The file has to exist before the ticker is made, since the constructor already reads it
        // and calls the client factory.
        if (config) {
            write_file(dir.filePath(NoticeTicker::CFG_NAME), *config);
        }
        auto held = std::make_unique<ManualTimers>();
        // Ownership moves to the ticker below. This pointer is kept for firing timers and is valid
        // only while the ticker lives.
        timers = held.get();
        // The factory captures this, so a Rig must stay where it was built. Tests that have to
        // destroy one early hold it in a unique_ptr. The settings are copied so that a test can
        // see what the configuration became.
        NoticeTicker::ClientFactory fake = [this](const NoticeTicker::ClientSettings &given) {
            settings = given;
            ++factory_calls;
            return source;
        };
        // The window is the parent and deletes the ticker. An empty factory makes the ticker build
        // its real client.
        ticker =
            new NoticeTicker(&window, dir.path(), given_font(),
                             client == Client::Fake ? fake : NoticeTicker::ClientFactory(), std::move(held));
    }

    // Shows the window with the label exactly label_width pixels wide (the ticker keeps 6 on its right).
    void show(int label_width)
    {
        window.resize(label_width + 100, 40);
        window.show();
        // A label that is not shown does not scroll, so the scroll tests depend on the window
        // being up.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        resize_label(label_width);
    }
    void resize_label(int label_width)
    {
        // A label of 60 pixels needs a ticker of 66. The check below guards this sum, since the
        // scroll tests rely on the exact label width.
        ticker->setGeometry(0, 0, label_width + 6, 30);
        QCOMPARE(NoticeTickerProbe::label(ticker)->width(), label_width);
    }

    // Fires the poll timer until the worker's result is taken (or a generous deadline passes). The
    // event loop runs in between, so a local server on this thread can answer the real client.
    void poll_until_taken()
    {
        const QDeadlineTimer deadline(10000);
        // A poll that finds no result starts the next one, and a poll that takes the result does
        // not. No pending poll timer therefore means that the fetch is over, whether it succeeded
        // or failed.
        while (timers->count(NoticeTicker::POLL_MS) == 1 && !deadline.hasExpired()) {
            QTest::qWait(1);
            timers->fire(NoticeTicker::POLL_MS);
        }
    }

    // Fires the start timer and then the poll timer until the worker's result is taken.
    void run_fetch()
    {
        timers->fire(NoticeTicker::START_MS);
        poll_until_taken();
        // This is where a fetch that outlasted the deadline shows up, since its poll timer would
        // still be pending.
        QCOMPARE(timers->count(NoticeTicker::POLL_MS), 0);
    }

    QTemporaryDir dir;
    // Members are destroyed in reverse order, so the rig's share of source goes before the window
    // and its ticker. Until the worker has ended, the source lives on the share that the factory
    // handed out. The directory goes last.
    QWidget window;
    std::shared_ptr<FakeSource> source = std::make_shared<FakeSource>();
    ManualTimers *timers = nullptr;
    NoticeTicker *ticker = nullptr;
    std::optional<NoticeTicker::ClientSettings> settings;
    int factory_calls = 0;
};

} // namespace

class NoticeTickerTest : public QObject
{
    Q_OBJECT

private slots:
    void loadConfig_onOrOffWithOneLineWhyRefused_data();
    void loadConfig_onOrOffWithOneLineWhyRefused();
    void off_createsNoClientAndNoTimer();
    void clientSettings_data();
    void clientSettings();
    void autoFetchFalse_clientButNoTimer();
    void start_fetchesOnce800msLater();
    void failedFetch_lineStaysEmptyWithOneLineWhy_data();
    void failedFetch_lineStaysEmptyWithOneLineWhy();
    void hangingFetch_pollKeepsLookingAndLineStays();
    void onFetched_data();
    void onFetched();
    void scroll_stepsOneCodePointPerStepAndWraps();
    void widthInGivenFont_exactStandsStill_onePixelLessScrolls();
    void resize_whileScrolling_stepsAtOnceAndRestartsInterval();
    void hiddenLabel_setsTextUnscrolledUntilShown();
    void noticeLine_readsTheWholeNoticeAndTellsOfItOnce();
    void ownersRow_longNoticeNeitherWidensRowNorPushesStatusText();
    void destroyedDuringHangingFetch_endsWorkerFirst();
    void destroyedDuringHangingRequest_endsWorkerFirst();
    void oneShotTimers_cancelledCallNeverRuns();
    void realClientAndServer_showsNoticesInLevelColour();
    void realClientFailure_oneLineWhyWithoutKey_data();
    void realClientFailure_oneLineWhyWithoutKey();
};

void NoticeTickerTest::loadConfig_onOrOffWithOneLineWhyRefused_data()
{
    QTest::addColumn<QByteArray>("content"); // "<missing>": no file; "<directory>": a directory instead
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("reason"); // empty: no line, since a missing or disabled file is no fault
    QTest::newRow("missing") << QByteArray("<missing>") << false << "";
    QTest::newRow("base_url only") << ON << true << "";
    QTest::newRow("with key") << with_key(R"({"base_url": "http://x", "read_key": ")") << true << "";
    QTest::newRow("unreadable") << QByteArray("<directory>") << false << "cannot read it: ";
    // The mark precedes a configuration that is accepted without it, so the mark alone causes the
    // refusal.
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF") + ON << false << "byte-order mark";
    // The byte 0xFF never occurs in UTF-8. It follows the key directly, so a message that quoted
    // the text around the fault would show the key.
    QTest::newRow("invalid UTF-8 in the key")
        << with_key(R"({"base_url": "http://x", "read_key": ")", "\xFF\"}") << false << "ill-formed UTF-8";
    QTest::newRow("not JSON") << QByteArray("base_url=http://x") << false << "invalid literal";
    // The input ends inside the key's text, so a parser message that quotes what it read last
    // would give the key away.
    QTest::newRow("key text never closed")
        << with_key(R"({"base_url": "http://x", "read_key": ")", "") << false << "missing closing quote";
    QTest::newRow("array") << QByteArray(R"(["http://x"])") << false << "not a JSON object but array";
    // Values that count as false switch the ticker off without a log line: false, 0 and null. The
    // text "false" is not empty and so leaves it on.
    QTest::newRow("enabled false") << QByteArray(R"({"enabled": false, "base_url": "http://x"})") << false
                                   << "";
    QTest::newRow("enabled 0") << QByteArray(R"({"enabled": 0, "base_url": "http://x"})") << false << "";
    QTest::newRow("enabled null") << QByteArray(R"({"enabled": null, "base_url": "http://x"})") << false
                                  << "";
    QTest::newRow("enabled text false is true")
        << QByteArray(R"({"enabled": "false", "base_url": "http://x"})") << true << "";
    QTest::newRow("base_url missing")
        << with_key(R"({"enabled": true, "read_key": ")") << false << "no base_url";
    QTest::newRow("base_url empty") << QByteArray(R"({"base_url": ""})") << false << "base_url is empty";
    // The type is judged before emptiness: false is reported as a boolean and not as an empty
    // base_url.
    QTest::newRow("base_url false") << QByteArray(R"({"base_url": false})") << false
                                    << "base_url is not a text but boolean";
    QTest::newRow("base_url not text")
        << with_key(R"({"base_url": 8080, "read_key": ")") << false << "base_url is not a text but number";
}

void NoticeTickerTest::loadConfig_onOrOffWithOneLineWhyRefused()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, on);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(NoticeTicker::CFG_NAME);
    if (content == "<directory>") {
        // A directory at the file's path exists but cannot be read as a file. Unlike withdrawn
        // permissions, this also fails for a user who may read everything.
        QVERIFY(QDir().mkpath(path));
    } else if (content != "<missing>") {
        write_file(path, content);
    }
    const BridgeLogCapture log;
    // Called on the class without a ticker, so the captured lines come from loading alone and not
    // from a client or a fetch.
    QCOMPARE(NoticeTicker::_load_config(dir.path()).has_value(), on);
    const QStringList lines = log.lines();
    if (reason.isEmpty()) {
        QCOMPARE(lines, QStringList());
    } else {
        // A refusal is told in exactly one line, and the size is checked before first() because
        // that needs a non-empty list.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(QStringLiteral("notice config refused: ")),
                 qPrintable(lines.first()));
        QVERIFY2(lines.first().contains(reason), qPrintable(lines.first()));
        // Checked for every refused row, though it can fail only for those whose content was built
        // by with_key.
        QVERIFY2(!lines.first().contains(QString::fromUtf8(KEY)), qPrintable(lines.first()));
    }
}

void NoticeTickerTest::off_createsNoClientAndNoTimer()
{
    Rig rig(std::nullopt);
    QCOMPARE(rig.factory_calls, 0);
    QVERIFY(rig.timers->pending.empty());
    // An explicit refresh must also do nothing while the ticker is off.
    rig.ticker->refresh_async();
    QVERIFY(rig.timers->pending.empty());
    QCOMPARE(text_of(rig.ticker), QString());
    // Notice text comes from a server, so the label must not read it as rich text, where markup
    // could change the line or name images to load.
    QCOMPARE(NoticeTickerProbe::label(rig.ticker)->textFormat(), Qt::PlainText);
}

void NoticeTickerTest::clientSettings_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QString>("read_key");
    QTest::addColumn<QString>("write_key"); // "<absent>": no write key
    QTest::addColumn<QString>("app_id");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<int>("limit");
    // A configuration with base_url alone gives a timeout of 8, a limit of 10, empty texts for
    // read_key and app_id, and no write key at all.
    QTest::newRow("defaults") << ON << ""
                              << "<absent>"
                              << "" << 8 << 10;
    QTest::newRow("all given")
        << QByteArray(R"({"base_url": "http://x", "read_key": "r", "write_key": "w", "app_id": "光源",)"
                      R"( "version": "2.0", "timeout": 3, "limit": 4, "other": 1})")
        << "r"
        << "w"
        << "光源" << 3 << 4;
    QTest::newRow("nulls act as absent")
        << QByteArray(R"({"base_url": "http://x", "read_key": null, "write_key": null, "app_id": null,)"
                      R"( "timeout": null, "limit": null})")
        << ""
        << "<absent>"
        << "" << 8 << 10;
    // Cutting toward zero turns -3.7 into -3, where rounding down would give -4. The negative
    // limit reaches the source as it is.
    QTest::newRow("numbers cut toward zero")
        << QByteArray(R"({"base_url": "x:", "timeout": 2.9, "limit": -3.7})") << ""
        << "<absent>"
        << "" << 2 << -3;
    // Blanks around the digits and a leading plus sign are accepted in number texts.
    QTest::newRow("decimal texts") << QByteArray(R"({"base_url": "x:", "timeout": " 15 ", "limit": "+6"})")
                                   << ""
                                   << "<absent>"
                                   << "" << 15 << 6;
    // Each unusable value falls back by itself while the ticker stays on. Here true is no number,
    // unlike in a notice's id, where it reads as 1.
    QTest::newRow("unusable values give defaults")
        << QByteArray(
               R"({"base_url": "x:", "read_key": 5, "write_key": [], "timeout": "soon", "limit": true})")
        << ""
        << "<absent>"
        << "" << 8 << 10;
    // 1e40 does not fit an int. The result is the default 10, not the largest int.
    QTest::newRow("huge limit kept within int") << QByteArray(R"({"base_url": "x:", "limit": 1e40})") << ""
                                                << "<absent>"
                                                << "" << 8 << 10;
    // An empty write key is still a key that was given, so the optional holds an empty text
    // instead of nothing.
    QTest::newRow("empty write key kept") << QByteArray(R"({"base_url": "x:", "write_key": ""})") << ""
                                          << ""
                                          << "" << 8 << 10;
}

void NoticeTickerTest::clientSettings()
{
    QFETCH(QByteArray, config);
    QFETCH(QString, write_key);
    Rig rig(config);
    // The client is made once, in the constructor, before any timer has fired. This check also
    // guards the dereference of settings below.
    QCOMPARE(rig.factory_calls, 1);
    const NoticeTicker::ClientSettings &settings = *rig.settings;
    // base_url is passed on as written; even "x:" is not refused at this point.
    QCOMPARE(settings.base_url, QString::fromStdString(parse_json(config)["base_url"].get<std::string>()));
    QTEST(settings.read_key, "read_key");
    QCOMPARE(settings.write_key.value_or(QStringLiteral("<absent>")), write_key);
    QTEST(settings.app_id, "app_id");
    QTEST(settings.timeout, "timeout");
    // The limit becomes visible only as the argument of fetch_notices, so a whole fetch has to run
    // first.
    rig.run_fetch();
    QTEST(rig.source->last_limit.load(), "limit");
}

void NoticeTickerTest::autoFetchFalse_clientButNoTimer()
{
    // Turning auto_fetch off removes only the start timer. The client is made all the same.
    Rig rig(R"({"base_url": "http://x", "auto_fetch": false})");
    QCOMPARE(rig.factory_calls, 1);
    QVERIFY(rig.timers->pending.empty());
    QCOMPARE(rig.source->pings, 0);
}

void NoticeTickerTest::start_fetchesOnce800msLater()
{
    // The text "no" is not empty and so counts as true: the fetch is still scheduled.
    Rig rig(R"({"base_url": "http://x", "limit": 3, "auto_fetch": "no"})");
    rig.source->notices = notices_from(R"([{"title": "停机", "content": "维护", "level": "warning"}])");
    // The closed gate holds the worker in ping, so the fetch is certain to be under way when
    // refresh_async is called a second time.
    rig.source->gate->close();
    QCOMPARE(rig.timers->pending.size(), size_t(1));
    QCOMPARE(rig.timers->count(NoticeTicker::START_MS), 1);
    rig.timers->fire(NoticeTicker::START_MS);
    QCOMPARE(rig.timers->count(NoticeTicker::POLL_MS), 1);
    rig.ticker->refresh_async(); // under way already: nothing more starts
    QCOMPARE(rig.timers->count(NoticeTicker::POLL_MS), 1);
    rig.source->gate->open();
    rig.poll_until_taken();
    QCOMPARE(text_of(rig.ticker), QStringLiteral("停机 维护"));
    QCOMPARE(color_of(rig.ticker), QStringLiteral("#E65100"));
    // One ping and one fetch in the end show that the second refresh was dropped, not put off
    // until the first had finished.
    QCOMPARE(rig.source->pings, 1);
    QCOMPARE(rig.source->fetches, 1);
    QCOMPARE(rig.source->last_limit, 3);
    // Nothing is left pending: the fetch does not repeat, and the window was never shown, so no
    // step timer runs either.
    QVERIFY(rig.timers->pending.empty());
}

void NoticeTickerTest::failedFetch_lineStaysEmptyWithOneLineWhy_data()
{
    QTest::addColumn<bool>("ping_result");
    QTest::addColumn<Throws>("throws");
    QTest::addColumn<int>("fetches");
    QTest::addColumn<QStringList>("lines");
    // A ping that answers false is no fault: the fetch is skipped and nothing is logged. An
    // exception, in contrast, leaves one line.
    QTest::newRow("ping says no") << false << Throws::Nothing << 0 << QStringList();
    QTest::newRow("ping raises") << true << Throws::FromPing << 0
                                 << QStringList{
                                        QStringLiteral("notice fetch failed: ping: answer is not an object")};
    QTest::newRow("fetch raises") << true << Throws::FromFetch << 1
                                  << QStringList{QStringLiteral("notice fetch failed: fetch failed")};
    QTest::newRow("fetch raises no std::exception")
        << true << Throws::UnknownFromFetch << 1
        << QStringList{QStringLiteral("notice fetch failed: an exception of unknown type")};
}

void NoticeTickerTest::failedFetch_lineStaysEmptyWithOneLineWhy()
{
    Rig rig(with_key(R"({"base_url": "http://127.0.0.1:9", "read_key": ")"));
    QFETCH(bool, ping_result);
    QFETCH(Throws, throws);
    rig.source->ping_result = ping_result;
    rig.source->throws = throws;
    // A critical notice lies ready, so a failure that was overlooked would change both the text
    // and the colour checked below.
    rig.source->notices = notices_from(R"([{"title": "x", "level": "critical"}])");
    const BridgeLogCapture log;
    rig.run_fetch();
    QCOMPARE(text_of(rig.ticker), QString());
    QCOMPARE(color_of(rig.ticker), QStringLiteral("#37474F"));
    QTEST(rig.source->fetches.load(), "fetches");
    QTEST(log.lines(), "lines");
}

void NoticeTickerTest::hangingFetch_pollKeepsLookingAndLineStays()
{
    Rig rig;
    rig.source->notices = notices_from(R"([{"title": "late"}])");
    rig.source->gate->close();
    rig.timers->fire(NoticeTicker::START_MS);
    // Each round fires one poll and expects exactly one new one. Five rounds show that polling
    // neither stops nor multiplies while the worker hangs.
    for (int poll = 0; poll < 5; ++poll) {
        rig.timers->fire(NoticeTicker::POLL_MS);
        QCOMPARE(rig.timers->count(NoticeTicker::POLL_MS), 1);
        QCOMPARE(text_of(rig.ticker), QString());
    }
    rig.source->gate->open();
    rig.poll_until_taken();
    QCOMPARE(text_of(rig.ticker), QStringLiteral("late"));
}

void NoticeTickerTest::onFetched_data()
{
    QTest::addColumn<QByteArray>("notices");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("color");
    const QString sep = NoticeTicker::SEP;
    QTest::newRow("none") << QByteArray("[]") << ""
                          << "#37474F";
    QTest::newRow("two joined by ten blanks")
        << QByteArray(R"([{"title": "A", "content": "x"}, {"title": "B"}])") << "A x" + sep + "B"
        << "#37474F";
    // U+3000, the ideographic space, counts as white space. The first notice therefore shrinks to
    // nothing, and no separator is left in front of "B".
    QTest::newRow("blank notice adds no text and no separator")
        << QByteArray(R"([{"title": "", "content": " \t\u3000\n"}, {"title": "B"}])") << "B"
        << "#37474F";
    // "\r\n" is one line end and gives one blank; a lone "\r" or "\n" gives one as well.
    QTest::newRow("content lines joined whatever the line end")
        << QByteArray(R"([{"title": "T", "content": "l1\r\nl2\rl3\nl4"}])") << "T l1 l2 l3 l4"
        << "#37474F";
    // No-break space, em space, U+001F and U+0085 all count as white space. Runs shrink to one
    // blank and the ends are trimmed, which leaves "a b".
    QTest::newRow("white space runs collapse")
        << QByteArray(R"([{"title": "  a", "content": "\u00a0\u2003 b\u001f\u0085"}])") << "a b"
        << "#37474F";
    // Unicode does not class U+200B as white space, so it stays in the text and does not split the
    // word.
    QTest::newRow("zero-width space is no white space")
        << QByteArray(R"([{"title": "a\u200bb"}])") << QStringLiteral("a\u200Bb") << "#37474F";
    // The most serious known level sets the colour of the whole line. This row and the next differ
    // only in order, so neither the first nor the last notice may decide.
    QTest::newRow("warning then critical")
        << QByteArray(R"([{"title": "w", "level": "warning"}, {"title": "c", "level": "critical"}])")
        << "w" + sep + "c"
        << "#B71C1C";
    QTest::newRow("critical then warning")
        << QByteArray(R"([{"title": "c", "level": "critical"}, {"title": "w", "level": "warning"}])")
        << "c" + sep + "w"
        << "#B71C1C";
    // A level that is neither warning nor critical leaves the normal colour, and beside a warning
    // it does not hide the warning's colour.
    QTest::newRow("unknown level never wins") << QByteArray(R"([{"title": "u", "level": "urgent"}])") << "u"
                                              << "#37474F";
    QTest::newRow("unknown level beside warning")
        << QByteArray(R"([{"title": "u", "level": "urgent"}, {"title": "w", "level": "warning"}])")
        << "u" + sep + "w"
        << "#E65100";
    // The colour is taken from notices that add no text as well, so the line can be red and empty.
    QTest::newRow("empty notice still colours")
        << QByteArray(R"([{"title": " ", "level": "critical"}])") << ""
        << "#B71C1C";
    QTest::newRow("markup shown as typed")
        << QByteArray(R"([{"title": "<b>粗</b>", "content": "&amp; <img src=x>"}])")
        << "<b>粗</b> &amp; <img src=x>"
        << "#37474F";
    // The control character U+0001 is not white space and must pass through, as must the
    // right-to-left letters.
    QTest::newRow("right-to-left and control characters kept")
        << QByteArray(R"([{"title": "مرحبا", "content": "a\u0001b"}])") << QStringLiteral("مرحبا a\u0001b")
        << "#37474F";
    QTest::newRow("305 characters cut to 300")
        << QByteArray(R"([{"title": ")") + QByteArray(305, 'x') + "\"}]" << QString(300, u'x') << "#37474F";
    // Each emoji is one code point but two UTF-16 units. The input has 302 of them, 604 units, and
    // 300 must remain; a cut at 300 units would keep only 150.
    QString emoji;
    for (int i = 0; i < 300; ++i) {
        emoji += QStringLiteral("😀");
    }
    QTest::newRow("cut counts code points")
        << QByteArray(R"([{"title": ")") + (emoji + QStringLiteral("😀😀")).toUtf8() + "\"}]" << emoji
        << "#37474F";
    // The title fills 295 places, so five blanks of the separator make up the 300 and "y" is lost.
    // The line is not trimmed again after the cut.
    QTest::newRow("cut may fall inside the separator")
        << QByteArray(R"([{"title": ")") + QByteArray(295, 'x') + R"("}, {"title": "y"}])"
        << QString(295, u'x') + QString(5, u' ') << "#37474F";
}

void NoticeTickerTest::onFetched()
{
    QFETCH(QByteArray, notices);
    QFETCH(QString, text);
    QFETCH(QString, color);
    // With no configuration and a window that is never shown, the label holds the plain line
    // without the doubled text of a scroll.
    Rig rig(std::nullopt);
    NoticeTickerProbe::fetched(rig.ticker, notices_from(notices));
    QCOMPARE(text_of(rig.ticker), text);
    QCOMPARE(color_of(rig.ticker), color);
}

void NoticeTickerTest::scroll_stepsOneCodePointPerStepAndWraps()
{
    Rig rig(std::nullopt);
    rig.show(60);
    // The emoji comes first so that the very first step has to pass both of its UTF-16 units; a
    // step by one unit would leave half a character.
    const QString full = QStringLiteral("😀通知：今天下午两点到四点停机维护");
    NoticeTickerProbe::fetched(
        rig.ticker, {Notice::from_json(parse_json(QStringLiteral(R"({"title": "%1"})").arg(full).toUtf8()))});
    const QString loop = full + NoticeTicker::SEP;
    const QList<uint> codes = loop.toUcs4();
    // A scrolling label holds the looped text twice, so the line's start follows its end without a
    // gap.
    QCOMPARE(text_of(rig.ticker), loop + loop);
    // After step n the label shows the loop from code point n on, followed by one whole loop. With
    // N code points in the loop, step N gives at = 0, and the text is back where it began.
    for (qsizetype step = 1; step <= codes.size(); ++step) {
        // Exactly one step timer may be pending before each step; two would double the speed.
        QCOMPARE(rig.timers->count(NoticeTicker::STEP_MS), 1);
        rig.timers->fire(NoticeTicker::STEP_MS);
        const qsizetype at = step % codes.size();
        const QString expected =
            QString::fromUcs4(reinterpret_cast<const char32_t *>(codes.constData() + at), codes.size() - at) +
            loop;
        QCOMPARE(text_of(rig.ticker), expected);
    }
    QCOMPARE(text_of(rig.ticker), loop + loop);
}

void NoticeTickerTest::widthInGivenFont_exactStandsStill_onePixelLessScrolls()
{
    Rig rig(std::nullopt);
    // The label has to carry the font that was given, since whether the text fits is measured in
    // it.
    QCOMPARE(NoticeTickerProbe::label(rig.ticker)->font().families(), given_font().families());
    QCOMPARE(NoticeTickerProbe::label(rig.ticker)->font().pointSize(), given_font().pointSize());
    const QString full = QStringLiteral("设备通知 abc");
    // Measured in the same font as the label, so the text fits to the pixel; a measurement in the
    // application's font would differ.
    const int width = QFontMetrics(given_font()).horizontalAdvance(full);
    rig.show(width);
    NoticeTickerProbe::fetched(rig.ticker,
                               notices_from(QStringLiteral(R"([{"title": "%1"}])").arg(full).toUtf8()));
    QCOMPARE(text_of(rig.ticker), full);
    QVERIFY(rig.timers->pending.empty());
    // One pixel less starts the scroll with no new notice: a resize alone makes the ticker check
    // again whether the text fits.
    rig.resize_label(width - 1);
    QCOMPARE(text_of(rig.ticker), (full + NoticeTicker::SEP).repeated(2));
    QCOMPARE(rig.timers->count(NoticeTicker::STEP_MS), 1);
}

void NoticeTickerTest::resize_whileScrolling_stepsAtOnceAndRestartsInterval()
{
    Rig rig(std::nullopt);
    rig.show(40);
    const QString full = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    const QString loop = full + NoticeTicker::SEP;
    NoticeTickerProbe::fetched(rig.ticker,
                               notices_from(QStringLiteral(R"([{"title": "%1"}])").arg(full).toUtf8()));
    rig.timers->fire(NoticeTicker::STEP_MS);
    QCOMPARE(text_of(rig.ticker), loop.mid(1) + loop);
    // The step timer is the only one pending, so begin() is its handle.
    const int step_handle = rig.timers->pending.begin()->first;
    rig.resize_label(50);
    // The resize itself counts as a step, from offset 1 to offset 2, and does not wait for the
    // interval to end.
    QCOMPARE(text_of(rig.ticker), loop.mid(2) + loop);
    QCOMPARE(rig.timers->count(NoticeTicker::STEP_MS), 1);
    // The old timer has to be cancelled when the new one starts. If it stayed, two chains of steps
    // would run side by side.
    QVERIFY(!rig.timers->pending.contains(step_handle));

    // Once the text fits, the scroll ends, its timer is cancelled and the plain line returns.
    rig.resize_label(QFontMetrics(given_font()).horizontalAdvance(full) + 10);
    QCOMPARE(text_of(rig.ticker), full);
    QVERIFY(rig.timers->pending.empty());
    rig.resize_label(40);
    // A scroll that starts anew begins at offset 0, not at the offset 2 where the last one
    // stopped.
    QCOMPARE(text_of(rig.ticker), loop + loop);
}

// A screen reader meets the notice line by a name that says what it is and reads the whole notice
// wherever the scroll stands. It hears of a new notice once, and never of a step of the scroll.
void NoticeTickerTest::noticeLine_readsTheWholeNoticeAndTellsOfItOnce()
{
    Rig rig(std::nullopt);
    rig.show(60);
    const QLabel *label = NoticeTickerProbe::label(rig.ticker);
    // The recorder is set up before the first notice arrives, so it can count that notice's event
    // too.
    AccessibilityRecorder recorder(label);
    const QString full = QStringLiteral("今天下午两点到四点停机维护, 请提前保存参数");
    const auto fetched = [&rig](const QString &title) {
        NoticeTickerProbe::fetched(rig.ticker,
                                   notices_from(QStringLiteral(R"([{"title": "%1"}])").arg(title).toUtf8()));
    };
    fetched(full);
    const QString first_slice = text_of(rig.ticker);
    for (int step = 0; step < 5; ++step)
        rig.timers->fire(NoticeTicker::STEP_MS);
    QVERIFY(text_of(rig.ticker) != first_slice); // it scrolled

    QAccessibleInterface *line = QAccessible::queryAccessibleInterface(const_cast<QLabel *>(label));
    QCOMPARE(line->text(QAccessible::Name), QStringLiteral("通知"));
    // The value is the notice once and whole, while the label's own text is by now a shifted slice
    // with the loop repeated behind it.
    QCOMPARE(line->text(QAccessible::Value), full);
    QAccessibleTextInterface *text = line->textInterface();
    QVERIFY(text);
    QCOMPARE(text->text(0, text->characterCount()), full);
    QCOMPARE(recorder.count(QAccessible::NameChanged), 0);
    // One update for the new notice and none for the five steps; otherwise a screen reader would
    // be interrupted at every step.
    QCOMPARE(recorder.count(QAccessible::TextUpdated), 1);
    QCOMPARE(recorder.followed_from(QString()), full);

    fetched(full); // the same notice again
    // Fetching an unchanged notice must not announce it again.
    QCOMPARE(recorder.count(QAccessible::TextUpdated), 1);
    const QString next = QStringLiteral("维护已结束");
    fetched(next);
    QCOMPARE(recorder.count(QAccessible::TextUpdated), 2);
    QCOMPARE(recorder.followed_from(QString()), next);
    QCOMPARE(text->text(0, text->characterCount()), next);
}

void NoticeTickerTest::hiddenLabel_setsTextUnscrolledUntilShown()
{
    Rig rig(std::nullopt);
    const QString full(200, u'x');
    NoticeTickerProbe::fetched(rig.ticker,
                               notices_from(QStringLiteral(R"([{"title": "%1"}])").arg(full).toUtf8()));
    QCOMPARE(text_of(rig.ticker), full);
    // While the label is hidden no step timer runs, even though 200 letters will not fit in 30
    // pixels.
    QVERIFY(rig.timers->pending.empty());
    rig.show(30);
    const QString loop = full + NoticeTicker::SEP;
    // The exact offset is left open, because a resize during the scroll takes a step of its own.
    // What must hold is that a whole loop ends the text and that part of one stands before it.
    QVERIFY(text_of(rig.ticker).endsWith(loop));
    QVERIFY(text_of(rig.ticker).size() > loop.size());
    QCOMPARE(rig.timers->count(NoticeTicker::STEP_MS), 1);
}

void NoticeTickerTest::ownersRow_longNoticeNeitherWidensRowNorPushesStatusText()
{
    QTemporaryDir dir;
    QWidget bar;
    auto *row = new QHBoxLayout(&bar);
    auto *status = new QLabel(QStringLiteral("未连接"));
    row->addWidget(status);
    auto *ticker = new NoticeTicker(&bar, dir.path(), given_font());
    // Being a child of the bar must not put the ticker into the bar's layout. The label is still
    // the only entry until the next line adds the ticker.
    QCOMPARE(row->count(), 1); // the owner places it
    row->addWidget(ticker, 1);
    bar.resize(600, 30);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    NoticeTickerProbe::fetched(ticker, notices_from(R"([{"title": ")" + QByteArray(300, 'x') + "\"}]"));
    // Layout changes are posted as events; they have to run before the geometry is read.
    QCoreApplication::processEvents();
    QVERIFY(ticker->geometry().left() >= status->geometry().right());
    // QRect::right() is left + width - 1, so the last pixel of the label lies 6 short of the
    // ticker's last pixel, width - 1.
    QCOMPARE(NoticeTickerProbe::label(ticker)->geometry().right(), ticker->width() - 1 - 6);
    QVERIFY2(bar.sizeHint().width() < 600, "a long notice must not widen the row");
    QVERIFY(ticker->width() > 300);
}

void NoticeTickerTest::destroyedDuringHangingFetch_endsWorkerFirst()
{
    // Held by pointer so that the test chooses the moment of destruction and can look at the gate
    // and the source afterwards.
    auto rig = std::make_unique<Rig>();
    const std::shared_ptr<Gate> gate = rig->source->gate;
    // A weak pointer, since a strong one here would keep the source alive and make the last check
    // fail.
    const std::weak_ptr<FakeSource> source = rig->source;
    gate->close();
    rig->timers->fire(NoticeTicker::START_MS);
    // Wait until the worker is inside ping; destroying the rig sooner might find no wait to cut
    // short.
    QTRY_COMPARE(source.lock()->pings.load(), 1);
    rig.reset();
    // The gate was never opened, so the wait can only have ended because the worker's thread was
    // told to quit.
    QVERIFY(gate->cut_short());
    QVERIFY(source.expired()); // the worker, which held it, has ended
}

void NoticeTickerTest::destroyedDuringHangingRequest_endsWorkerFirst()
{
    const TempUserDirs dirs;
    QTcpServer silent; // accepts the connection and never answers
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    const QByteArray config = R"({"timeout": 600, "base_url": "http://127.0.0.1:)" +
                              QByteArray::number(silent.serverPort()) + "\"}";
    auto rig = std::make_unique<Rig>(config, Rig::Client::Real);
    const BridgeLogCapture log;
    rig->timers->fire(NoticeTicker::START_MS);
    // A pending connection shows that the client has reached the server and that its request is
    // under way.
    QTRY_VERIFY(silent.hasPendingConnections());
    rig.reset(); // would wait for the 600 s time-out if the request were not cut short
    // Cancelling counts as a failed fetch and leaves a single line, even though the ticker is
    // being destroyed.
    QCOMPARE(log.lines().size(), 1);
    QVERIFY2(log.lines().first().contains(QStringLiteral("cancelled")), qPrintable(log.lines().first()));
}

void NoticeTickerTest::oneShotTimers_cancelledCallNeverRuns()
{
    // This runs the real timers that ManualTimers replaces elsewhere, so real time passes in this
    // test.
    OneShotTimers timers;
    QStringList calls;
    const int first = timers.start(10, [&] { calls << QStringLiteral("first"); });
    const int second = timers.start(20, [&] { calls << QStringLiteral("second"); });
    QVERIFY(first != 0 && second != 0 && first != second);
    timers.cancel(first);
    // If the cancelled call had run, the list would begin with "first" and never equal the
    // expected one, so the wait would end in a failure.
    QTRY_COMPARE(calls, QStringList{QStringLiteral("second")});
    timers.cancel(second); // already fired: nothing happens
    // Leaves time for a late or repeated call to show up in the list.
    QTest::qWait(30);
    QCOMPARE(calls, QStringList{QStringLiteral("second")});
}

void NoticeTickerTest::realClientAndServer_showsNoticesInLevelColour()
{
    const TempUserDirs dirs;
    LocalHttpServer server([](const RecordedRequest &request) {
        // The path alone decides the answer: /ping gets a bare ok, and any other target gets the
        // list of notices.
        return request.target.endsWith("/ping")
                   ? ScriptedAnswer::json(R"({"ok": true})")
                   : ScriptedAnswer::json(R"({"ok": true, "notices": [{"id": 1, "title": "固件更新",)"
                                          R"( "content": "请升级", "level": "warning", "is_popup": true}]})");
    });
    QVERIFY(server.start());
    QTemporaryDir dir;
    write_file(dir.filePath(NoticeTicker::CFG_NAME), config_for(server));
    QWidget window;
    // Neither a factory nor timers are passed, so the real client and real timers run from the
    // configuration file to the label.
    auto *ticker = new NoticeTicker(&window, dir.path(), given_font());
    // Wide enough to keep the line from scrolling, since the text is compared with the plain line
    // below.
    ticker->setGeometry(0, 0, 400, 30);
    window.resize(420, 40);
    window.show();
    QTRY_COMPARE_WITH_TIMEOUT(text_of(ticker), QStringLiteral("固件更新 请升级"), 5000);
    QCOMPARE(color_of(ticker), QStringLiteral("#E65100"));
    QCOMPARE(server.requests.size(), 2);
    // The requests are recorded in order of arrival: the ping comes first and carries no key, and
    // the request for notices carries the read key.
    QVERIFY(!server.requests[0].has_header("X-KIVO-Key"));
    QCOMPARE(server.requests[1].header("X-KIVO-Key"), KEY);
    // The ticker neither computes the device id nor marks notices as seen.
    QVERIFY(!QDir(dirs.app_dir(QStringLiteral("app"))).exists());
}

void NoticeTickerTest::realClientFailure_oneLineWhyWithoutKey_data()
{
    QTest::addColumn<int>("ping_status");
    QTest::addColumn<QByteArray>("ping");
    QTest::addColumn<QByteArray>("notices");
    QTest::addColumn<QString>("reason");
    const QByteArray ok = R"({"ok": true})";
    QTest::newRow("ping answer not an object")
        << 200 << QByteArray("[]") << ok << "notice fetch failed: ping: answer is not a JSON object";
    // The body says ok, so the status 500 alone has to make the ping fail.
    QTest::newRow("ping refused") << 500 << ok << ok << "GET /ping failed: ";
    QTest::newRow("notices not an array")
        << 200 << ok << QByteArray(R"({"ok": true, "notices": {"id": 1}})") << R"("notices" is not an array)";
    // The server sends the key back inside a text that never closes, so the parse error arises
    // right at the key and must be told without quoting it.
    QTest::newRow("notices answer cut off in an echo of the key")
        << 200 << ok << with_key(R"({"ok": true, "key": ")", "") << "missing closing quote";
}

// The worker and the client it calls leave one line between them, whichever of them sees the fault.
void NoticeTickerTest::realClientFailure_oneLineWhyWithoutKey()
{
    QFETCH(int, ping_status);
    QFETCH(QByteArray, ping);
    QFETCH(QByteArray, notices);
    QFETCH(QString, reason);
    const TempUserDirs dirs;
    // The captured columns are declared before the server and so outlive it. The handler runs on
    // this thread, inside the event loop that run_fetch keeps turning.
    LocalHttpServer server([&](const RecordedRequest &request) {
        return request.target.endsWith("/ping") ? ScriptedAnswer::json(ping, ping_status)
                                                : ScriptedAnswer::json(notices);
    });
    QVERIFY(server.start());
    Rig rig(config_for(server), Rig::Client::Real);
    const BridgeLogCapture log;
    rig.run_fetch();
    QCOMPARE(text_of(rig.ticker), QString());
    const QStringList lines = log.lines();
    // The client and the worker both see the failure, but only one of them may log it.
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(reason), qPrintable(lines.first()));
    QVERIFY2(!lines.first().contains(QString::fromUtf8(KEY)), qPrintable(lines.first()));
}

// Widgets need a full QApplication, so unlike a test of plain data this one needs a Qt platform
// plugin that can show windows.
QTEST_MAIN(NoticeTickerTest)
#include "notice_ticker_test.moc"
