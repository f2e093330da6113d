/*
 * Builds the panel on a fresh controller state, feeds it synthetic replies or clicks its controls,
 * and checks what the labels, the trend chart and the fake sender show afterwards. Widgets are
 * found by accessible name, while probes give access to the refresh timer and the recorded
 * history. Readings enter through the state and take two paths: the history records each reply as
 * it comes, but the read-outs are redrawn at a display frame, so a test has to let time pass on
 * the frame clock before it looks at a label. The refresh timer is fired by hand, so no test waits
 * out a refresh period.
 */
#include "accessibility_recorder.h"
#include "console/panels/current_monitor_panel.h"
#include "current_monitor_probe.h"
#include "current_trend_probe.h"
#include "display_time.h"
#include "fake_sender.h"
#include "find_button.h"
#include "link/controller_link.h"
#include "link/controller_state.h"
#include "recording_dialogs.h"
#include "recording_link.h"
#include "stderr_capture.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using lc::console::CurrentMonitorPanel;
using lc::console::CurrentTrendChart;
using lc::console::CurrentTrendProbe;
using lc::link::ControllerState;

using lc::console::CurrentMonitorProbe;

// The current monitor on its own, with a fake gate: conversion by the operator's factor, the
// manual reads, and the automatic refresh that passes the gate without a log line.
class CurrentMonitorPanelTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each test function, and again around each of its data
    // rows, so a row does not see the widgets or state left by the one before it.
    void init();
    void cleanup();

    // A slot ending in _data supplies the rows for the slot with the same name before the suffix.
    // Qt Test pairs them by name at run time, so the two have to be renamed together.
    void reading_showsMilliampsByFactor_data();
    void reading_showsMilliampsByFactor();
    void recompute_redrawsOnlyChannelsWithReadings();
    void readOuts_tellWhatTheyAreAndWhatTheyShow();
    void readButtons_sendThroughSendCmd();
    void autoRefresh_withoutPort_untickItselfSilently();
    void autoRefresh_sendsEverySecondWithoutTxLines();
    void autoRefresh_retick_leavesOnePendingStep();
    void stopAuto_untickAndCancelsTheStep();
    void autoRefresh_failingWrite_endsTheCycleWithoutABox();
    void refreshRate_setsTheStepInterval_data();
    void refreshRate_setsTheStepInterval();
    void reads_recordOneSamplePerReply_data();
    void reads_recordOneSamplePerReply();
    void trend_builtWhenFirstOpened_withEveryReadingSinceStart();
    void trend_opensAndClosesByAScreenReadersToggle();
    void autoRefresh_startsAndStopsByAScreenReadersToggle();
    void recompute_rescalesTheWholeTrend();

