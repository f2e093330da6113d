#include "console/app/frame_clock.h"

#include <algorithm>

namespace lc::console {

FrameClock::FrameClock(QObject *parent, Now now) : QObject(parent), _now(std::move(now))
{
    _since.start();
    _timer.setSingleShot(true);
    // Never early: a tick at a frame's end is after it, whatever the timer's slack.
    _timer.setTimerType(Qt::PreciseTimer);
    connect(&_timer, &QTimer::timeout, this, &FrameClock::tick);
}

qint64 FrameClock::now_ms() const
{
    return _now ? _now() : _since.elapsed();
}

void FrameClock::run()
{
    run_until(frame_end(now_ms()));
}

void FrameClock::run_until(qint64 due_ms)
{
    if (_timer.isActive() && _due_ms <= due_ms)
        return;
    _due_ms = due_ms;
    _timer.start(int(std::max<qint64>(0, due_ms - now_ms())));
}

void FrameClock::tick()
{
    _timer.stop();
    emit ticked();
}

} // namespace lc::console
