#include "console/current_trend_chart.h"
#include "console/frame_clock.h"
#include "current_trend_probe.h"
#include "find_button.h"
#include "recording_dialogs.h"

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

namespace {

const qint64 START_MS = QDateTime(QDate(2026, 12, 16), QTime(8, 0)).toMSecsSinceEpoch();

// Two hours of a reading every second on every channel: CH1 steps from 1000 to 1100 mV 20 minutes
// before the end, CH2 to CH4 stay at 200, 300 and 400.
void record_two_hours(CurrentHistory &history)
{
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
    void valueAxis_followsTheTracesOrStartsAtZero_data();
    void valueAxis_followsTheTracesOrStartsAtZero();
    void pause_freezesTheViewWhileRecordingGoesOn();
    void hover_showsTimeAndFourValuesOfNearestReading();
    void export_writesEveryRowToTheChosenPath_data();
    void export_writesEveryRowToTheChosenPath();
    void export_nothingRecordedOrCancelled_writesNothing();
    void export_unwritablePath_showsTheReason();
    void clear_emptiesChartAndCount();

private:
    QComboBox *span() const { return find_named<QComboBox>(chart.get(), QStringLiteral("显示时长")); }
    QString readout() const { return find_named<QLabel>(chart.get(), QStringLiteral("趋势读数"))->text(); }
    QString count() const { return find_named<QLabel>(chart.get(), QStringLiteral("记录数"))->text(); }
    QList<QPointF> points(int channel) const { return CurrentTrendProbe::points(*chart, channel); }
    // What a frame after new samples shows, without waiting for the frame.
    void frame_due() const
    {
        chart->history_changed();
        QTest::qWait(2 * lc::console::FrameClock::FRAME_MS);
    }

    CurrentHistory history;
    RecordingDialogs dialogs;
    std::unique_ptr<CurrentTrendChart> chart;
};

void CurrentTrendChartTest::init()
{
    history = CurrentHistory{};
    dialogs = RecordingDialogs{};
    chart = std::make_unique<CurrentTrendChart>(history, dialogs);
    chart->resize(900, 400);
    record_two_hours(history);
    chart->show();
}

void CurrentTrendChartTest::cleanup()
{
    chart.reset();
}

void CurrentTrendChartTest::span_setsTimeAxisAndShowsItsSamples_data()
{
    QTest::addColumn<QString>("span");
    QTest::addColumn<QString>("title");
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("low"); // CH1's lowest in the span

    QTest::newRow("1 min") << "1 分钟"
                           << "时间 (s)" << 60.0 << 1100.0;
    QTest::newRow("10 min") << "10 分钟"
                            << "时间 (min)" << 10.0 << 1100.0;
    QTest::newRow("1 h") << "1 小时"
                         << "时间 (min)" << 60.0 << 1000.0;
    QTest::newRow("all") << "全部"
                         << "时间 (min)" << 120.0 << 1000.0;
}

void CurrentTrendChartTest::span_setsTimeAxisAndShowsItsSamples()
{
    QFETCH(QString, span);
    QFETCH(QString, title);
    QFETCH(double, length);
    QFETCH(double, low);
    this->span()->setCurrentText(span);

    const QValueAxis &axis = CurrentTrendProbe::time_axis(*chart);
    QCOMPARE(axis.titleText(), title);
    QCOMPARE(axis.min(), -length);
    QCOMPARE(axis.max(), 0.0);
    for (int channel = 0; channel < lc::link::CHANNEL_COUNT; ++channel) {
        const QList<QPointF> shown = points(channel);
        QVERIFY(!shown.isEmpty());
        QVERIFY2(shown.size() <= 2 * 460, qPrintable(QString::number(shown.size()))); // 2 px a slice
        QVERIFY(shown.front().x() >= -length && shown.back().x() == 0);
    }
    const auto lowest = std::min_element(points(0).cbegin(), points(0).cend(),
                                         [](const QPointF &a, const QPointF &b) { return a.y() < b.y(); });
    QCOMPARE(lowest->y(), low);
}

void CurrentTrendChartTest::valueAxis_followsTheTracesOrStartsAtZero_data()
{
    QTest::addColumn<bool>("from_zero");
    QTest::addColumn<double>("lowest_min");
    QTest::addColumn<double>("highest_min");

    // The hour shows 200 to 1100 mA; the axis rounds outwards to numbers that label well.
    QTest::newRow("auto range") << false << 1.0 << 200.0;
    QTest::newRow("fixed zero") << true << 0.0 << 0.0;
}

void CurrentTrendChartTest::valueAxis_followsTheTracesOrStartsAtZero()
{
    QFETCH(bool, from_zero);
    QFETCH(double, lowest_min);
    QFETCH(double, highest_min);
    span()->setCurrentText(QStringLiteral("1 小时"));
    find_named<QCheckBox>(chart.get(), QStringLiteral("纵轴从零开始"))->setChecked(from_zero);
    const QValueAxis &axis = CurrentTrendProbe::value_axis(*chart);
    QVERIFY2(axis.min() >= lowest_min && axis.min() <= highest_min, qPrintable(QString::number(axis.min())));
    QVERIFY2(axis.max() >= 1100 && axis.max() <= 1500, qPrintable(QString::number(axis.max())));
}

void CurrentTrendChartTest::pause_freezesTheViewWhileRecordingGoesOn()
{
    const QList<QPointF> before = points(0);
    const QString readout_before = readout();
    QAbstractButton *pause = find_named<QAbstractButton>(chart.get(), QStringLiteral("暂停显示"));
    pause->click();
    QCOMPARE(pause->text(), QStringLiteral("继续"));

    history.add({{0, 3000}}, history.last_ms() + 1000);
    frame_due();
    QCOMPARE(points(0), before);
    QCOMPARE(readout(), readout_before);
    QCOMPARE(count(), QStringLiteral("已记录 7202 次")); // the recording goes on

    pause->click();
    QCOMPARE(pause->text(), QStringLiteral("暂停"));
    QCOMPARE(points(0).back(), QPointF(0, 3000));
}

void CurrentTrendChartTest::hover_showsTimeAndFourValuesOfNearestReading()
{
    span()->setCurrentText(QStringLiteral("10 分钟"));
    QWidget *viewport = CurrentTrendProbe::view(*chart).viewport();
    // Five minutes before the newest reading (10:00:00), a little off the sample grid.
    const QPoint at = CurrentTrendProbe::viewport_pos(*chart, {-5.0, 1100.0});
    QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    QVERIFY2(readout().startsWith(QStringLiteral("2026-12-16 09:55:0")) ||
                 readout().startsWith(QStringLiteral("2026-12-16 09:54:5")),
             qPrintable(readout()));
    QVERIFY2(readout().endsWith(
                 QStringLiteral(".000   CH1 1100.0 mA   CH2 200.0 mA   CH3 300.0 mA   CH4 400.0 mA")),
             qPrintable(readout()));

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(viewport, &leave);
    QCOMPARE(readout(),
             QStringLiteral("2026-12-16 10:00:00.000   CH1 1100.0 mA   CH2 200.0 mA   CH3 300.0 mA   CH4 "
                            "400.0 mA"));
}

void CurrentTrendChartTest::export_writesEveryRowToTheChosenPath_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << QStringLiteral("current.csv");
    QTest::newRow("Chinese and blanks") << QStringLiteral("电流 记录 (第1班).csv");
}

