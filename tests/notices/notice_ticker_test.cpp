#include "notices/bridge_error.h"
#include "notices/notice_ticker.h"

#include "local_http_server.h"
#include "notices_env.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <QThread>

#include <atomic>
#include <condition_variable>

using namespace lc::notices;

namespace {

// Holds the ticker's timers so a test fires them instead of waiting.
class ManualTimers : public OneShotTimers
{
public:
    int start(int ms, std::function<void()> call) override
    {
        pending[++last] = {ms, std::move(call)};
        return last;
    }
    void cancel(int handle) override { pending.erase(handle); }

    int count(int ms) const
    {
        return int(std::count_if(pending.begin(), pending.end(),
                                 [ms](const auto &p) { return p.second.first == ms; }));
    }
    void fire(int ms)
    {
        const auto found = std::find_if(pending.begin(), pending.end(),
                                        [ms](const auto &p) { return p.second.first == ms; });
        QVERIFY2(found != pending.end(), qPrintable(QStringLiteral("no %1 ms timer pending").arg(ms)));
        const std::function<void()> call = std::move(found->second.second);
        pending.erase(found);
        call();
    }

    std::map<int, std::pair<int, std::function<void()>>> pending;
    int last = 0;
};

// Lets a test hold the worker inside ping.
class Gate
{
public:
    void close() { _open = false; }
    void open()
    {
        const std::lock_guard lock(_mutex);
        _open = true;
        _changed.notify_all();
    }
    void pass()
    {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [this] { return _open; });
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _open = true;
};

class FakeSource : public NoticeSource
{
public:
    bool ping() override
    {
        ++pings;
        gate->pass();
        if (ping_throws) {
            throw BridgeError("answer is not an object");
        }
        return ping_result;
    }
    QList<Notice> fetch_notices(int limit) override
    {
        ++fetches;
        last_limit = limit;
        if (fetch_throws) {
            throw std::runtime_error("fetch failed");
        }
        return notices;
    }

    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    std::atomic<int> pings{0};
    std::atomic<int> fetches{0};
    std::atomic<int> last_limit{0};
    bool ping_result = true;
    bool ping_throws = false;
    bool fetch_throws = false;
    QList<Notice> notices;
};

QList<Notice> notices_from(const QByteArray &json)
{
    QList<Notice> notices;
    for (const Json &element : parse_json(json)) {
        notices.append(Notice::from_json(element));
    }
    return notices;
}

QString color_of(const NoticeTicker *ticker)
{
    return ticker->label->palette().color(QPalette::WindowText).name().toUpper();
}

const QByteArray ON = R"({"base_url": "http://127.0.0.1:9"})";

// A ticker on a fake client and held timers, in a window of its own.
struct Rig
{
    explicit Rig(const std::optional<QByteArray> &config = ON)
    {
        if (config) {
            write_file(dir.filePath(NoticeTicker::CFG_NAME), *config);
        }
        auto held = std::make_unique<ManualTimers>();
        timers = held.get();
        ticker = new NoticeTicker(
            &window, dir.path(),
            [this](const NoticeTicker::ClientSettings &given) {
                settings = given;
                ++factory_calls;
                return source;
            },
            std::move(held));
    }

