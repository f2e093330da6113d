#include "console/app/frame_clock.h"
#include "console/panels/report_batch.h"
#include "link/controller_state.h"

#include <QTest>

using lc::console::FrameClock;
using lc::console::ReportBatch;
using lc::link::ControllerState;

// What the state reports reaches the controls once per display frame, the last value of each.
class ReportBatchTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void reports_showOncePerFrame_lastValueOfEachInFirstOrder();
    void frame_showsWithoutAnyoneFlushing();
    void frameRunForTheLog_firstValueStillShowsAtOnce();
    void functionsNotAskedFor_areNotHeld();

private:
    QStringList shown;
    std::unique_ptr<ControllerState> state;
    std::unique_ptr<ReportBatch> batch;
};

void ReportBatchTest::init()
{
    // The frame clock is the application's: let a frame left running by an earlier case end.
    QTest::qWait(2 * FrameClock::FRAME_MS);
    shown.clear();
    state = std::make_unique<ControllerState>();
    batch = std::make_unique<ReportBatch>(
        *state, QStringLiteral("LQ"), QStringLiteral("F"),
        [this](QChar func, int channel, qint64 value) {
            shown << QStringLiteral("%1 %2 %3").arg(func).arg(channel).arg(value);
        },
        nullptr);
}

void ReportBatchTest::cleanup()
{
    batch.reset();
    state.reset();
}

void ReportBatchTest::reports_showOncePerFrame_lastValueOfEachInFirstOrder()
{
    state->report_channel(u'Q', 2, 5); // after a quiet frame: at once
    QCOMPARE(shown, QStringList{"Q 2 5"});
    state->report_channel(u'L', 0, 100);
    state->report_global(u'F', 1);
    state->report_channel(u'L', 1, 80);
    state->report_channel(u'L', 0, 101); // replaces the held 100, keeps its place
    state->report_channel(u'L', 0, 101);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(state->channel_value(u'L', 0), 101); // the state has every value at once

    batch->flush();
    QCOMPARE(shown, (QStringList{"Q 2 5", "L 0 101", "F -1 1", "L 1 80"}));
    batch->flush();
    QCOMPARE(shown.size(), 4);

    // A repeated value still shows: it overwrites what an operator changed and did not send.
    state->report_channel(u'L', 1, 80);
    batch->flush();
    QCOMPARE(shown.last(), QStringLiteral("L 1 80"));
}

void ReportBatchTest::frame_showsWithoutAnyoneFlushing()
{
    state->report_channel(u'Q', 3, 3300);
    state->report_channel(u'Q', 3, 3301);
    QCOMPARE(shown, QStringList{"Q 3 3300"});
    QTRY_COMPARE(shown, (QStringList{"Q 3 3300", "Q 3 3301"}));
    // Once a frame passes quietly, the next value shows at once again.
    QTest::qWait(2 * FrameClock::FRAME_MS);
    state->report_channel(u'Q', 3, 7);
    QCOMPARE(shown.last(), QStringLiteral("Q 3 7"));
}

void ReportBatchTest::frameRunForTheLog_firstValueStillShowsAtOnce()
{
    FrameClock::instance().run(); // as the traffic log does for the reply's RX line
    state->report_channel(u'Q', 1, 1100);
    QCOMPARE(shown, QStringList{"Q 1 1100"});
}

void ReportBatchTest::functionsNotAskedFor_areNotHeld()
{
    state->report_channel(u'G', 0, 100);
    state->report_global(u'Z', 4);
    state->report_channel(u'F', 0, 1); // no channel F is kept either
    batch->flush();
    QVERIFY(shown.isEmpty());
}

QTEST_GUILESS_MAIN(ReportBatchTest)
#include "report_batch_test.moc"
