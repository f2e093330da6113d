// The current trend as an operator meets it at its heaviest: the release window on a real X display
// (Xvfb, started here when no DISPLAY is set), a day of readings already recorded (one a second on
// all four channels, values changing every second), the chart opened, and readings arriving five
// a second (the 200 ms refresh) through the controller state, every one with new values.
//
// Prints
// - the memory the day of readings takes (resident size before and after recording it),
// - the time from the operator's click on "电流趋势" to the chart painted, and what opening added,
// - the processor time of this process while readings arrive, as a share of one core, for the spans
//   "1 分钟" and "全部" (the whole day, decimated), and with the chart closed for comparison.
//
// Goals: the day in under 30 MB, opening in under 30 ms, and on "全部" at 5 readings a second the
// chart's own share (open minus closed) at most 0.3 % of one core.
//
// With --screenshot, the X display is saved as a PNG at the end, the cursor over the plot.
//
//   current_trend_bench [--seconds 30] [--screenshot FILE]

#include "console/app/controller_session.h"
#include "console/app/light_controller_app.h"
#include "console/panels/current_monitor_panel.h"
#include "console/trend/current_trend_chart.h"
#include "current_monitor_probe.h"
#include "current_trend_probe.h"
#include "find_button.h"
#include "link/controller_state.h"
#include "link/serial_comm.h"
#include "process_cpu.h"
#include "recording_dialogs.h"
#include "window_view.h"
#include "x_server.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using lc::console::CurrentHistory;
using lc::console::CurrentMonitorPanel;
using lc::console::CurrentMonitorProbe;
using lc::console::CurrentTrendChart;

constexpr int DAY_S = 86'400;
constexpr int READING_MS = 200;

// Resident memory now, from /proc (Linux only, like Xvfb).
double resident_mib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    }
    return 0;
}

// Waits in the event loop, as the application does between events.
void run_events_for(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Notes the first paint event a widget receives.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        painted = painted || event->type() == QEvent::Paint;
        return false;
    }
    bool painted = false;
};

// Currents that drift, ripple and differ per channel, so no two readings repeat.
qint64 current_mv(int channel, qint64 second)
{
    const double drift = 300.0 * std::sin(double(second) / 3600.0 + channel);
    const double ripple = 20.0 * std::sin(double(second) * 0.7 + channel);
    return qint64(800 * (channel + 1) + drift + ripple + double((second * 7 + channel * 13) % 5));
}

// A day of readings, the last a second ago: recorded into the panel's history as they would have been,
// but for half an hour without readings in the afternoon.
void record_day(CurrentHistory &history)
{
    const qint64 now_ms = QDateTime::currentMSecsSinceEpoch();
    for (qint64 s = 0; s < DAY_S; ++s) {
        if (s >= DAY_S * 2 / 3 && s < DAY_S * 2 / 3 + 1800)
            continue;
        lc::link::ChannelReports reply;
        for (int channel = 0; channel < lc::link::CHANNEL_COUNT; ++channel)
            reply.append({channel, current_mv(channel, s)});
        history.add(reply, now_ms - (DAY_S - s) * 1000);
    }
}

// Clicks the trend open and runs the event loop until the chart's view has been painted; the time
// in ms from the click to the end of that paint.
double open_trend(QWidget &window, QToolButton &button)
{
    QElapsedTimer timer;
    timer.start();
    button.click();
    PaintWatch watch(&lc::console::CurrentTrendProbe::plot(*window.findChild<CurrentTrendChart *>()));
    while (!watch.painted)
        QCoreApplication::processEvents();
    QCoreApplication::processEvents(); // the paint event seen by the watch is handled by now
    return double(timer.nsecsElapsed()) / 1e6;
}

