#pragma once

#include "console/trend/current_trend_chart.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QValueAxis>

namespace lc::console {

// Reaches what the trend chart draws, for tests and the benchmark: its traces, axes and view.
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
    static std::optional<double> marker(const CurrentTrendChart &chart) { return chart._marker_x; }
    static const QValueAxis &time_axis(const CurrentTrendChart &chart) { return *chart._time_axis; }
    static const QValueAxis &value_axis(const CurrentTrendChart &chart) { return *chart._value_axis; }
    static QChartView &view(const CurrentTrendChart &chart) { return *chart._view; }
    // Where a value of the plot lies in the view's viewport, as the mouse would point at it.
    static QPoint viewport_pos(const CurrentTrendChart &chart, QPointF value)
    {
        const QPointF in_chart = chart._chart->mapToPosition(value, chart._series[0]);
        return chart._view->mapFromScene(chart._chart->mapToScene(in_chart));
    }
};

} // namespace lc::console
