#pragma once

#include "console/panels/current_monitor_panel.h"

namespace lc::console {

// Reaches the current monitor's refresh timer, so a test runs a due step without waiting a second
// for it, and its history, so a benchmark starts from a day of readings.
class CurrentMonitorProbe
{
public:
    static QTimer &auto_job(CurrentMonitorPanel &panel) { return panel._auto_job; }
    static CurrentHistory &history(CurrentMonitorPanel &panel) { return panel._history; }
};

} // namespace lc::console
