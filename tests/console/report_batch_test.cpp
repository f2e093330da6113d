#include "console/app/frame_clock.h"
#include "console/panels/display_pacer.h"
#include "console/panels/report_batch.h"
#include "link/controller_state.h"

#include <QMap>
#include <QTest>

using lc::console::DisplayPacer;
using lc::console::FrameClock;
using lc::console::ReportBatch;
using lc::link::ControllerState;

namespace {

// Times in the pacer's milliseconds; a report is "func channel value".
struct Event
{
    qint64 ms;
    QString report; // arrives; empty: the display ticks
};

QString text(const DisplayPacer::Report &report)
{
    return QStringLiteral("%1 %2 %3").arg(report.func).arg(report.channel).arg(report.value);
}

} // namespace

Q_DECLARE_METATYPE(QList<Event>)

// What the controller reports reaches the controls at a readable rate: a value that keeps changing
// five times a second, a value after a quiet spell or one the operator asked for at once, the last
// one of a stream soon after it stops.
class ReportBatchTest : public QObject
{
    Q_OBJECT

private slots:
    void pacer_data();
    void pacer();
    void pacer_pacedValuesShowAtFrameEnds();
    void pacer_askedValueShowsAtOnceAndReplacesTheHeldOne();
    void streamOfReports_showsFiveTimesASecondAndEndsOnTheLast();
    void batch_keepsItsFunctions_andShowsWhatTheOperatorAsksAtOnce();
    void batchOfOneChannel_showsOnlyThatChannelOfAReply();

private:
    qint64 now = 0;
};

void ReportBatchTest::pacer_data()
{
    QTest::addColumn<QList<Event>>("events");
    QTest::addColumn<QStringList>("shown"); // "ms: report" in the order shown

    QTest::newRow("first value at once") << QList<Event>{{0, "L 0 1"}} << QStringList{"0: L 0 1"};
    QTest::newRow("after a quiet half second at once")
        << QList<Event>{{0, "L 0 1"}, {500, "L 0 2"}} << QStringList{"0: L 0 1", "500: L 0 2"};
    QTest::newRow("a quick second value waits; a tick before it is due shows nothing")
        << QList<Event>{{0, "L 0 1"}, {10, "L 0 2"}, {40, ""}, {60, ""}}
        << QStringList{"0: L 0 1", "60: L 0 2"};
    QTest::newRow("the latest held value replaces the earlier")
        << QList<Event>{{0, "L 0 1"}, {10, "L 0 2"}, {20, "L 0 3"}, {70, ""}}
        << QStringList{"0: L 0 1", "70: L 0 3"};
    QTest::newRow("a stream shows at most every 200 ms")
        << QList<Event>{{0, "L 0 1"},   {30, "L 0 2"},  {60, "L 0 3"},  {80, ""},  {90, "L 0 4"},
                        {120, "L 0 5"}, {150, "L 0 6"}, {180, "L 0 7"}, {200, ""}, {210, "L 0 8"},
                        {240, "L 0 9"}, {250, ""},      {300, ""}}
        << QStringList{"0: L 0 1", "200: L 0 7", "300: L 0 9"};
    QTest::newRow("controls are paced apart")
        << QList<Event>{{0, "L 0 1"}, {10, "L 1 1"}, {20, "L 0 2"}, {30, ""}, {70, ""}}
        << QStringList{"0: L 0 1", "10: L 1 1", "70: L 0 2"};
    QTest::newRow("a whole-controller value is a control of its own")
        << QList<Event>{{0, "T 0 1"}, {5, "T -1 2"}} << QStringList{"0: T 0 1", "5: T -1 2"};
}

void ReportBatchTest::pacer()
{
    QFETCH(QList<Event>, events);
    QFETCH(QStringList, shown);

    DisplayPacer pacer;
    QStringList seen;
    for (const Event &event : events) {
        if (event.report.isEmpty()) {
            for (const DisplayPacer::Report &report : pacer.take_due(event.ms))
                seen << QStringLiteral("%1: %2").arg(event.ms).arg(text(report));
            continue;
        }
        const QStringList parts = event.report.split(u' ');
        const DisplayPacer::Report report{parts[0].at(0), parts[1].toInt(), parts[2].toLongLong()};
        if (pacer.arrive(report, event.ms))
            seen << QStringLiteral("%1: %2").arg(event.ms).arg(text(report));
    }
    QCOMPARE(seen, shown);
    QVERIFY(!pacer.next_due_ms()); // nothing is left held
}

