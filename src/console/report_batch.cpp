#include "console/report_batch.h"

#include "console/guarded_slot.h"
#include "link/controller_state.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace lc::console {

namespace {

// The frame every batch of the application keeps; it runs only while values keep coming.
class FrameClock : public QObject
{
public:
    static FrameClock &instance()
    {
        static QPointer<FrameClock> clock;
        if (!clock)
            clock = new FrameClock(QCoreApplication::instance());
        return *clock;
    }

    const QTimer &timer() const { return _timer; }
    bool running() const { return _timer.isActive(); }
    void run()
    {
        if (!_timer.isActive())
            _timer.start();
    }

private:
    explicit FrameClock(QObject *parent) : QObject(parent)
    {
        _timer.setSingleShot(true);
        _timer.setInterval(ReportBatch::FRAME_MS);
    }

    QTimer _timer;
};

} // namespace

ReportBatch::ReportBatch(link::ControllerState &state, const QString &channel_funcs,
                         const QString &global_funcs, Show show, QObject *parent)
    : QObject(parent), _channel_funcs(channel_funcs), _global_funcs(global_funcs), _show(std::move(show))
{
    connect(&FrameClock::instance().timer(), &QTimer::timeout, this, guarded(this, &ReportBatch::flush));
    connect(&state, &link::ControllerState::channel_reported, this,
            [this](QChar func, int channel, qint64 value) {
                if (_channel_funcs.contains(func))
                    hold(func, channel, value);
            });
    connect(&state, &link::ControllerState::global_reported, this, [this](QChar func, qint64 value) {
        if (_global_funcs.contains(func))
            hold(func, GLOBAL, value);
    });
}

void ReportBatch::hold(QChar func, int channel, qint64 value)
{
    // After a quiet frame a value shows at once: an operator's single read answers without delay.
    // What follows within the frame waits for its end.
    FrameClock &clock = FrameClock::instance();
    if (!clock.running()) {
        clock.run();
        _show(func, channel, value);
        return;
    }
    // A later value for the same control replaces the held one; the control shows only the last.
    const auto same = std::find_if(_held.begin(), _held.end(), [&](const Report &report) {
        return report.func == func && report.channel == channel;
    });
    if (same != _held.end())
        same->value = value;
    else
        _held.append({func, channel, value});
}

void ReportBatch::flush()
{
    const QList<Report> held = std::exchange(_held, {});
    if (held.isEmpty())
        return;                   // a quiet frame: the next value shows at once
    FrameClock::instance().run(); // what comes in the next frame waits for its end
    for (const Report &report : held)
        _show(report.func, report.channel, report.value);
}

} // namespace lc::console
