/*
 * Fills a recording with known values, lets the chart draw it, and compares the axes, points,
 * marker, texts and even pixel colours with what those values must give. The history is shared:
 * the tests add to it or clear it directly, and the chart under test reads the same object.
 * Changes made that way are looked at after a display frame has passed, whereas clicks and
 * selections are checked at once. Positions in time are relative to the newest reading, which
 * stands at 0 with older ones at negative values, in seconds or minutes depending on the span.
 */
#include "accessibility_recorder.h"
#include "console/look/look.h"
#include "console/trend/current_trend_chart.h"
#include "current_trend_probe.h"
#include "display_time.h"
#include "find_button.h"
#include "recording_dialogs.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using lc::console::CurrentHistory;
using lc::console::CurrentTrendChart;
using lc::console::CurrentTrendProbe;
using lc::console::TrendPlot;

namespace {

// Built from local time, so the clock times expected in the texts hold in any time zone. The
// recording starts at 08:00 and its newest reading is at 10:00:00.
const qint64 START_MS = QDateTime(QDate(2026, 12, 16), QTime(8, 0)).toMSecsSinceEpoch();

// Two hours of a reading every second on every channel: CH1 steps from 1000 to 1100 mV 20 minutes
// before the end, CH2 to CH4 stay at 200, 300 and 400.
void record_two_hours(CurrentHistory &history)
{
    // Both ends are included, which gives 7201 rows, the number the count and export tests rely
    // on. The step at second 6000 lies outside the last 10 minutes but inside the last hour, so
    // the lowest value tells which span is shown.
    for (qint64 s = 0; s <= 7200; ++s)
        history.add({{0, s < 6000 ? 1000 : 1100}, {1, 200}, {2, 300}, {3, 400}}, START_MS + s * 1000);
}

} // namespace

// The trend chart offscreen over a known history: spans and their axes, the value axis, pausing,
// hovering, and the export and clearing of the recording.
class CurrentTrendChartTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void span_setsTimeAxisAndShowsItsSamples_data();
    void span_setsTimeAxisAndShowsItsSamples();
    void valueAxis_keepsRoomAroundTheLinesOrStartsAtZero_data();
    void valueAxis_keepsRoomAroundTheLinesOrStartsAtZero();
    void pause_freezesTheViewWhileRecordingGoesOn();
    void hover_marksTheNearestReadingAndShowsItsValues();
    void plot_readsAsANamedChartDescribedByTheNewestValues();
    void readingsPaused_breakTheLine_data();
    void readingsPaused_breakTheLine();
    void export_writesEveryRowToTheChosenPath_data();
    void export_writesEveryRowToTheChosenPath();
    void export_nothingRecordedOrCancelled_writesNothing();
    void export_unwritablePath_showsTheReason();
    void clear_emptiesChartAndCount();

private:
    QComboBox *span() const { return find_named<QComboBox>(chart.get(), QStringLiteral("显示时长")); }
    QLabel *readout_label() const { return find_named<QLabel>(chart.get(), QStringLiteral("趋势读数")); }
    QString readout() const { return readout_label()->text(); }
    // What the read-out's caption says it shows.
    QString caption() const { return readout_label()->accessibleDescription(); }
    QString count() const { return find_named<QLabel>(chart.get(), QStringLiteral("记录数"))->text(); }
    QList<QPointF> points(int channel) const { return CurrentTrendProbe::points(*chart, channel); }
    // What a frame after new samples shows, without waiting for the frame.
    // The time the chart waits after a change of the history passes.
    void frame_due() { time.pass(clock); }
    // How many pixels of the plot's column at a time (x in the time axis' units) have a colour.
    int pixels_at(double x, const char *colour) const
    {
        const QImage image = CurrentTrendProbe::plot(*chart).grab().toImage();
        // Only the column is used, so the value of 0 given for the other coordinate does not
        // matter.
        const int column = CurrentTrendProbe::plot_pos(*chart, {x, 0}).x();
        int count = 0;
        // Each match adds one. The colour has to be exactly equal, so pixels blended with the
        // background at the edge of a line are not counted.
        for (int y = 0; y < image.height(); ++y)
            count += image.pixelColor(column, y) == QColor(QLatin1String(colour));
        return count;
    }

    // The history, dialogs and clock are passed to the chart by reference, so they are declared
    // before it and outlive it.
    CurrentHistory history;
    RecordingDialogs dialogs;
    DisplayTime time;
    lc::console::FrameClock clock{nullptr, time.now()};
    std::unique_ptr<CurrentTrendChart> chart;
};

