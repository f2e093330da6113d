#include "console/trend/trend_plot.h"

#include "console/look/accessible_role.h"
#include "console/look/look.h"
#include "console/panels/panel_texts.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace lc::console {

namespace txt = panel_texts;

namespace {

// The measures of the trend as operators know it, in pixels: a grey margin around the white, the
// legend in a row above the plot, the value axis' title read upwards at the left.
constexpr double OUTER_MARGIN = 9;   // grey, around the white
constexpr double INNER_MARGIN = 2;   // white, inside its edge
constexpr double LEGEND_PADDING = 9; // above and below the legend's row
constexpr double ENTRY_PADDING = 3;  // around a legend entry's swatch and name
constexpr double SWATCH = 8;         // a legend entry's coloured square
constexpr double SWATCH_GAP = 4;
constexpr double TICK = 4;          // a tick's length beyond its axis
constexpr double LABEL_GAP = 4;     // between the plot and its numbers, the numbers and the left title
constexpr double TITLE_GAP = 3;     // between the time axis' numbers and its title
constexpr double TITLE_PADDING = 2; // between a title and the white's edge
constexpr double TEXT_PADDING = 1;  // around a text in its box
// A range computed in floating point may miss a tick on its end by a rounding error; a tick this
// close (in steps) still counts.
constexpr double TICK_SLACK = 1e-9;
// More ticks than this on one axis could not be told apart; such a step is a fault, drawn without.
constexpr double MOST_TICKS = 1000;

bool valid(const TrendPlot::Axis &axis)
{
    return axis.max > axis.min && std::isfinite(axis.max - axis.min);
}

// The axis' ticks, at whole multiples of its step within its range.
std::vector<double> tick_values(const TrendPlot::Axis &axis)
{
    std::vector<double> values;
    if (!valid(axis) || !(axis.step > 0))
        return values;
    const double first = std::ceil(axis.min / axis.step - TICK_SLACK);
    const double last = std::floor(axis.max / axis.step + TICK_SLACK);
    if (!(last - first < MOST_TICKS))
        return values;
    for (double k = first; k <= last; ++k)
        values.push_back(k * axis.step + 0.0); // + 0.0: a tick at zero never reads "-0"
    return values;
}

// A number as the axes label it: at most six digits, no trailing zeros ("0.5", "1500", "1e+06").
QString tick_text(double value)
{
    return QString::number(value, 'g', 6);
}

void draw_text(QPainter &painter, const QPointF &top_left, double ascent, const QString &text)
{
    painter.drawText(QPointF(top_left.x() + TEXT_PADDING, top_left.y() + TEXT_PADDING + ascent), text);
}

} // namespace

TrendPlot::TrendPlot(const Traces &traces, QWidget *parent)
    : QWidget(parent), _traces(traces), _axis_font(ui_font(8)), _legend_font(ui_font(9))
{
    // Every pixel is painted here, so nothing beneath is drawn first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    set_accessible_role(this, QAccessible::Chart);
    setAccessibleName(txt::TREND_CHART_NAME);
    for (int idx = 0; idx < link::CHANNEL_COUNT; ++idx) {
        _colours[idx] = QColor(QLatin1String(colours::CHANNEL_TRACES[idx]));
        _legend[idx].name.text = txt::CELL_TITLE.arg(idx + 1).arg(link::channel_letter(idx));
    }
    _lay_out();
}

void TrendPlot::set_axes(const Axis &time, const Axis &value)
{
    // An axis that stays as it is costs no layout and no text: the traces repaint on their own.
    if (time == _time && value == _value)
        return;
    _time = time;
    _value = value;
    _lay_out();
    update();
}

void TrendPlot::show_traces(std::optional<double> marker)
{
    _marker = marker;
    // The traces and the marker stay within a pixel of the plot area (a dot's square pen reaches
    // one and a half).
    update(_area.adjusted(-2, -2, 2, 2).toAlignedRect());
}

QPointF TrendPlot::position_of(QPointF value) const
{
    return {_area.left() + (value.x() - _time.min) / (_time.max - _time.min) * _area.width(),
            _area.bottom() - (value.y() - _value.min) / (_value.max - _value.min) * _area.height()};
}

QPointF TrendPlot::value_at(QPointF position) const
{
    return {_time.min + (position.x() - _area.left()) / _area.width() * (_time.max - _time.min),
            _value.min + (_area.bottom() - position.y()) / _area.height() * (_value.max - _value.min)};
}

