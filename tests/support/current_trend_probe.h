#pragma once

#include "console/current_trend_chart.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QValueAxis>

namespace lc::console {

// Reaches what the trend chart draws, for tests and the benchmark: its series, axes and view.
class CurrentTrendProbe
{
public:
    static QList<QPointF> points(const CurrentTrendChart &chart, int channel)
    {
        return chart._series[channel]->points();
    }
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