void CurrentTrendChartTest::init()
{
    // The chart of the test before is already gone here, so the history can be replaced without
    // one still reading it.
    history = CurrentHistory{};
    dialogs = RecordingDialogs{};
    chart = std::make_unique<CurrentTrendChart>(history, clock, dialogs);
    // A fixed size bounds how many points a line can have and how much time one pixel covers; the
    // span and hover tests depend on both.
    chart->resize(900, 400);
    // Filled while the chart is still hidden, so a test starts with a chart opened on an existing
    // recording.
    record_two_hours(history);
    chart->show();
}

void CurrentTrendChartTest::cleanup()
{
    chart.reset();
}

void CurrentTrendChartTest::span_setsTimeAxisAndShowsItsSamples_data()
{
    // The length is in the unit named by the title: 60 is a minute in the first row and an hour in
    // the third.
    QTest::addColumn<QString>("span");
    QTest::addColumn<QString>("title");
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("low"); // CH1's lowest in the span

    QTest::newRow("1 min") << "1 分钟"
                           << "时间 (s)" << 60.0 << 1100.0;
    QTest::newRow("10 min") << "10 分钟"
                            << "时间 (min)" << 10.0 << 1100.0;
    // An hour reaches back to second 3600, before the step, so 1000 is the lowest value here.
    QTest::newRow("1 h") << "1 小时"
                         << "时间 (min)" << 60.0 << 1000.0;
    // The whole recording of 7200 seconds makes 120 minutes.
    QTest::newRow("all") << "全部"
                         << "时间 (min)" << 120.0 << 1000.0;
}

void CurrentTrendChartTest::span_setsTimeAxisAndShowsItsSamples()
{
    QFETCH(QString, span);
    QFETCH(QString, title);
    QFETCH(double, length);
    QFETCH(double, low);
    // No frame has to pass: a new span takes effect with the selection.
    this->span()->setCurrentText(span);

    const TrendPlot::Axis &axis = CurrentTrendProbe::time_axis(*chart);
    QCOMPARE(axis.title, title);
    QCOMPARE(axis.min, -length);
    QCOMPARE(axis.max, 0.0);
    for (int channel = 0; channel < lc::link::CHANNEL_COUNT; ++channel) {
        const QList<QPointF> shown = points(channel);
        QVERIFY(!shown.isEmpty());
        // At 900 px there are at most 450 slices of 2 px, each with a lowest and a highest point,
        // so 920 leaves a little room. Without this thinning the whole recording would give 7201
        // points per channel.
        QVERIFY2(shown.size() <= 2 * 460, qPrintable(QString::number(shown.size()))); // 2 px a slice
        // The newest reading sits exactly on the right edge, and no point lies before the start of
        // the axis.
        QVERIFY(shown.front().x() >= -length && shown.back().x() == 0);
    }
    const QList<QPointF> shown = points(0);
    const auto lowest = std::min_element(shown.cbegin(), shown.cend(),
                                         [](const QPointF &a, const QPointF &b) { return a.y() < b.y(); });
    // Thinning must not drop an extreme, so the lowest sample of the span has to be among the
    // points drawn.
    QCOMPARE(lowest->y(), low);
}