TrendPlot::Text TrendPlot::_text_box(const QFont &font, const QString &text) const
{
    const QFontMetricsF metrics(font, this);
    return {QRectF(0, 0, metrics.horizontalAdvance(text) + 2 * TEXT_PADDING,
                   std::ceil(metrics.height()) + 2 * TEXT_PADDING),
            text};
}

void TrendPlot::_lay_out()
{
    _axis_ascent = QFontMetricsF(_axis_font, this).ascent();
    _legend_ascent = QFontMetricsF(_legend_font, this).ascent();
    _background = QRectF(rect()).adjusted(OUTER_MARGIN, OUTER_MARGIN, -OUTER_MARGIN, -OUTER_MARGIN);
    const QRectF content = _background.adjusted(INNER_MARGIN, INNER_MARGIN, -INNER_MARGIN, -INNER_MARGIN);

    // The legend: one row of entries, centred above the plot.
    double row_height = SWATCH + 2 * ENTRY_PADDING;
    double row_width = 0;
    for (LegendEntry &entry : _legend) {
        entry.name = _text_box(_legend_font, entry.name.text);
        row_height = std::max(row_height, entry.name.box.height() + 2 * ENTRY_PADDING);
        row_width += 3 * ENTRY_PADDING + SWATCH + SWATCH_GAP + entry.name.box.width();
    }
    _legend_area = QRectF(content.left(), content.top(), content.width(), row_height + 2 * LEGEND_PADDING);
    const double row_top = content.top() + LEGEND_PADDING;
    double x = std::round(content.center().x() - row_width / 2);
    for (LegendEntry &entry : _legend) {
        // Half a pixel off the grid, so the swatch's one-pixel frame covers whole pixels.
        entry.swatch =
            QRectF(x + ENTRY_PADDING - 0.5, row_top + (row_height - SWATCH) / 2 + 0.5, SWATCH, SWATCH);
        entry.name.box.moveTo(x + ENTRY_PADDING + SWATCH + SWATCH_GAP,
                              row_top + (row_height - entry.name.box.height()) / 2);
        x = entry.name.box.right() + 2 * ENTRY_PADDING;
    }

    // The axes take what their numbers and titles need; the plot gets the rest. The first and last
    // time reach half their width beyond the plot's ends, the highest value half its height above.
    const std::vector<double> times = tick_values(_time);
    const std::vector<double> values = tick_values(_value);
    _tick_labels.clear();
    double widest_value = 0;
    for (const double value : values) {
        _tick_labels.push_back(_text_box(_axis_font, tick_text(value)));
        widest_value = std::max(widest_value, _tick_labels.back().box.width());
    }
    for (const double time : times)
        _tick_labels.push_back(_text_box(_axis_font, tick_text(time)));
    const auto time_labels = _tick_labels.begin() + qsizetype(values.size());
    const double time_overhang =
        times.empty() ? 0 : std::max(time_labels->box.width(), _tick_labels.back().box.width()) / 2;
    _time_title = _text_box(_axis_font, _time.title);
    _value_title = _text_box(_axis_font, _value.title);
    const double text_height = _time_title.box.height();
    _area = QRectF(QPointF(content.left() + TITLE_PADDING + text_height + 2 * LABEL_GAP + widest_value,
                           _legend_area.bottom() + text_height / 2),
                   QPointF(content.right() - time_overhang,
                           content.bottom() - LABEL_GAP - TITLE_GAP - TITLE_PADDING - 2 * text_height));

    _time_ticks.clear();
    _value_ticks.clear();
    if (!valid(_time) || !valid(_value))
        return;
    for (size_t idx = 0; idx < values.size(); ++idx) {
        const double y = position_of({_time.min, values[idx]}).y();
        _value_ticks.push_back(y);
        QRectF &box = _tick_labels[idx].box;
        box.moveTo(std::round(_area.left() - LABEL_GAP - box.width()), std::round(y - box.height() / 2));
    }
    for (size_t idx = 0; idx < times.size(); ++idx) {
        const double x = position_of({times[idx], _value.min}).x();
        _time_ticks.push_back(x);
        QRectF &box = time_labels[qsizetype(idx)].box;
        box.moveTo(std::round(x - box.width() / 2), _area.bottom() + LABEL_GAP);
    }
    _time_title.box.moveTo(_area.center().x() - _time_title.box.width() / 2,
                           content.bottom() - TITLE_PADDING - text_height);
    _value_title.box =
        QRectF(content.left() + TITLE_PADDING, _area.center().y() - _value_title.box.width() / 2,
               _value_title.box.height(), _value_title.box.width());
}

void TrendPlot::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _lay_out();
}