private:
    // This is the panel's own timer, not a copy, so that step_due can stop it and fire it.
    QTimer &job() const { return CurrentMonitorProbe::auto_job(*panel); }
    // Named after the period it refreshes at.
    QCheckBox *auto_box() const
    {
        // The name ends in the current period, such as 自动刷新(500ms), and changes with the selected
        // rate, so the fixed start is what can be matched.
        for (QCheckBox *box : panel->findChildren<QCheckBox *>()) {
            if (box->accessibleName().startsWith(QStringLiteral("自动刷新")))
                return box;
        }
        // qFatal ends the process, so the callers can use the returned box without a null check.
        qFatal("no automatic refresh");
    }
    QLineEdit *factor() const
    {
        return find_named<QLineEdit>(panel.get(), QStringLiteral("换算系数(mA/mV)"));
    }
    QLabel *current(int idx) const
    {
        // Indexes count from zero and names from one: index 1 finds "CH2 电流(mA)".
        return find_named<QLabel>(panel.get(), QStringLiteral("CH%1 电流(mA)").arg(idx + 1));
    }
    QLabel *sample(int idx) const
    {
        return find_named<QLabel>(panel.get(), QStringLiteral("CH%1 采样(mV)").arg(idx + 1));
    }
    // The four cells as "current | sample", one per channel.
    QStringList cells() const
    {
        // An entry reads like "200.0 mA #2196F3 | 采样 100 mV", so comparing two lists covers text
        // and colour of the current as well as the raw sample.
        QStringList shown;
        for (int idx = 0; idx < lc::link::CHANNEL_COUNT; ++idx)
            shown << coloured(current(idx)) + QStringLiteral(" | ") + sample(idx)->text();
        return shown;
    }
    static QString coloured(const QLabel *label)
    {
        // QColor::name() returns lower-case hex digits. They are raised here to match the literals
        // in the expectations, which is why the unit before them has to stay outside the
        // conversion.
        return label->text() + QLatin1Char(' ') +
               label->palette().color(QPalette::WindowText).name().toUpper();
    }
    // A click toggles the box, so a second call unticks it. Tests that call this twice depend on
    // that.
    void tick_box() const { auto_box()->click(); }
    QToolButton *trend_button() const
    {
        return find_named<QToolButton>(panel.get(), QStringLiteral("电流趋势"));
    }
    // Null until the chart has been built, so a test checks this pointer before its first use.
    CurrentTrendChart *trend() const { return panel->findChild<CurrentTrendChart *>(); }
    // What the event loop does when the pending step is due: the single-shot timer goes idle, then
    // its timeout runs.
    void step_due() const
    {
        // In a helper, QVERIFY records the failure and returns from the helper only; the calling
        // test carries on.
        QVERIFY(job().isActive());
        // With the timer stopped first, an active timer afterwards proves that the step armed it
        // again.
        job().stop();
        // QTimer::timeout is a private signal and cannot be emitted from outside the class, so it
        // is invoked by name. Within one thread this is a direct call, and slots connected
        // directly have run when it returns.
        QMetaObject::invokeMethod(&job(), "timeout");
    }
    // One Q reply, shown at once.
    void report(const lc::link::ChannelReports &readings)
    {
        // Each entry pairs a zero-based channel with its reading in mV. Channels left out of the
        // list count as not read in this reply.
        state->report_channels(u'Q', readings);
        time.pass(clock);
    }

    // The sender, dialogs and clock are passed to the panel by reference, so they are declared
    // before it and live longer.
    FakeSender sender;
    RecordingDialogs dialogs;
    DisplayTime time;
    // The initializer reads the time member, which therefore has to be declared above the clock.
    // Neither is reset between tests; time just runs on.
    lc::console::FrameClock clock{nullptr, time.now()};
    std::unique_ptr<ControllerState> state;
    std::unique_ptr<CurrentMonitorPanel> panel;
};

void CurrentMonitorPanelTest::init()
{
    // Assignment keeps the object in place and puts its switches and records back to their
    // defaults. Without it, a port closed or a write failure set by one test would carry over to
    // the next.
    sender = FakeSender{};
    state = std::make_unique<ControllerState>();
    dialogs = RecordingDialogs{};
    panel = std::make_unique<CurrentMonitorPanel>(sender, *state, clock, dialogs);
    // A child widget counts as visible only when its ancestors are shown, and the trend tests
    // check isVisible().
    panel->show();
}

void CurrentMonitorPanelTest::cleanup()
{
    // The panel was built on the state, so it goes first; in the opposite order it would outlive
    // the object it refers to.
    panel.reset();
    state.reset();
}