void CurrentTrendChartTest::valueAxis_keepsRoomAroundTheLinesOrStartsAtZero_data()
{
    QTest::addColumn<QList<qint64>>("currents"); // steady mA, one channel each
    QTest::addColumn<bool>("from_zero");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");

    // Rounded out to numbers that label well, and never with a line on the plot's frame.
    QTest::newRow("top and bottom on whole steps") << QList<qint64>{1000, 1100} << false << 950.0 << 1150.0;
    // The lines at 200 and 1100 get an axis from 0 to 1200, wider than the data on both sides.
    QTest::newRow("wide range") << QList<qint64>{200, 1100} << false << 0.0 << 1200.0;
    // A steady current has no height of its own, so the axis opens by 1 mA on each side: 499 to
    // 501.
    QTest::newRow("steady current") << QList<qint64>{500} << false << 499.0 << 501.0;
    // The lower end is fixed at 0 and just the top is rounded out, here from 1100 to 1500.
    QTest::newRow("from zero") << QList<qint64>{1000, 1100} << true << 0.0 << 1500.0;
    // With nothing but zeros the axis still needs a height, so it ends at 1.5 and not at 0.
    QTest::newRow("from zero, nothing flowing") << QList<qint64>{0} << true << 0.0 << 1.5;
}

void CurrentTrendChartTest::valueAxis_keepsRoomAroundTheLinesOrStartsAtZero()
{
    QFETCH(QList<qint64>, currents);
    QFETCH(bool, from_zero);
    QFETCH(double, min);
    QFETCH(double, max);
    // Drops the two hours from init, whose values would otherwise set the range of the axis.
    history.clear();
    for (qint64 s = 0; s < 10; ++s) {
        lc::link::ChannelReports reply;
        // The position in the list is the channel, so a row with two currents leaves the last two
        // channels unread.
        for (int idx = 0; idx < currents.size(); ++idx)
            reply.append({idx, currents[idx]});
        history.add(reply, START_MS + s * 1000);
    }
    find_named<QCheckBox>(chart.get(), QStringLiteral("纵轴从零开始"))->setChecked(from_zero);
    // The history was changed directly, so a frame passes before the axis and the drawn lines are
    // checked.
    frame_due();
    const TrendPlot::Axis &axis = CurrentTrendProbe::value_axis(*chart);
    QCOMPARE(axis.min, min);
    QCOMPARE(axis.max, max);
    // The highest line is drawn below the frame, in its channel's colour.
    const int top = CurrentTrendProbe::plot_pos(*chart, {-5, max}).y();
    // The last current is taken as the highest, so the data rows have to list their values in
    // rising order. The time -5 lies in the middle of the ten readings, which run from -9 to 0
    // seconds.
    const int line = CurrentTrendProbe::plot_pos(*chart, {-5, double(currents.back())}).y();
    // Pixel rows count downwards, so a line below the top gives a positive distance.
    QVERIFY2(line - top >= 2, qPrintable(QStringLiteral("%1 px below the top").arg(line - top)));
    // The highest line belongs to the last channel in the list, hence the colour at size minus
    // one.
    QVERIFY(pixels_at(-5, lc::console::colours::CHANNEL_TRACES[currents.size() - 1]) > 0);
}

void CurrentTrendChartTest::pause_freezesTheViewWhileRecordingGoesOn()
{
    const QList<QPointF> before = points(0);
    const QString readout_before = readout();
    // Found by its accessible name, which stays the same while the visible text changes between 暂停
    // and 继续.
    QAbstractButton *pause = find_named<QAbstractButton>(chart.get(), QStringLiteral("暂停显示"));
    pause->click();
    QCOMPARE(pause->text(), QStringLiteral("继续"));
    QCOMPARE(caption(), QStringLiteral("暂停处读数:"));

    // 3000 mA lies far above the recorded values, so the line and read-out could not stay equal if
    // the paused view took it in.
    history.add({{0, 3000}}, history.last_ms() + 1000);
    frame_due();
    QCOMPARE(points(0), before);
    QCOMPARE(readout(), readout_before);
    // 7201 rows from init and the one added during the pause.
    QCOMPARE(count(), QStringLiteral("已记录 7202 次")); // the recording goes on

    pause->click();
    QCOMPARE(pause->text(), QStringLiteral("暂停"));
    QCOMPARE(caption(), QStringLiteral("最新读数:"));
    // On resuming, the view catches up without another frame, and the reading taken during the
    // pause is now the newest, at 0.
    QCOMPARE(points(0).back(), QPointF(0, 3000));
}

