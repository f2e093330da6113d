#pragma once

#include "console/trend/current_trend_chart.h"

#include <cmath>

namespace lc::console {

// Reaches what the trend chart draws, for tests and the benchmark: its traces, axes and plot.
class CurrentTrendProbe
{
public:
    // A channel's runs of joined samples as drawn, in the axes' values.
    static const CurrentHistory::Trace &runs(const CurrentTrendChart &chart, int channel)
    {
        return chart._traces[channel];
    }
    // The same, all runs in one.
    static QList<QPointF> points(const CurrentTrendChart &chart, int channel)
    {
        QList<QPointF> all;
        for (const QPolygonF &run : chart._traces[channel])
            all += run;
        return all;
    }
    // Where the hover marker stands on the time axis; none while the cursor is off the plot.
    static std::optional<double> marker(const CurrentTrendChart &chart) { return chart._plot->marker(); }
    static const TrendPlot::Axis &time_axis(const CurrentTrendChart &chart)
    {
        return chart._plot->time_axis();
    }
    static const TrendPlot::Axis &value_axis(const CurrentTrendChart &chart)
    {
        return chart._plot->value_axis();
    }
    static TrendPlot &plot(const CurrentTrendChart &chart) { return *chart._plot; }
    // Where a value of the plot lies in the plot widget, as the mouse would point at it: the pixel
    // a line at that value is drawn on.
    static QPoint plot_pos(const CurrentTrendChart &chart, QPointF value)
    {
        const QPointF at = chart._plot->position_of(value);
        return {int(std::floor(at.x())), int(std::floor(at.y()))};
    }
};

} // namespace lc::console