void CurrentMonitorPanelTest::reading_showsMilliampsByFactor_data()
{
    QTest::addColumn<QString>("factor");
    QTest::addColumn<qint64>("reading");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("sample");

    // clang-format off
    QTest::newRow("factor 1") << "1.000" << qint64(123) << "123.0 mA #2196F3" << "采样 123 mV";
    // Grey belongs to a raw reading of 0 mV. The later row with factor 0 and reading 5 also shows
    // 0.0 mA, yet in blue, because the colour is chosen by the mV value and not by the product.
    QTest::newRow("zero reading grey") << "1.000" << qint64(0) << "0.0 mA #9E9E9E" << "采样 0 mV";
    // 123 mV times 0.5 gives 61.5 mA, shown with one decimal, while the sample keeps the raw 123
    // mV.
    QTest::newRow("half") << "0.5" << qint64(123) << "61.5 mA #2196F3" << "采样 123 mV";
    QTest::newRow("blanks around") << " 2 " << qint64(10) << "20.0 mA #2196F3" << "采样 10 mV";
    // The factor may be written with an exponent: 1e-1 is 0.1, and 123 times 0.1 gives 12.3 mA.
    QTest::newRow("exponent") << "1e-1" << qint64(123) << "12.3 mA #2196F3" << "采样 123 mV";
    QTest::newRow("colour follows the reading") << "0" << qint64(5) << "0.0 mA #2196F3" << "采样 5 mV";
    // A factor that is no number replaces the current by an error in red, but the sample needs no
    // factor and is still shown.
    QTest::newRow("letters") << "abc" << qint64(123) << "系数无效 #F44336" << "采样 123 mV";
    QTest::newRow("empty") << "" << qint64(3300) << "系数无效 #F44336" << "采样 3300 mV";
    // clang-format on
}

void CurrentMonitorPanelTest::reading_showsMilliampsByFactor()
{
    // The fetched locals have the same names as the helper methods and hide them, hence the this->
    // in the calls below.
    QFETCH(QString, factor);
    QFETCH(qint64, reading);
    QFETCH(QString, current);
    QFETCH(QString, sample);
    // The factor is in place before the reply arrives, so it applies without a press of the
    // recompute button.
    this->factor()->setText(factor);
    report({{0, reading}});
    QCOMPARE(coloured(this->current(0)), current);
    QCOMPARE(this->sample(0)->text(), sample);
}

// A screen reader or a test tool hears the read-out's name and its value, and is told when the
// value changes; each cell announces its own channel, not the panel around it.
void CurrentMonitorPanelTest::readOuts_tellWhatTheyAreAndWhatTheyShow()
{
    QLabel *label = current(1);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(label);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("CH2 电流(mA)"));
    QAccessibleTextInterface *text = iface->textInterface();
    QVERIFY(text);
    // Kept as the starting point for followed_from, which checks the reported changes against the
    // text that was there before them.
    const QString before = label->text();
    QCOMPARE(text->text(0, text->characterCount()), before);

    // Created after the first look at the label, so that just the change made by the next reading
    // is counted.
    AccessibilityRecorder recorder(label);
    report({{1, 100}});
    QCOMPARE(label->text(), QStringLiteral("100.0 mA"));
    QCOMPARE(text->text(0, text->characterCount()), label->text());
    QCOMPARE(iface->text(QAccessible::Value), label->text());
    QCOMPARE(recorder.count(QAccessible::TextUpdated), 1);
    QCOMPARE(recorder.followed_from(before), label->text());
    report({{1, 100}}); // the same reading again: nothing changed, nothing told
    // The frame passes for the repeated reading as well, so a redraw that set the same text and
    // announced it again would show up as a second change.
    QCOMPARE(recorder.changes().size(), size_t(1));

    QAccessibleInterface *sample_iface = QAccessible::queryAccessibleInterface(sample(1));
    QCOMPARE(sample_iface->text(QAccessible::Name), QStringLiteral("CH2 采样(mV)"));
    QCOMPARE(sample_iface->text(QAccessible::Value), QStringLiteral("采样 100 mV"));
    // The cell around the labels has its own name, which joins the channel number with the letter
    // used for it in commands and replies: index 1 is CH2 and B.
    const QAccessibleInterface *cell = QAccessible::queryAccessibleInterface(label->parentWidget());
    QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("CH2 (B)"));
}