void CurrentTrendChartTest::hover_marksTheNearestReadingAndShowsItsValues()
{
    // This span has an axis in minutes, so -5.0 below means five minutes back.
    span()->setCurrentText(QStringLiteral("10 分钟"));
    QCOMPARE(caption(), QStringLiteral("最新读数:"));
    QVERIFY(!CurrentTrendProbe::marker(*chart));
    QWidget *plot = &CurrentTrendProbe::plot(*chart);
    // Five minutes before the newest reading (10:00:00), a little off the sample grid.
    const QPoint at = CurrentTrendProbe::plot_pos(*chart, {-5.0, 1100.0});
    // The event goes straight to the plot and has been handled when sendEvent returns, so the real
    // mouse pointer plays no part.
    QMouseEvent move(QEvent::MouseMove, at, plot->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(plot, &move);
    // A pixel covers at least 600 s / 900, about 0.67 s, so rounding to a pixel can move the
    // nearest reading a second or so off 09:55:00. Both sides of the minute are therefore
    // accepted.
    QVERIFY2(readout().startsWith(QStringLiteral("2026-12-16 09:55:0")) ||
                 readout().startsWith(QStringLiteral("2026-12-16 09:54:5")),
             qPrintable(readout()));
    // The readings were taken on whole seconds, so .000 shows that a recorded time is read out and
    // not the time under the pointer.
    QVERIFY2(readout().endsWith(
                 QStringLiteral(".000   CH1 1100.0 mA   CH2 200.0 mA   CH3 300.0 mA   CH4 400.0 mA")),
             qPrintable(readout()));
    QCOMPARE(caption(), QStringLiteral("光标处读数:"));
    // The marker stands on the reading read out, drawn across the plot.
    const QTime shown = QTime::fromString(readout().mid(11, 12), QStringLiteral("HH:mm:ss.zzz"));
    // The date and a blank take 11 characters and the time the next 12. From 10:00 back to
    // 09:55:00 is -300000 ms, which divided by 60000 gives -5 on the axis.
    QCOMPARE(CurrentTrendProbe::marker(*chart), std::optional(double(QTime(10, 0).msecsTo(shown)) / 60000));
    // More than 20 pixels in one column tell a line along the plot's height from a mere dot on the
    // reading.
    QVERIFY(pixels_at(*CurrentTrendProbe::marker(*chart), lc::console::colours::NOTE) > 20);

    // Assistive technology reads what the read-out is, which reading it shows, and its values.
    QAccessibleInterface *read_out = QAccessible::queryAccessibleInterface(readout_label());
    QCOMPARE(read_out->text(QAccessible::Name), QStringLiteral("趋势读数"));
    QCOMPARE(read_out->text(QAccessible::Description), QStringLiteral("光标处读数:"));
    QCOMPARE(read_out->text(QAccessible::Value), readout());

    // Leaving the plot has to remove the marker and bring back the newest reading, with no frame
    // in between.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(plot, &leave);
    QCOMPARE(readout(),
             QStringLiteral("2026-12-16 10:00:00.000   CH1 1100.0 mA   CH2 200.0 mA   CH3 300.0 mA   CH4 "
                            "400.0 mA"));
    QCOMPARE(caption(), QStringLiteral("最新读数:"));
    QVERIFY(!CurrentTrendProbe::marker(*chart));
}

// A screen reader meets the plot as a chart with a name, and hears the newest values as its
// description; a new reading is told once, at the frame that shows it.
void CurrentTrendChartTest::plot_readsAsANamedChartDescribedByTheNewestValues()
{
    QWidget *plot = find_named<QWidget>(chart.get(), QStringLiteral("电流趋势图"));
    // The widget that carries the name has to be the plot itself, not a container around it.
    QCOMPARE(plot, &CurrentTrendProbe::plot(*chart));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(plot);
    QCOMPARE(iface->role(), QAccessible::Chart);
    QCOMPARE(
        iface->text(QAccessible::Description),
        QStringLiteral("最新读数: 2026-12-16 10:00:00.000   CH1 1100.0 mA   CH2 200.0 mA   CH3 300.0 mA   "
                       "CH4 400.0 mA"));

    AccessibilityRecorder recorder(plot);
    // CH2 and CH4 are missing from this reply, so they must show a dash and not the 200 and 400 of
    // the reading before.
    history.add({{0, 1234}, {2, 333}}, history.last_ms() + 1000);
    chart->history_changed();
    frame_due();
    QCOMPARE(
        iface->text(QAccessible::Description),
        QStringLiteral("最新读数: 2026-12-16 10:00:01.000   CH1 1234.0 mA   CH2 —   CH3 333.0 mA   CH4 —"));
    // One reading changes several values, but the description is announced once as a whole.
    QCOMPARE(recorder.count(QAccessible::DescriptionChanged), 1);
    chart->history_changed();
    frame_due(); // nothing new: nothing told
    QCOMPARE(recorder.count(QAccessible::DescriptionChanged), 1);

    find_button(chart.get(), QStringLiteral("清除记录"))->click();
    QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("尚无电流记录"));
}

