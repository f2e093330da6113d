#include "console/app/frame_clock.h"

#include <QCoreApplication>
#include <QPointer>

namespace lc::console {

FrameClock &FrameClock::instance()
{
    static QPointer<FrameClock> clock;
    if (!clock)
        clock = new FrameClock(QCoreApplication::instance());
    return *clock;
}

FrameClock::FrameClock(QObject *parent) : QObject(parent)
{
    _timer.setSingleShot(true);
    _timer.setInterval(FRAME_MS);
    connect(&_timer, &QTimer::timeout, this, &FrameClock::ticked);
}

void FrameClock::run()
{
    if (!_timer.isActive())
        _timer.start();
}

} // namespace lc::console