void CurrentMonitorPanelTest::recompute_redrawsOnlyChannelsWithReadings()
{
    const QStringList initial = cells();
    QPushButton *recompute = find_button(panel.get(), QStringLiteral("重算"));
    // No channel has a reading yet, so there is nothing to convert and the initial texts have to
    // stay.
    recompute->click();
    QCOMPARE(cells(), initial);

    // Channels at index 1 and 3 get readings, which leaves 0 and 2 untouched as a check that
    // recomputing skips them.
    report({{1, 100}, {3, 200}});
    const QStringList read = cells();
    factor()->setText(QStringLiteral("2"));
    QCOMPARE(cells(), read); // the factor alone recomputes nothing
    recompute->click();
    // With factor 2, 100 mV becomes 200.0 mA and 200 mV becomes 400.0 mA.
    QCOMPARE(cells(), (QStringList{initial[0], "200.0 mA #2196F3 | 采样 100 mV", initial[2],
                                   "400.0 mA #2196F3 | 采样 200 mV"}));

    factor()->setText(QStringLiteral("x"));
    recompute->click();
    QCOMPARE(cells(), (QStringList{initial[0], "系数无效 #F44336 | 采样 100 mV", initial[2],
                                   "系数无效 #F44336 | 采样 200 mV"}));
    // Going back to 1.000 restores the first display exactly, which works because the conversion
    // starts from the kept mV readings and not from the error text or the doubled values.
    factor()->setText(QStringLiteral("1.000"));
    recompute->click();
    QCOMPARE(cells(), read);
}

void CurrentMonitorPanelTest::readButtons_sendThroughSendCmd()
{
    // Several buttons share this caption. Position 2, counted from zero, belongs to the third
    // channel, so the command names C.
    find_button(panel.get(), QStringLiteral("读取"), 2)->click();
    find_button(panel.get(), QStringLiteral("读取全部电流"))->click();
    QCOMPARE(sender.sent, (QStringList{"SQC#", "SQABCD#"}));
    // Manual reads take the logged way through the sender; the unlogged one is kept for the
    // automatic refresh.
    QVERIFY(sender.unlogged.isEmpty());
}

void CurrentMonitorPanelTest::autoRefresh_withoutPort_untickItselfSilently()
{
    sender.open = false;
    // The click ticks the box and the panel unticks it again before the click returns, so no event
    // loop is needed before checking.
    tick_box();
    QVERIFY(!auto_box()->isChecked());
    QVERIFY(!job().isActive());
    QVERIFY(sender.unlogged.isEmpty());
    QCOMPARE(sender.warnings, 0);
}

void CurrentMonitorPanelTest::autoRefresh_sendsEverySecondWithoutTxLines()
{
    tick_box();
    // The first command goes out with the tick itself, not one period later.
    QCOMPARE(sender.unlogged, QStringList{"SQABCD#"});
    QVERIFY(job().isActive());
    QCOMPARE(job().interval(), CurrentMonitorPanel::AUTO_MS);
    // A coarse timer may be off by up to 5 percent, about 50 ms in a second; the precise type
    // keeps to the millisecond.
    QCOMPARE(job().timerType(), Qt::PreciseTimer);

    step_due();
    QCOMPARE(sender.unlogged, (QStringList{"SQABCD#", "SQABCD#"}));
    // step_due stopped the single-shot timer, so the step must have started it again after
    // sending.
    QVERIFY(job().isActive());
    QVERIFY(sender.sent.isEmpty());

    sender.open = false; // a step due after the port closed switches the refresh off
    step_due();
    QVERIFY(!auto_box()->isChecked());
    QVERIFY(!job().isActive());
    QCOMPARE(sender.warnings, 0);
}

void CurrentMonitorPanelTest::autoRefresh_retick_leavesOnePendingStep()
{
    tick_box();
    // The second click unticks the box and has to cancel the pending step. Otherwise the third
    // click would leave an old step running beside the new one.
    tick_box();
    QVERIFY(!job().isActive());
    tick_box();
    // Two commands come from the two ticks; the untick between them sends nothing.
    QCOMPARE(sender.unlogged, (QStringList{"SQABCD#", "SQABCD#"}));
    QVERIFY(job().isActive());
}