    // Shows the window with the label exactly label_width pixels wide (the ticker keeps 6 on its right).
    void show(int label_width)
    {
        window.resize(label_width + 100, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        resize_label(label_width);
    }
    void resize_label(int label_width)
    {
        ticker->setGeometry(0, 0, label_width + 6, 30);
        QCOMPARE(ticker->label->width(), label_width);
    }

    // Fires the poll timer until the worker's result is taken (or a generous deadline passes).
    void poll_until_taken()
    {
        const QDeadlineTimer deadline(10000);
        while (timers->count(NoticeTicker::POLL_MS) == 1 && !deadline.hasExpired()) {
            QThread::msleep(1);
            timers->fire(NoticeTicker::POLL_MS);
        }
    }

    // Fires the start timer and then the poll timer until the worker's result is taken.
    void run_fetch()
    {
        timers->fire(NoticeTicker::START_MS);
        poll_until_taken();
        QCOMPARE(timers->count(NoticeTicker::POLL_MS), 0);
    }

    QTemporaryDir dir;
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
    void loadConfig_data();
    void loadConfig();
    void off_createsNoClientAndNoTimer();
    void clientSettings_data();
    void clientSettings();
    void autoFetchFalse_clientButNoTimer();
    void start_fetchesOnce800msLater();
    void silence_data();
    void silence();
    void hangingFetch_pollKeepsLookingAndLineStays();
    void onFetched_data();
    void onFetched();
    void scroll_stepsOneCodePointPerStepAndWraps();
    void width_exactStandsStill_onePixelLessScrolls();
    void resize_whileScrolling_stepsAtOnceAndRestartsInterval();
    void hiddenLabel_setsTextUnscrolledUntilShown();
    void statusBar_placesTickerRightOfStatusText();
    void destroyedDuringHangingFetch_workerFinishesIntoSharedStorage();
    void oneShotTimers_cancelledCallNeverRuns();
    void realClientAndServer_showsNoticesInLevelColour();
};

void NoticeTickerTest::loadConfig_data()
{
    QTest::addColumn<QByteArray>("content"); // "<missing>": no file
    QTest::addColumn<bool>("on");
    QTest::newRow("missing") << QByteArray("<missing>") << false;
    QTest::newRow("base_url only") << ON << true;
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF") + ON << false;
    QTest::newRow("invalid UTF-8") << QByteArray("{\"base_url\": \"http://\xFF\"}") << false;
    QTest::newRow("not JSON") << QByteArray("base_url=http://x") << false;
    QTest::newRow("array") << QByteArray(R"(["http://x"])") << false;
    QTest::newRow("enabled false") << QByteArray(R"({"enabled": false, "base_url": "http://x"})") << false;
    QTest::newRow("enabled 0") << QByteArray(R"({"enabled": 0, "base_url": "http://x"})") << false;
    QTest::newRow("enabled null") << QByteArray(R"({"enabled": null, "base_url": "http://x"})") << false;
    QTest::newRow("enabled text false is true")
        << QByteArray(R"({"enabled": "false", "base_url": "http://x"})") << true;
    QTest::newRow("base_url missing") << QByteArray(R"({"enabled": true})") << false;
    QTest::newRow("base_url empty") << QByteArray(R"({"base_url": ""})") << false;
    QTest::newRow("base_url false") << QByteArray(R"({"base_url": false})") << false;
    QTest::newRow("base_url not text") << QByteArray(R"({"base_url": 8080})") << false;
}

void NoticeTickerTest::loadConfig()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, on);
    QTemporaryDir dir;
    if (content != "<missing>") {
        write_file(dir.filePath(NoticeTicker::CFG_NAME), content);
    }
    QCOMPARE(NoticeTicker::_load_config(dir.path()).has_value(), on);
}

void NoticeTickerTest::off_createsNoClientAndNoTimer()
{
    Rig rig(std::nullopt);
    QCOMPARE(rig.factory_calls, 0);
    QVERIFY(!rig.ticker->bridge);
    QVERIFY(rig.timers->pending.empty());
    rig.ticker->refresh_async();
    QVERIFY(rig.timers->pending.empty());
    QCOMPARE(rig.ticker->label->text(), QString());
    QCOMPARE(rig.ticker->label->textFormat(), Qt::PlainText);
}

void NoticeTickerTest::clientSettings_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QString>("read_key");
    QTest::addColumn<QString>("write_key"); // "<absent>": no write key
    QTest::addColumn<QString>("app_id");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<int>("limit");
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
    QTest::newRow("numbers cut toward zero")
        << QByteArray(R"({"base_url": "x:", "timeout": 2.9, "limit": -3.7})") << ""
        << "<absent>"
        << "" << 2 << -3;
    QTest::newRow("decimal texts") << QByteArray(R"({"base_url": "x:", "timeout": " 15 ", "limit": "+6"})")
                                   << ""
                                   << "<absent>"
                                   << "" << 15 << 6;
    QTest::newRow("unusable values give defaults")
        << QByteArray(
               R"({"base_url": "x:", "read_key": 5, "write_key": [], "timeout": "soon", "limit": true})")
        << ""
        << "<absent>"
        << "" << 8 << 10;
    QTest::newRow("huge limit kept within int") << QByteArray(R"({"base_url": "x:", "limit": 1e40})") << ""
                                                << "<absent>"
                                                << "" << 8 << 10;
    QTest::newRow("empty write key kept") << QByteArray(R"({"base_url": "x:", "write_key": ""})") << ""
                                          << ""
                                          << "" << 8 << 10;
}

void NoticeTickerTest::clientSettings()
{
    QFETCH(QByteArray, config);
    QFETCH(QString, write_key);
    Rig rig(config);
    QCOMPARE(rig.factory_calls, 1);
    const NoticeTicker::ClientSettings &settings = *rig.settings;
    QCOMPARE(settings.base_url, QString::fromStdString(parse_json(config)["base_url"].get<std::string>()));
    QTEST(settings.read_key, "read_key");
    QCOMPARE(settings.write_key.value_or(QStringLiteral("<absent>")), write_key);
    QTEST(settings.app_id, "app_id");
    QTEST(settings.timeout, "timeout");
    QTEST(rig.ticker->limit, "limit");
}

void NoticeTickerTest::autoFetchFalse_clientButNoTimer()
{
    Rig rig(R"({"base_url": "http://x", "auto_fetch": false})");
    QCOMPARE(rig.factory_calls, 1);
    QVERIFY(rig.timers->pending.empty());
    QCOMPARE(rig.source->pings, 0);
}

void NoticeTickerTest::start_fetchesOnce800msLater()
{
    Rig rig(R"({"base_url": "http://x", "limit": 3, "auto_fetch": "no"})");
    rig.source->notices = notices_from(R"([{"title": "停机", "content": "维护", "level": "warning"}])");
    rig.source->gate->close();
    QCOMPARE(rig.timers->pending.size(), size_t(1));
    QCOMPARE(rig.timers->count(NoticeTicker::START_MS), 1);
    rig.timers->fire(NoticeTicker::START_MS);
    QCOMPARE(rig.timers->count(NoticeTicker::POLL_MS), 1);
    rig.ticker->refresh_async(); // under way already: nothing more starts
    QCOMPARE(rig.timers->count(NoticeTicker::POLL_MS), 1);
    rig.source->gate->open();
    rig.poll_until_taken();
    QCOMPARE(rig.ticker->label->text(), QStringLiteral("停机 维护"));
    QCOMPARE(color_of(rig.ticker), QStringLiteral("#E65100"));
    QCOMPARE(rig.source->pings, 1);
    QCOMPARE(rig.source->fetches, 1);
    QCOMPARE(rig.source->last_limit, 3);
    QVERIFY(rig.timers->pending.empty());
}

void NoticeTickerTest::silence_data()
{
    QTest::addColumn<bool>("ping_result");
    QTest::addColumn<bool>("ping_throws");
    QTest::addColumn<bool>("fetch_throws");
    QTest::addColumn<int>("fetches");
    QTest::newRow("ping false") << false << false << false << 0;
    QTest::newRow("ping raises") << true << true << false << 0;
    QTest::newRow("fetch raises") << true << false << true << 1;
}

void NoticeTickerTest::silence()
{
    Rig rig;
    QFETCH(bool, ping_result);
    QFETCH(bool, ping_throws);
    QFETCH(bool, fetch_throws);
    rig.source->ping_result = ping_result;
    rig.source->ping_throws = ping_throws;
    rig.source->fetch_throws = fetch_throws;
    rig.source->notices = notices_from(R"([{"title": "x", "level": "critical"}])");
    rig.run_fetch();
    QCOMPARE(rig.ticker->label->text(), QString());
    QCOMPARE(color_of(rig.ticker), QStringLiteral("#37474F"));
    QTEST(rig.source->fetches.load(), "fetches");
}

void NoticeTickerTest::hangingFetch_pollKeepsLookingAndLineStays()
{
    Rig rig;
    rig.source->notices = notices_from(R"([{"title": "late"}])");
    rig.source->gate->close();
    rig.timers->fire(NoticeTicker::START_MS);
    for (int poll = 0; poll < 5; ++poll) {
        rig.timers->fire(NoticeTicker::POLL_MS);
        QCOMPARE(rig.timers->count(NoticeTicker::POLL_MS), 1);
        QCOMPARE(rig.ticker->label->text(), QString());
    }
    rig.source->gate->open();
    rig.poll_until_taken();
    QCOMPARE(rig.ticker->label->text(), QStringLiteral("late"));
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
    QTest::newRow("blank notice adds no text and no separator")
        << QByteArray(R"([{"title": "", "content": " \t\u3000\n"}, {"title": "B"}])") << "B"
        << "#37474F";
    QTest::newRow("content lines joined whatever the line end")
        << QByteArray(R"([{"title": "T", "content": "l1\r\nl2\rl3\nl4"}])") << "T l1 l2 l3 l4"
        << "#37474F";
    QTest::newRow("white space runs collapse")
        << QByteArray(R"([{"title": "  a", "content": "\u00a0\u2003 b\u001f\u0085"}])") << "a b"
        << "#37474F";
    QTest::newRow("zero-width space is no white space")
        << QByteArray(R"([{"title": "a\u200bb"}])") << QStringLiteral("a\u200Bb") << "#37474F";
    QTest::newRow("warning then critical")
        << QByteArray(R"([{"title": "w", "level": "warning"}, {"title": "c", "level": "critical"}])")
        << "w" + sep + "c"
        << "#B71C1C";
    QTest::newRow("critical then warning")
        << QByteArray(R"([{"title": "c", "level": "critical"}, {"title": "w", "level": "warning"}])")
        << "c" + sep + "w"
        << "#B71C1C";
    QTest::newRow("unknown level never wins") << QByteArray(R"([{"title": "u", "level": "urgent"}])") << "u"
                                              << "#37474F";
    QTest::newRow("unknown level beside warning")
        << QByteArray(R"([{"title": "u", "level": "urgent"}, {"title": "w", "level": "warning"}])")
        << "u" + sep + "w"
        << "#E65100";
    QTest::newRow("empty notice still colours")
        << QByteArray(R"([{"title": " ", "level": "critical"}])") << ""
        << "#B71C1C";
    QTest::newRow("markup shown as typed")
        << QByteArray(R"([{"title": "<b>粗</b>", "content": "&amp; <img src=x>"}])")
        << "<b>粗</b> &amp; <img src=x>"
        << "#37474F";
    QTest::newRow("right-to-left and control characters kept")
        << QByteArray(R"([{"title": "مرحبا", "content": "a\u0001b"}])") << QStringLiteral("مرحبا a\u0001b")
        << "#37474F";
    QTest::newRow("305 characters cut to 300")
        << QByteArray(R"([{"title": ")") + QByteArray(305, 'x') + "\"}]" << QString(300, u'x') << "#37474F";
    QString emoji;
    for (int i = 0; i < 300; ++i) {
        emoji += QStringLiteral("😀");
    }
    QTest::newRow("cut counts code points")
        << QByteArray(R"([{"title": ")") + (emoji + QStringLiteral("😀😀")).toUtf8() + "\"}]" << emoji
        << "#37474F";
    QTest::newRow("cut may fall inside the separator")
        << QByteArray(R"([{"title": ")") + QByteArray(295, 'x') + R"("}, {"title": "y"}])"
        << QString(295, u'x') + QString(5, u' ') << "#37474F";
}

void NoticeTickerTest::onFetched()
{
    QFETCH(QByteArray, notices);
    QFETCH(QString, text);
    QFETCH(QString, color);
    Rig rig(std::nullopt);
    rig.ticker->_on_fetched(notices_from(notices));
    QCOMPARE(rig.ticker->label->text(), text);
    QCOMPARE(color_of(rig.ticker), color);
}

void NoticeTickerTest::scroll_stepsOneCodePointPerStepAndWraps()
{
    Rig rig(std::nullopt);
    rig.show(60);
    const QString full = QStringLiteral("😀通知：今天下午两点到四点停机维护");
    rig.ticker->_on_fetched(
        {Notice::from_json(parse_json(QStringLiteral(R"({"title": "%1"})").arg(full).toUtf8()))});
    const QString loop = full + NoticeTicker::SEP;
    const QList<uint> codes = loop.toUcs4();
    QCOMPARE(rig.ticker->label->text(), loop + loop);
    for (qsizetype step = 1; step <= codes.size(); ++step) {
        QCOMPARE(rig.timers->count(NoticeTicker::STEP_MS), 1);
        rig.timers->fire(NoticeTicker::STEP_MS);
        const qsizetype at = step % codes.size();
        const QString expected =
            QString::fromUcs4(reinterpret_cast<const char32_t *>(codes.constData() + at), codes.size() - at) +
            loop;
        QCOMPARE(rig.ticker->label->text(), expected);
    }
    QCOMPARE(rig.ticker->label->text(), loop + loop);
}

void NoticeTickerTest::width_exactStandsStill_onePixelLessScrolls()
{
    Rig rig(std::nullopt);
    const QString full = QStringLiteral("设备通知 abc");
    const int width = QFontMetrics(rig.ticker->font).horizontalAdvance(full);
    rig.show(width);
    rig.ticker->_on_fetched(notices_from(QStringLiteral(R"([{"title": "%1"}])").arg(full).toUtf8()));
    QCOMPARE(rig.ticker->label->text(), full);
    QVERIFY(rig.timers->pending.empty());
    rig.resize_label(width - 1);
    QCOMPARE(rig.ticker->label->text(), (full + NoticeTicker::SEP).repeated(2));
    QCOMPARE(rig.timers->count(NoticeTicker::STEP_MS), 1);
}

void NoticeTickerTest::resize_whileScrolling_stepsAtOnceAndRestartsInterval()
{
    Rig rig(std::nullopt);
    rig.show(40);
    const QString full = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    const QString loop = full + NoticeTicker::SEP;
    rig.ticker->_on_fetched(notices_from(QStringLiteral(R"([{"title": "%1"}])").arg(full).toUtf8()));
    rig.timers->fire(NoticeTicker::STEP_MS);
    QCOMPARE(rig.ticker->label->text(), loop.mid(1) + loop);
    const int step_handle = rig.timers->pending.begin()->first;
    rig.resize_label(50);
    QCOMPARE(rig.ticker->label->text(), loop.mid(2) + loop);
    QCOMPARE(rig.timers->count(NoticeTicker::STEP_MS), 1);
    QVERIFY(!rig.timers->pending.contains(step_handle));

    rig.resize_label(QFontMetrics(rig.ticker->font).horizontalAdvance(full) + 10);
    QCOMPARE(rig.ticker->label->text(), full);
    QVERIFY(rig.timers->pending.empty());
    rig.resize_label(40);
    QCOMPARE(rig.ticker->label->text(), loop + loop);
}

void NoticeTickerTest::hiddenLabel_setsTextUnscrolledUntilShown()
{
    Rig rig(std::nullopt);
    const QString full(200, u'x');
    rig.ticker->_on_fetched(notices_from(QStringLiteral(R"([{"title": "%1"}])").arg(full).toUtf8()));
    QCOMPARE(rig.ticker->label->text(), full);
    QVERIFY(rig.timers->pending.empty());
    rig.show(30);
    const QString loop = full + NoticeTicker::SEP;
    QVERIFY(rig.ticker->label->text().endsWith(loop));
    QVERIFY(rig.ticker->label->text().size() > loop.size());
    QCOMPARE(rig.timers->count(NoticeTicker::STEP_MS), 1);
}

void NoticeTickerTest::statusBar_placesTickerRightOfStatusText()
{
    QTemporaryDir dir;
    QStatusBar bar;
    auto *status = new QLabel(QStringLiteral("未连接"));
    bar.addWidget(status);
    auto *ticker = new NoticeTicker(&bar, dir.path());
    bar.resize(600, 30);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    ticker->_on_fetched(notices_from(R"([{"title": ")" + QByteArray(300, 'x') + "\"}]"));
    QCoreApplication::processEvents();
    QVERIFY(ticker->geometry().left() >= status->geometry().right());
    QCOMPARE(ticker->label->geometry().right(), ticker->width() - 1 - 6);
    QVERIFY2(bar.sizeHint().width() < 600, "a long notice must not widen the status bar");
    QVERIFY(ticker->width() > 300);
}

void NoticeTickerTest::destroyedDuringHangingFetch_workerFinishesIntoSharedStorage()
{
    auto rig = std::make_unique<Rig>();
    const std::shared_ptr<Gate> gate = rig->source->gate;
    const std::weak_ptr<FakeSource> source = rig->source;
    gate->close();
    rig->timers->fire(NoticeTicker::START_MS);
    QTRY_COMPARE(source.lock()->pings.load(), 1);
    rig.reset();
    QVERIFY(!source.expired()); // the worker still holds it
    gate->open();
    QTRY_VERIFY_WITH_TIMEOUT(source.expired(), 5000);
}

void NoticeTickerTest::oneShotTimers_cancelledCallNeverRuns()
{
    OneShotTimers timers;
    QStringList calls;
    const int first = timers.start(10, [&] { calls << QStringLiteral("first"); });
    const int second = timers.start(20, [&] { calls << QStringLiteral("second"); });
    QVERIFY(first != 0 && second != 0 && first != second);
    timers.cancel(first);
    QTRY_COMPARE(calls, QStringList{QStringLiteral("second")});
    timers.cancel(second); // already fired: nothing happens
    QTest::qWait(30);
    QCOMPARE(calls, QStringList{QStringLiteral("second")});
}

void NoticeTickerTest::realClientAndServer_showsNoticesInLevelColour()
{
    const TempUserDirs dirs;
    LocalHttpServer server([](const RecordedRequest &request) {
        return request.target.endsWith("/ping")
                   ? ScriptedAnswer::json(R"({"ok": true})")
                   : ScriptedAnswer::json(R"({"ok": true, "notices": [{"id": 1, "title": "固件更新",)"
                                          R"( "content": "请升级", "level": "warning", "is_popup": true}]})");
    });
    QVERIFY(server.start());
    QTemporaryDir dir;
    write_file(dir.filePath(NoticeTicker::CFG_NAME),
               QStringLiteral(R"({"base_url": "%1/", "read_key": "rk", "app_id": "app", "timeout": 2})")
                   .arg(server.base_url())
                   .toUtf8());
    QWidget window;
    auto *ticker = new NoticeTicker(&window, dir.path());
    ticker->setGeometry(0, 0, 400, 30);
    window.resize(420, 40);
    window.show();
    QTRY_COMPARE_WITH_TIMEOUT(ticker->label->text(), QStringLiteral("固件更新 请升级"), 5000);
    QCOMPARE(color_of(ticker), QStringLiteral("#E65100"));
    QCOMPARE(server.requests.size(), 2);
    QVERIFY(!server.requests[0].has_header("X-KIVO-Key"));
    QCOMPARE(server.requests[1].header("X-KIVO-Key"), QByteArray("rk"));
    // The ticker neither computes the device id nor marks notices as seen.
    QVERIFY(!QDir(dirs.app_dir(QStringLiteral("app"))).exists());
}

QTEST_MAIN(NoticeTickerTest)
#include "notice_ticker_test.moc"