void CurrentTrendChartTest::export_writesEveryRowToTheChosenPath()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    dialogs.save_answer = dir.filePath(name);

    find_button(chart.get(), QStringLiteral("导出CSV…"))->click();

    QCOMPARE(dialogs.save_requests.size(), 1);
    const QStringList request = dialogs.save_requests.front();
    QCOMPARE(request[0], QStringLiteral("导出电流记录"));
    QVERIFY2(QRegularExpression(QStringLiteral("^current_\\d{8}_\\d{6}\\.csv$")).match(request[1]).hasMatch(),
             qPrintable(request[1]));
    QCOMPARE(request.mid(2), (QStringList{"CSV 文件 (*.csv);;所有文件 (*.*)", "csv"}));
    QFile file(dialogs.save_answer);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), history.csv());
    QCOMPARE(dialogs.boxes.size(), 1);
    QCOMPARE(dialogs.boxes.front().text, QStringLiteral("已导出 7201 行:\n") + dialogs.save_answer);
}

void CurrentTrendChartTest::export_nothingRecordedOrCancelled_writesNothing()
{
    find_button(chart.get(), QStringLiteral("导出CSV…"))->click(); // the operator cancels
    QCOMPARE(dialogs.save_requests.size(), 1);
    QVERIFY(dialogs.boxes.isEmpty());

    history.clear();
    find_button(chart.get(), QStringLiteral("导出CSV…"))->click();
    QCOMPARE(dialogs.save_requests.size(), 1); // no dialog for an empty recording
    QCOMPARE(dialogs.boxes.size(), 1);
    QCOMPARE(dialogs.boxes.front().text, QStringLiteral("没有电流记录, 没有可导出的内容"));
}

void CurrentTrendChartTest::export_unwritablePath_showsTheReason()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    dialogs.save_answer = dir.filePath(QStringLiteral("不存在/电流.csv"));
    find_button(chart.get(), QStringLiteral("导出CSV…"))->click();
    QCOMPARE(dialogs.boxes.size(), 1);
    QCOMPARE(dialogs.boxes.front().kind, QStringLiteral("error"));
    QCOMPARE(dialogs.boxes.front().title, QStringLiteral("导出失败"));
    QVERIFY2(dialogs.boxes.front().text.startsWith(QStringLiteral("无法写入文件:\n")) &&
                 dialogs.boxes.front().text.size() > 8,
             qPrintable(dialogs.boxes.front().text));
}

void CurrentTrendChartTest::clear_emptiesChartAndCount()
{
    find_button(chart.get(), QStringLiteral("清除记录"))->click();
    QVERIFY(history.empty());
    for (int channel = 0; channel < lc::link::CHANNEL_COUNT; ++channel)
        QVERIFY(points(channel).isEmpty());
    QCOMPARE(count(), QStringLiteral("已记录 0 次"));
    QCOMPARE(readout(), QStringLiteral("尚无电流记录"));
}

QTEST_MAIN(CurrentTrendChartTest)
#include "current_trend_chart_test.moc"