void CurrentMonitorPanelTest::stopAuto_untickAndCancelsTheStep()
{
    tick_box();
    panel->stop_auto();
    QVERIFY(!auto_box()->isChecked());
    QVERIFY(!job().isActive());
    QCOMPARE(sender.unlogged, QStringList{"SQABCD#"});
}

void CurrentMonitorPanelTest::autoRefresh_failingWrite_endsTheCycleWithoutABox()
{
    tick_box();
    sender.fail_writes = true;
    // Capturing starts before the step, since the error goes to stderr while the step runs.
    StderrCapture err;
    step_due();
    QVERIFY(err.text().contains(QStringLiteral("fake port error")));
    // A step whose write fails does not arm the timer again, which is what ends the cycle.
    QVERIFY(!job().isActive());
    QVERIFY(auto_box()->isChecked());

    sender.fail_writes = false;
    // The box is still ticked after the failure, so the first click unticks it and the second
    // starts a new cycle.
    tick_box();
    tick_box();
    QVERIFY(job().isActive());
}

void CurrentMonitorPanelTest::refreshRate_setsTheStepInterval_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("box");

    // An empty rate means that the selector is left alone, so this row checks the period the panel
    // starts with.
    QTest::newRow("default") << QString() << CurrentMonitorPanel::AUTO_MS << "自动刷新(1s)";
    QTest::newRow("500 ms") << "500 ms" << 500 << "自动刷新(500ms)";
    QTest::newRow("200 ms") << "200 ms" << 200 << "自动刷新(200ms)";
    QTest::newRow("back to 1 s") << "1 s" << 1000 << "自动刷新(1s)";
}

// The box names the period it refreshes at, and the trend joins samples up to three periods apart.
void CurrentMonitorPanelTest::refreshRate_setsTheStepInterval()
{
    QFETCH(QString, rate);
    QFETCH(int, interval);
    QFETCH(QString, box);
    auto *selector = find_named<QComboBox>(panel.get(), QStringLiteral("刷新间隔"));
    if (!rate.isEmpty()) {
        // Passing through 200 ms makes "1 s" a real change. Selecting it straight from the default
        // would change nothing, and the row would prove nothing.
        selector->setCurrentText(QStringLiteral("200 ms")); // a change from another rate, too
        selector->setCurrentText(rate);
    }
    QCOMPARE(auto_box()->text(), box);
    QCOMPARE(auto_box()->accessibleName(), box);
    // A reference to the live history, so the later calls of gap_ms() see what ticking and
    // stopping did to it.
    const lc::console::CurrentHistory &history = CurrentMonitorProbe::history(*panel);
    // The chosen rate has no effect on the gap while the refresh is off.
    QCOMPARE(history.gap_ms(), lc::console::CurrentHistory::MANUAL_GAP_MS);
    tick_box();
    QCOMPARE(job().interval(), interval);
    // At 500 ms, for example, samples up to 1500 ms apart are joined.
    QCOMPARE(history.gap_ms(), 3 * interval);
    QVERIFY(job().isActive());
    step_due();
    QCOMPARE(sender.unlogged, (QStringList{"SQABCD#", "SQABCD#"}));

    panel->stop_auto(); // back to readings by hand
    QCOMPARE(history.gap_ms(), lc::console::CurrentHistory::MANUAL_GAP_MS);
}

