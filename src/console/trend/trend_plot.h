#pragma once

#include "console/trend/current_history.h"

#include <QFont>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

namespace lc::console {

// The current trend's plot: the four channels' lines over a grid, with the time and value axes
// (ticks at whole steps, their numbers and units) and the legend above, all drawn here. It holds
// no samples and chooses no ranges: it draws the traces and axes its owner keeps. A change of the
// traces repaints the plot area alone; the axes, their numbers and the legend are drawn again only
// when an axis changes or the plot is resized. Tells its owner where the cursor points in time.
// Screen readers meet it as a chart, named, with its owner's description of what it shows.
class TrendPlot : public QWidget
{
    Q_OBJECT

public:
    using Traces = std::array<CurrentHistory::Trace, link::CHANNEL_COUNT>;

    // An axis: its range, the distance of its ticks (at whole multiples of it, so they count from
    // zero) and its title with the unit.
    struct Axis
    {
        double min = 0;
        double max = 1;
        double step = 1;
        QString title;

        bool operator==(const Axis &) const = default;
    };

    explicit TrendPlot(const Traces &traces, QWidget *parent = nullptr);

    void set_axes(const Axis &time, const Axis &value);
    // The traces have changed, or the marker has: a dashed line across the plot at a time on the
    // time axis, or none.
    void show_traces(std::optional<double> marker);

    const Axis &time_axis() const { return _time; }
    const Axis &value_axis() const { return _value; }
    std::optional<double> marker() const { return _marker; }
    // Where the lines are drawn, in the widget.
    QRectF plot_area() const { return _area; }
    // Where a point given in the axes' values lies in the widget, and back.
    QPointF position_of(QPointF value) const;
    QPointF value_at(QPointF position) const;

signals:
    // The cursor is over the plot area, at this time on the time axis.
    void hovered(double time);
    // The cursor has left the plot area.
    void hover_ended();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    // A text in the box it is laid out in.
    struct Text
    {
        QRectF box;
        QString text;
    };
    struct LegendEntry
    {
        QRectF swatch;
        Text name;
    };

    void _lay_out();
    Text _text_box(const QFont &font, const QString &text) const;
    void _draw_axes(QPainter &painter, const QRect &exposed) const;
    void _draw_legend(QPainter &painter, const QRect &exposed) const;
    void _draw_traces(QPainter &painter);

    const Traces &_traces;
    Axis _time;
    Axis _value;
    std::optional<double> _marker;
    const QFont _axis_font;
    const QFont _legend_font;
    std::array<QColor, link::CHANNEL_COUNT> _colours;

    // The layout, made when an axis changes or the plot is resized.
    QRectF _background;
    QRectF _area;
    std::vector<double> _time_ticks;  // x in the widget
    std::vector<double> _value_ticks; // y in the widget
    std::vector<Text> _tick_labels;
    Text _time_title;
    Text _value_title; // read upwards: its box stands on end
    std::array<LegendEntry, link::CHANNEL_COUNT> _legend;
    QRectF _legend_area;
    double _axis_ascent = 0;
    double _legend_ascent = 0;
    QPolygonF _line; // kept, so a repaint does not allocate
};

} // namespace lc::console