// Readings at 5 a second through the state for `seconds`; the share of one core the process took.
double feed_readings(lc::link::ControllerState &state, int seconds)
{
    qint64 second = DAY_S;
    QTimer readings;
    readings.setTimerType(Qt::PreciseTimer);
    QObject::connect(&readings, &QTimer::timeout, [&] {
        lc::link::ChannelReports reply;
        for (int channel = 0; channel < lc::link::CHANNEL_COUNT; ++channel)
            reply.append({channel, current_mv(channel, second)});
        state.report_channels(u'Q', reply);
        ++second;
    });
    const double cpu_start = process_cpu_seconds();
    QElapsedTimer wall;
    wall.start();
    readings.start(READING_MS);
    run_events_for(seconds * 1000);
    readings.stop();
    return 100.0 * (process_cpu_seconds() - cpu_start) / (double(wall.nsecsElapsed()) / 1e9);
}

} // namespace

int main(int argc, char **argv)
{
    int seconds = 30;
    QString screenshot;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--seconds")
            seconds = std::atoi(argv[i + 1]);
        else if (std::string(argv[i]) == "--screenshot")
            screenshot = QString::fromLocal8Bit(argv[i + 1]);
    }
    XServer x_server(58);
    setenv("QT_QPA_PLATFORM", "xcb", 1);

    QApplication app(argc, argv);
    RecordingDialogs dialogs;
    lc::console::LightControllerApp window(std::make_unique<lc::link::SerialComm>(), dialogs);
    window.show();
    run_events_for(1500);
    auto *panel = window.findChild<CurrentMonitorPanel *>();
    auto *button = find_named<QToolButton>(&window, QStringLiteral("电流趋势"));
    lc::link::ControllerState &state = session_of(window).state();

    const double closed_share = feed_readings(state, seconds);

    CurrentHistory &history = CurrentMonitorProbe::history(*panel);
    history.clear();
    const double before_day_mib = resident_mib();
    record_day(history);
    const double day_mib = resident_mib() - before_day_mib;
    const size_t rows = history.rows().size();

    const double open_ms = open_trend(window, *button);
    const double opened_mib = resident_mib() - before_day_mib - day_mib;
    run_events_for(500);
    auto *chart = window.findChild<CurrentTrendChart *>();
    const qsizetype drawn_points = lc::console::CurrentTrendProbe::points(*chart, 0).size();

    const double minute_share = feed_readings(state, seconds);
    find_named<QComboBox>(chart, QStringLiteral("显示时长"))->setCurrentText(QStringLiteral("全部"));
    const double day_share = feed_readings(state, seconds);
    const qsizetype day_points = lc::console::CurrentTrendProbe::points(*chart, 0).size();

    // Closed and opened again: the chart exists, so this is the window's new layout and paint alone.
    button->click();
    run_events_for(500);
    const double reopen_ms = open_trend(window, *button);

    if (!screenshot.isEmpty()) {
        // The cursor a quarter of the way into the plot, as an operator looks back at a reading.
        QWidget *plot = &lc::console::CurrentTrendProbe::plot(*chart);
        const QPoint at(plot->width() / 4, plot->height() / 2);
        QMouseEvent move(QEvent::MouseMove, at, plot->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(plot, &move);
        run_events_for(500);
        QGuiApplication::primaryScreen()->grabWindow(0).save(screenshot);
    }

    std::printf("day of readings: %zu rows, %.1f MiB resident\n", rows, day_mib);
    std::printf("opening the chart: %.1f ms to painted, %.1f MiB more (1 min span, %lld points a line)\n",
                open_ms, opened_mib, static_cast<long long>(drawn_points));
    std::printf("opening it again: %.1f ms to painted\n", reopen_ms);
    std::printf("5 readings/s for %d s: chart closed %.2f %%, 1 min span %.2f %%, whole day %.2f %% of one "
                "core (%lld points a line)\n",
                seconds, closed_share, minute_share, day_share, static_cast<long long>(day_points));
    std::fflush(stdout);
    x_server.stop();
    std::_Exit(0);
}