void CurrentMonitorPanelTest::reads_recordOneSamplePerReply_data()
{
    QTest::addColumn<QStringList>("reads");
    QTest::addColumn<QStringList>("samples"); // mV per channel, "-" where the reply named none

    QStringList byte_by_byte;
    // A reply starts with Q, followed by a channel letter and four digits for each channel: A0701
    // is 701 mV on the first channel. One character per read is the finest way to cut the stream.
    for (const QChar c : QStringLiteral("QA0701B0702C0703D0704QA0711"))
        byte_by_byte << QString(c);
    // clang-format off
    QTest::newRow("two replies in one read") << QStringList{"QA0701QB0702"}
        << QStringList{"701,-,-,-", "-,702,-,-"};
    // B comes in both replies with different values. Merging the two would lose 801, so two rows
    // are expected.
    QTest::newRow("the second reply names the first's channel")
        << QStringList{"QB0801QA0811B0812C0813D0814"} << QStringList{"-,801,-,-", "811,812,813,814"};
    // The cut falls inside a value: B07 and 02 have to be joined to 702, and the two reads still
    // make one sample.
    QTest::newRow("a reply cut apart by reads") << QStringList{"QA0701B07", "02C0703D0704"}
        << QStringList{"701,702,703,704"};
    // Nothing follows the last reply, so its sample has to be recorded once its fourth digit is
    // in.
    QTest::newRow("replies byte by byte") << byte_by_byte
        << QStringList{"701,702,703,704", "711,-,-,-"};
    QTest::newRow("one reply a read") << QStringList{"QA0701B0702C0703D0704", "QC0713"}
        << QStringList{"701,702,703,704", "-,-,713,-"};
    // Replies of another kind end a Q reply without adding a sample: LA0100 leaves no row and
    // keeps 701 and 702 apart.
    QTest::newRow("other replies between") << QStringList{"QA0701LA0100QA0702", "Z0004QA0703"}
        << QStringList{"701,-,-,-", "702,-,-,-", "703,-,-,-"};
    // clang-format on
}