void CurrentTrendChartTest::readingsPaused_breakTheLine_data()
{
    QTest::addColumn<qint64>("gap_ms");  // between readings while the refresh ran
    QTest::addColumn<qint64>("pause_s"); // how long the readings stopped
    QTest::addColumn<int>("runs");

    // Twelve seconds is longer than the gap allowed for manual readings, so the line falls into
    // two runs.
    QTest::newRow("refresh off for 12 s") << CurrentHistory::MANUAL_GAP_MS << qint64(12) << 2;
    // The readings come every 200 ms and may be joined up to 600 ms apart; a pause of 1000 ms is
    // more than that.
    QTest::newRow("200 ms refresh, 1 s without readings") << qint64(600) << qint64(1) << 2;
    // Here a second is the normal distance between readings, well within 3000 ms, so the line
    // stays whole.
    QTest::newRow("1 s refresh, readings on time") << qint64(3000) << qint64(1) << 1;
}

// A pause in the readings is a gap in the line, not a slope that looks like a drift.
void CurrentTrendChartTest::readingsPaused_breakTheLine()
{
    QFETCH(qint64, gap_ms);
    QFETCH(qint64, pause_s);
    QFETCH(int, runs);
    history.clear();
    // The gap is set from the time of the first reading, so it covers the whole recording made
    // below.
    history.set_gap(gap_ms, START_MS);
    // A third of the gap, as in the panel, where samples up to three refresh periods apart are
    // joined.
    const qint64 step_ms = gap_ms / 3;
    qint64 ms = START_MS;
    for (; ms < START_MS + 20000; ms += step_ms)
        history.add({{0, 1000}}, ms);
    // The loop ends one step after the last reading, so one step is taken off to get the start of
    // the pause.
    const qint64 pause_from_ms = ms - step_ms;
    ms = pause_from_ms + pause_s * 1000;
    const qint64 pause_to_ms = ms;
    for (; ms < pause_to_ms + 20000; ms += step_ms)
        history.add({{0, 1200}}, ms);
    // One minute holds both stretches of about 20 s and the longest pause of 12 s, and makes the
    // axis count in seconds.
    span()->setCurrentText(QStringLiteral("1 分钟"));
    frame_due();

    QCOMPARE(CurrentTrendProbe::runs(*chart, 0).size(), runs);
    // The middle of the pause, as seconds before the newest reading. In the last row the pause
    // runs from 19 s to 20 s and the recording ends at 39 s, which gives 19.5 - 39 = -19.5.
    const double middle = double((pause_from_ms + pause_to_ms) / 2 - history.last_ms()) / 1000;
    // The line's colour may appear in the middle of the pause just when both sides form one run.
    QCOMPARE(pixels_at(middle, lc::console::colours::CHANNEL_TRACES[0]) > 0, runs == 1);
    // Ten seconds back lies in the second stretch, where the line must be drawn; otherwise an
    // empty plot would pass the check above.
    QVERIFY(pixels_at(-10, lc::console::colours::CHANNEL_TRACES[0]) > 0);
}