void TrendPlot::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect exposed = event->rect();
    if (!_background.toRect().contains(exposed))
        painter.fillRect(exposed, palette().window());
    painter.fillRect(_background, Qt::white);
    if (_area.width() <= 0 || _area.height() <= 0 || !valid(_time) || !valid(_value))
        return; // too small to show anything, or without axes to show it in
    _draw_axes(painter, exposed);
    _draw_legend(painter, exposed);
    _draw_traces(painter);
}

void TrendPlot::_draw_axes(QPainter &painter, const QRect &exposed) const
{
    painter.setPen(QPen(QColor(QLatin1String(colours::PLOT_GRID)), 1));
    for (const double x : _time_ticks)
        painter.drawLine(QLineF(x, _area.top(), x, _area.bottom()));
    for (const double y : _value_ticks)
        painter.drawLine(QLineF(_area.left(), y, _area.right(), y));
    painter.setPen(QPen(QColor(QLatin1String(colours::PLOT_AXIS)), 1));
    // The value axis on a whole pixel, so it stays one sharp line when the display scales it.
    const double axis_x = std::floor(_area.left());
    painter.drawLine(QLineF(axis_x, _area.top(), axis_x, _area.bottom()));
    painter.drawLine(QLineF(_area.bottomLeft(), _area.bottomRight()));
    for (const double x : _time_ticks)
        painter.drawLine(QLineF(x, _area.bottom(), x, _area.bottom() + TICK));
    for (const double y : _value_ticks)
        painter.drawLine(QLineF(axis_x - TICK, y, axis_x, y));

    // Text is what costs: only what the repaint reaches is drawn.
    painter.setPen(QColor(QLatin1String(colours::PLOT_TEXT)));
    painter.setFont(_axis_font);
    for (const Text &label : _tick_labels) {
        if (label.box.intersects(exposed))
            draw_text(painter, label.box.topLeft(), _axis_ascent, label.text);
    }
    if (_time_title.box.intersects(exposed))
        draw_text(painter, _time_title.box.topLeft(), _axis_ascent, _time_title.text);
    if (_value_title.box.intersects(exposed)) {
        painter.save();
        painter.translate(_value_title.box.bottomLeft());
        painter.rotate(-90);
        draw_text(painter, {0, 0}, _axis_ascent, _value_title.text);
        painter.restore();
    }
}

void TrendPlot::_draw_legend(QPainter &painter, const QRect &exposed) const
{
    if (!_legend_area.intersects(exposed))
        return;
    painter.setFont(_legend_font);
    for (int idx = 0; idx < link::CHANNEL_COUNT; ++idx) {
        const LegendEntry &entry = _legend[idx];
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(_colours[idx]);
        painter.drawRect(entry.swatch);
        painter.setPen(QColor(QLatin1String(colours::PLOT_TEXT)));
        draw_text(painter, entry.name.box.topLeft(), _legend_ascent, entry.name.text);
    }
    painter.setBrush(Qt::NoBrush);
}

// A run of joined samples is a line, a run of a single sample a dot. Drawn as plain polylines:
// a stroked path with joins cost most of a redraw.
void TrendPlot::_draw_traces(QPainter &painter)
{
    // A pixel beyond the plot on each side: a line at the very bottom of an axis that starts at
    // zero is drawn over the axis, not cut off beneath it.
    painter.setClipRect(_area.adjusted(-1, -1, 1, 1));
    for (int idx = 0; idx < link::CHANNEL_COUNT; ++idx) {
        for (const QPolygonF &run : _traces[idx]) {
            _line.resize(run.size());
            std::transform(run.cbegin(), run.cend(), _line.begin(),
                           [this](const QPointF &p) { return position_of(p); });
            if (run.size() == 1) {
                painter.setPen(QPen(_colours[idx], 3, Qt::SolidLine, Qt::SquareCap));
                painter.drawPoint(_line.front());
            } else {
                painter.setPen(QPen(_colours[idx], 1));
                painter.drawPolyline(_line);
            }
        }
    }
    if (_marker) {
        const double x = position_of({*_marker, _value.min}).x();
        painter.setPen(QPen(QColor(QLatin1String(colours::NOTE)), 1, Qt::DashLine));
        painter.drawLine(QLineF(x, _area.top(), x, _area.bottom()));
    }
}

void TrendPlot::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    const QPointF at = event->position();
    if (_area.contains(at) && valid(_time) && valid(_value))
        emit hovered(value_at(at).x());
    else
        emit hover_ended();
}

void TrendPlot::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    emit hover_ended();
}

} // namespace lc::console