// However the reads cut the stream, and however close together replies come, each Q reply is one
// sample with exactly its channels, in the trend and in its export.
void CurrentMonitorPanelTest::reads_recordOneSamplePerReply()
{
    QFETCH(QStringList, reads);
    QFETCH(QStringList, samples);
    // This test needs the real parsing of the stream, so it has its own link and a second panel on
    // that link's state. The panel is declared after the link and is therefore destroyed before
    // it.
    lc::link::ControllerLink link(std::make_unique<RecordingLink>());
    CurrentMonitorPanel monitor(sender, link.state(), clock, dialogs);
    // Samples are stamped with the wall clock, so their times can only be checked against the
    // moments before and after the reads.
    const qint64 first_ms = QDateTime::currentMSecsSinceEpoch();
    for (const QString &read : reads)
        link.receive(read);
    const qint64 last_ms = QDateTime::currentMSecsSinceEpoch();

    const lc::console::CurrentHistory &history = CurrentMonitorProbe::history(monitor);
    QStringList recorded;
    QStringList exported_expected;
    for (const lc::console::CurrentHistory::Row &row : history.rows()) {
        QVERIFY(row.ms >= first_ms && row.ms <= last_ms);
        QStringList cells;
        for (const qint32 mv : row.mv)
            cells << (mv == lc::console::CurrentHistory::NOT_READ ? QStringLiteral("-")
                                                                  : QString::number(mv));
        recorded << cells.join(u',');
    }
    QCOMPARE(recorded, samples);

    // The export has two fields per channel, the reading and its current, which at factor 1 is the
    // same number with three decimals. So "701,-,-,-" becomes "701,701.000,,,,,,", with both
    // fields empty for a channel not read.
    for (const QString &sample : samples) {
        QStringList cells;
        for (const QString &mv : sample.split(u','))
            cells << (mv == u'-' ? QStringLiteral(",") : mv + u',' + mv + QStringLiteral(".000"));
        exported_expected << cells.join(u',');
    }
    // Skipping empty parts drops the piece after the last line break, which would otherwise count
    // as an extra row.
    QStringList exported = QString::fromUtf8(history.csv()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    exported.removeFirst(); // the header
    for (QString &line : exported)
        line = line.section(u',', 1); // the time
    QCOMPARE(exported, exported_expected);
}

// The read-outs show the last reading of a display frame; the trend records every one of them,
// from the start, whether or not it was ever opened.
void CurrentMonitorPanelTest::trend_builtWhenFirstOpened_withEveryReadingSinceStart()
{
    // The state is called directly and not through report, so no display frame passes between the
    // three readings.
    state->report_channel(u'Q', 0, 100);
    state->report_channel(u'Q', 0, 150);
    state->report_channel(u'Q', 0, 120);
    QVERIFY(!trend());

    trend_button()->click();
    QVERIFY(trend() && trend()->isVisible());
    const QList<QPointF> points = CurrentTrendProbe::points(*trend(), 0);
    QCOMPARE(points.size(), 2); // within one slice: the lowest and the highest
    // The two points stand in order of time, so minmax makes the comparison independent of which
    // extreme came first.
    QCOMPARE(std::minmax(points[0].y(), points[1].y()), std::minmax(100.0, 150.0));
    // The count is of samples, not of drawn points: three were recorded although the line shows
    // two.
    QCOMPARE(find_named<QLabel>(trend(), QStringLiteral("记录数"))->text(), QStringLiteral("已记录 3 次"));

    // A second click hides the chart without destroying it, so the same object can be checked and
    // shown again.
    trend_button()->click();
    QVERIFY(trend()->isHidden());
    // Arrives while the chart is hidden and has to be counted when it is shown again.
    state->report_channel(u'Q', 0, 7);
    trend_button()->click();
    QCOMPARE(find_named<QLabel>(trend(), QStringLiteral("记录数"))->text(), QStringLiteral("已记录 4 次"));
}

// A screen reader turns the button through its toggle action, which does not click it.
void CurrentMonitorPanelTest::trend_opensAndClosesByAScreenReadersToggle()
{
    QAccessibleActionInterface *actions =
        QAccessible::queryAccessibleInterface(trend_button())->actionInterface();
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    // The action toggles the checked state without a clicked() signal, so opening the chart has to
    // depend on the state and not on the click.
    actions->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(trend() && trend()->isVisible());
    actions->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(trend()->isHidden());
}

void CurrentMonitorPanelTest::autoRefresh_startsAndStopsByAScreenReadersToggle()
{
    QAccessibleActionInterface *actions =
        QAccessible::queryAccessibleInterface(auto_box())->actionInterface();
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    // The first command goes out and the timer starts just as after a mouse click, again without a
    // clicked() signal.
    actions->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(auto_box()->isChecked());
    QCOMPARE(sender.unlogged, QStringList{"SQABCD#"});
    QVERIFY(job().isActive());
    actions->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(!auto_box()->isChecked());
    QVERIFY(!job().isActive());
}

void CurrentMonitorPanelTest::recompute_rescalesTheWholeTrend()
{
    trend_button()->click();
    report({{0, 100}, {1, 200}});
    factor()->setText(QStringLiteral("2"));
    find_button(panel.get(), QStringLiteral("重算"))->click();
    // The chart follows the new factor later than the click, so this runs the event loop until 200
    // mV shows as 400. value(0) gives a zero point for an empty list, so an early try fails
    // without reading out of range.
    QTRY_COMPARE(CurrentTrendProbe::points(*trend(), 1).value(0).y(), 400.0);
    QCOMPARE(CurrentTrendProbe::points(*trend(), 0).value(0).y(), 200.0);

    factor()->setText(QStringLiteral("x")); // the chart empties as the read-outs show the error
    find_button(panel.get(), QStringLiteral("重算"))->click();
    QTRY_VERIFY(CurrentTrendProbe::points(*trend(), 0).isEmpty());
    // A channel with a reading shows the error, while one without a reading keeps its dash even
    // under an invalid factor.
    QVERIFY(find_named<QLabel>(trend(), QStringLiteral("趋势读数"))
                ->text()
                .endsWith(QStringLiteral("CH2 系数无效   CH3 —   CH4 —")));
}

// Widgets need a QApplication, which this macro creates before it runs the tests. The .moc file is
// included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(CurrentMonitorPanelTest)
#include "current_monitor_panel_test.moc"