void ReportBatchTest::pacer_pacedValuesShowAtFrameEnds()
{
    // Two controls whose streams began 15 ms apart, the clock ticking at every frame end and
    // whenever the pacer asks: a paced value shows only at a frame end, so the window paints the
    // controls with the log, and never twice within SHOW_EVERY_MS (give or take a late tick).
    constexpr qint64 frame = FrameClock::FRAME_MS;
    DisplayPacer pacer;
    QVERIFY(pacer.arrive({u'L', 0, 0}, 0));
    QVERIFY(pacer.arrive({u'L', 1, 0}, 15));
    QMap<int, QList<qint64>> shown_at{{0, {0}}, {1, {15}}};
    for (qint64 ms = 20; ms <= 2000; ms += 10) {
        QVERIFY(!pacer.arrive({u'L', 0, ms}, ms));
        QVERIFY(!pacer.arrive({u'L', 1, ms}, ms));
        if (ms % frame == 0 || ms >= pacer.next_due_ms().value_or(ms + 1)) {
            for (const DisplayPacer::Report &report : pacer.take_due(ms)) {
                QCOMPARE(ms % frame, 0);
                shown_at[report.channel] << ms;
            }
        }
    }
    for (const QList<qint64> &times : std::as_const(shown_at)) {
        QVERIFY(times.size() >= 9);
        for (qsizetype i = 1; i < times.size(); ++i)
            QVERIFY(times[i] - times[i - 1] >= DisplayPacer::SHOW_EVERY_MS - DisplayPacer::LATE_MS);
    }
}

void ReportBatchTest::pacer_askedValueShowsAtOnceAndReplacesTheHeldOne()
{
    DisplayPacer pacer;
    QVERIFY(pacer.arrive({u'G', 2, 1}, 0));
    QVERIFY(pacer.arrive({u'G', 1, 1}, 0));
    QVERIFY(!pacer.arrive({u'G', 2, 2}, 20));
    pacer.ask(u'G', 2, 25);
    QVERIFY(!pacer.arrive({u'G', 1, 2}, 30)); // another control was not asked for
    QVERIFY(pacer.arrive({u'G', 2, 3}, 30));
    QVERIFY(!pacer.arrive({u'G', 2, 4}, 35)); // the answer is taken: paced again
    QCOMPARE(pacer.take_due(1000), (QList<DisplayPacer::Report>{{u'G', 1, 2}, {u'G', 2, 4}}));
}

void ReportBatchTest::streamOfReports_showsFiveTimesASecondAndEndsOnTheLast()
{
    ControllerState state;
    FrameClock clock(nullptr, [this] { return now; });
    QList<qint64> shown_at;
    qint64 last = 0;
    ReportBatch batch(
        state, clock, QStringLiteral("Q"), {},
        [&](QChar, int, qint64 value) {
            shown_at << now;
            last = value;
        },
        nullptr);
    // A second of readings every 5 ms, the clock ticking every frame as the traffic log keeps it.
    for (now = 0; now <= 1000; now += 5) {
        state.report_channel(u'Q', 0, now);
        if (now % FrameClock::FRAME_MS < 5)
            clock.tick();
    }
    QVERIFY2(shown_at.size() <= 6, qPrintable(QString::number(shown_at.size())));
    for (qsizetype i = 1; i < shown_at.size(); ++i)
        QVERIFY(shown_at[i] - shown_at[i - 1] >= DisplayPacer::SHOW_EVERY_MS);
    // The stream stops: SETTLED_MS later its last value shows.
    now = 1000 + DisplayPacer::SETTLED_MS;
    clock.tick();
    QCOMPARE(last, 1000);
}

void ReportBatchTest::batch_keepsItsFunctions_andShowsWhatTheOperatorAsksAtOnce()
{
    ControllerState state;
    FrameClock clock(nullptr, [this] { return now; });
    QStringList shown;
    ReportBatch batch(
        state, clock, QStringLiteral("LQ"), QStringLiteral("F"),
        [&](QChar func, int channel, qint64 value) {
            shown << QStringLiteral("%1 %2 %3").arg(func).arg(channel).arg(value);
        },
        nullptr);
    now = 0;
    state.report_channel(u'G', 0, 100); // not this batch's
    state.report_global(u'Z', 4);
    state.report_channel(u'F', 0, 1); // F is kept for the whole controller only
    state.report_global(u'F', 1);
    state.report_channel(u'L', 0, 100);
    QCOMPARE(shown, (QStringList{"F -1 1", "L 0 100"}));

    now = 10;
    state.report_channel(u'L', 0, 101); // held
    state.ask({{u'L', 0}});
    state.report_channel(u'L', 0, 102); // the operator's answer, at once
    QCOMPARE(shown.last(), QStringLiteral("L 0 102"));
    // A repeated value still shows: it overwrites what an operator changed and did not send.
    now = 1000;
    state.report_channel(u'L', 0, 102);
    QCOMPARE(shown.size(), 4);
}

void ReportBatchTest::batchOfOneChannel_showsOnlyThatChannelOfAReply()
{
    ControllerState state;
    FrameClock clock(nullptr, [this] { return now; });
    QStringList shown;
    ReportBatch batch(
        state, clock, QStringLiteral("L"), {},
        [&](QChar func, int channel, qint64 value) {
            shown << QStringLiteral("%1 %2 %3").arg(func).arg(channel).arg(value);
        },
        nullptr, 2);
    now = 0;
    state.report_channels(u'L', {{0, 10}, {1, 11}, {2, 12}, {3, 13}});
    now = 10;
    state.report_channels(u'L', {{0, 20}, {2, 22}}); // held: it changes again
    now = 60;
    clock.tick();
    QCOMPARE(shown, (QStringList{"L 2 12", "L 2 22"}));
}

QTEST_GUILESS_MAIN(ReportBatchTest)
#include "report_batch_test.moc"
