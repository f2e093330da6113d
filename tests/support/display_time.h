#pragma once

#include "console/app/frame_clock.h"

#include <QElapsedTimer>

// A display clock for tests: it runs with real time, and a test moves it on by hand to show what
// the controls hold without waiting for it.
class DisplayTime
{
public:
    DisplayTime() { _real.start(); }

    lc::console::FrameClock::Now now()
    {
        return [this] { return _real.elapsed() + _ahead_ms; };
    }

    // Moves the time on and ticks the clock, as if `ms` had passed quietly.
    void pass(lc::console::FrameClock &clock, qint64 ms = 1000)
    {
        _ahead_ms += ms;
        clock.tick();
    }

private:
    QElapsedTimer _real;
    qint64 _ahead_ms = 0;
};