void CurrentTrendChartTest::export_writesEveryRowToTheChosenPath_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << QStringLiteral("current.csv");
    // A path with Chinese characters, blanks and brackets has to reach the file system unchanged.
    QTest::newRow("Chinese and blanks") << QStringLiteral("电流 记录 (第1班).csv");
}

void CurrentTrendChartTest::export_writesEveryRowToTheChosenPath()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Set before the click, because the fake dialog answers while the click is being handled.
    dialogs.save_answer = dir.filePath(name);

    find_button(chart.get(), QStringLiteral("导出CSV…"))->click();

    QCOMPARE(dialogs.save_requests.size(), 1);
    const QStringList request = dialogs.save_requests.front();
    QCOMPARE(request[0], QStringLiteral("导出电流记录"));
    // The suggested name contains the date and time of the export, so its form is checked and not
    // a fixed text.
    QVERIFY2(QRegularExpression(QStringLiteral("^current_\\d{8}_\\d{6}\\.csv$")).match(request[1]).hasMatch(),
             qPrintable(request[1]));
    QCOMPARE(request.mid(2), (QStringList{"CSV 文件 (*.csv);;所有文件 (*.*)", "csv"}));
    QFile file(dialogs.save_answer);
    // Opened without text mode, so line ends are not translated and the bytes can be compared with
    // csv() directly.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), history.csv());
    QCOMPARE(dialogs.boxes.size(), 1);
    // The number is of samples; the header line of the file is not counted.
    QCOMPARE(dialogs.boxes.front().text, QStringLiteral("已导出 7201 行:\n") + dialogs.save_answer);
}

void CurrentTrendChartTest::export_nothingRecordedOrCancelled_writesNothing()
{
    find_button(chart.get(), QStringLiteral("导出CSV…"))->click(); // the operator cancels
    // The operator was asked for a path once, and cancelling ends the export without a message.
    QCOMPARE(dialogs.save_requests.size(), 1);
    QVERIFY(dialogs.boxes.isEmpty());

    history.clear();
    find_button(chart.get(), QStringLiteral("导出CSV…"))->click();
    // The count stays at one, so an empty recording is noticed before a path is asked for.
    QCOMPARE(dialogs.save_requests.size(), 1); // no dialog for an empty recording
    QCOMPARE(dialogs.boxes.size(), 1);
    QCOMPARE(dialogs.boxes.front().text, QStringLiteral("没有电流记录, 没有可导出的内容"));
}

void CurrentTrendChartTest::export_unwritablePath_showsTheReason()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder in this path does not exist, so opening the file fails whatever rights the user
    // running the test has.
    dialogs.save_answer = dir.filePath(QStringLiteral("不存在/电流.csv"));
    find_button(chart.get(), QStringLiteral("导出CSV…"))->click();
    QCOMPARE(dialogs.boxes.size(), 1);
    QCOMPARE(dialogs.boxes.front().kind, QStringLiteral("error"));
    QCOMPARE(dialogs.boxes.front().title, QStringLiteral("导出失败"));
    // The fixed text with its colon and line break is 8 characters long, so anything longer means
    // that a reason follows it.
    QVERIFY2(dialogs.boxes.front().text.startsWith(QStringLiteral("无法写入文件:\n")) &&
                 dialogs.boxes.front().text.size() > 8,
             qPrintable(dialogs.boxes.front().text));
}

void CurrentTrendChartTest::clear_emptiesChartAndCount()
{
    find_button(chart.get(), QStringLiteral("清除记录"))->click();
    // The button empties the shared recording itself, not just the view of it.
    QVERIFY(history.empty());
    // No frame is passed here: the lines, the count and the read-out have to be empty as soon as
    // the click returns.
    for (int channel = 0; channel < lc::link::CHANNEL_COUNT; ++channel)
        QVERIFY(points(channel).isEmpty());
    QCOMPARE(count(), QStringLiteral("已记录 0 次"));
    QCOMPARE(readout(), QStringLiteral("尚无电流记录"));
}

QTEST_MAIN(CurrentTrendChartTest)
#include "current_trend_chart_test.moc"
