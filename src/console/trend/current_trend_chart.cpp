#include "console/trend/current_trend_chart.h"

#include "console/app/dialogs.h"
#include "console/app/frame_clock.h"
#include "console/app/guarded_slot.h"
#include "console/look/look.h"
#include "console/panels/panel_texts.h"
#include "console/panels/selector_accessible.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace lc::console {

namespace txt = panel_texts;

namespace {

constexpr qint64 SECOND_MS = 1000;
constexpr qint64 MINUTE_MS = 60 * SECOND_MS;
// Up to this length the time axis counts seconds, beyond it minutes.
constexpr qint64 SECONDS_AXIS_MAX_MS = 2 * MINUTE_MS;
// One slice of the trace per this many pixels of plot: as fine as the eye resolves a line.
constexpr int PX_PER_SLICE = 2;
constexpr int TIME_TICKS = 6;
constexpr qint64 MAX_FRAME_MS = 1000;
constexpr int VALUE_TICKS = 5;
// Room above the highest and below the lowest value shown, as a share of their range: a line at
// the very edge of the range would lie on the plot's frame.
constexpr double VALUE_MARGIN = 0.05;

// The spans an operator picks, in the selector's order.
struct SpanChoice
{
    const QString &text;
    qint64 ms; // 0: everything recorded
};

const SpanChoice SPAN_CHOICES[] = {
    {txt::SPAN_1_MIN, MINUTE_MS},
    {txt::SPAN_10_MIN, 10 * MINUTE_MS},
    {txt::SPAN_1_H, 60 * MINUTE_MS},
    {txt::SPAN_ALL, 0},
};

// 1, 2 or 5 times a power of ten, the nearest at or above value.
double round_step(double value)
{
    const double decade = std::pow(10.0, std::floor(std::log10(value)));
    for (const double step : {1.0, 2.0, 5.0}) {
        if (step * decade >= value)
            return step * decade;
    }
    return 10.0 * decade;
}

const QString READING_TIME_FORMAT = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

QString reading_text(const CurrentHistory::Row &row, std::optional<double> factor)
{
    QString text = QDateTime::fromMSecsSinceEpoch(row.ms).toString(READING_TIME_FORMAT);
    for (int idx = 0; idx < link::CHANNEL_COUNT; ++idx) {
        const qint32 mv = row.mv[idx];
        QString value = txt::NOT_IN_READING;
        if (mv != CurrentHistory::NOT_READ)
            value = factor ? QString::number(mv * *factor, 'f', 1) + txt::MA_SUFFIX : txt::FACTOR_INVALID;
        text += QStringLiteral("   CH%1 ").arg(idx + 1) + value;
    }
    return text;
}

// The longest read-out: a full-scale reading times a factor of a thousand on every channel.
QString widest_reading()
{
    QString text = QStringLiteral("0000-00-00 00:00:00.000");
    for (int idx = 0; idx < link::CHANNEL_COUNT; ++idx)
        text += QStringLiteral("   CH%1 0000000.0").arg(idx + 1) + txt::MA_SUFFIX;
    return text;
}

} // namespace

CurrentTrendChart::CurrentTrendChart(CurrentHistory &history, FrameClock &clock, Dialogs &dialogs,
                                     QWidget *parent)
    : QWidget(parent), _history(history), _clock(clock), _dialogs(dialogs)
{
    connect(&clock, &FrameClock::ticked, this, guarded(this, &CurrentTrendChart::_on_tick));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_build_bar());
    column->addWidget(_build_plot(), 1);
    column->addWidget(_build_readout());
}

QWidget *CurrentTrendChart::_build_bar()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    combo_span = new QComboBox(bar);
    SelectorAccessible::serve(combo_span);
    combo_span->setAccessibleName(txt::SPAN_NAME);
    for (const SpanChoice &choice : SPAN_CHOICES)
        combo_span->addItem(choice.text);
    var_from_zero = new QCheckBox(txt::FROM_ZERO, bar);
    var_from_zero->setAccessibleName(txt::FROM_ZERO);
    btn_pause = new QPushButton(txt::PAUSE, bar);
    btn_pause->setAccessibleName(txt::PAUSE_NAME);
    btn_pause->setCheckable(true);
    auto *btn_export = new QPushButton(txt::EXPORT_CSV, bar);
    auto *btn_clear = new QPushButton(txt::CLEAR_HISTORY, bar);
    lbl_count = plain_label(txt::RECORDED.arg(0), ui_font(9), colours::NOTE, bar);
    name_readout(lbl_count, txt::RECORDED_NAME);
    // A count that grows by a digit would otherwise lay the whole window out again.
    fix_size_for(lbl_count, {txt::RECORDED.arg(QStringLiteral("0000000000"))});
    lbl_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QWidget *widget : {static_cast<QWidget *>(combo_span), static_cast<QWidget *>(var_from_zero),
                            static_cast<QWidget *>(btn_pause), static_cast<QWidget *>(btn_export),
                            static_cast<QWidget *>(btn_clear)}) {
        widget->setFont(ui_font(9));
        row->addWidget(widget);
    }
    row->addStretch(1);
    row->addWidget(lbl_count);

    connect(combo_span, &QComboBox::currentIndexChanged, this, guarded(this, &CurrentTrendChart::_redraw));
    connect(var_from_zero, &QCheckBox::toggled, this, guarded(this, &CurrentTrendChart::_redraw));
    connect(btn_pause, &QPushButton::clicked, this, guarded(this, &CurrentTrendChart::_toggle_pause));
    connect(btn_export, &QPushButton::clicked, this, guarded(this, &CurrentTrendChart::_export_csv));
    connect(btn_clear, &QPushButton::clicked, this, guarded(this, &CurrentTrendChart::_clear));
    return bar;
}

TrendPlot *CurrentTrendChart::_build_plot()
{
    _plot = new TrendPlot(_traces, this);
    _plot->setMinimumHeight(120); // as low as the operator drags it; opened taller
    connect(_plot, &TrendPlot::hovered, this, guarded([this](double time) { _hover(time); }));
    connect(_plot, &TrendPlot::hover_ended, this, guarded(this, &CurrentTrendChart::_stop_hover));
    return _plot;
}

QWidget *CurrentTrendChart::_build_readout()
{
    auto *line = new QWidget(this);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    lbl_caption = plain_label(txt::READOUT_NEWEST, ui_font(9), colours::NOTE, line);
    fix_size_for(lbl_caption, {txt::READOUT_NEWEST, txt::READOUT_PAUSED, txt::READOUT_HOVERED});
    lbl_reading = plain_label(txt::NOTHING_RECORDED, mono_font(9), colours::NOTE, line);
    name_readout(lbl_reading, txt::READOUT_NAME);
    // Which reading it is, for assistive technology as for the eye.
    lbl_reading->setAccessibleDescription(lbl_caption->text());
    // A new reading then repaints the label alone instead of laying the whole window out again.
    fix_size_for(lbl_reading, {widest_reading(), txt::NOTHING_RECORDED});
    row->addWidget(lbl_caption);
    row->addWidget(lbl_reading);
    row->addStretch(1);
    return line;
}

void CurrentTrendChart::history_changed()
{
    if (_redraw_due_ms)
        return;
    _redraw_due_ms = FrameClock::frame_end(_clock.now_ms() + _step_ms - 1);
    _clock.run_until(*_redraw_due_ms);
}

void CurrentTrendChart::_on_tick()
{
    if (!_redraw_due_ms)
        return;
    if (_clock.now_ms() < *_redraw_due_ms)
        return _clock.run_until(*_redraw_due_ms); // the tick was another part's
    _redraw_due_ms.reset();
    // A paused view redraws too: its end stays where it was paused, so only a new factor changes it.
    _show_recorded();
    _redraw();
}

void CurrentTrendChart::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    _show_recorded();
    _redraw();
}

void CurrentTrendChart::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The slices follow the plot's width: a wider plot gets a finer trace at the next frame.
    history_changed();
}

CurrentHistory::Span CurrentTrendChart::_span_shown() const
{
    const qint64 end_ms =
        _paused_at_ms.value_or(_history.empty() ? QDateTime::currentMSecsSinceEpoch() : _history.last_ms());
    const qint64 span_ms = SPAN_CHOICES[std::max(0, combo_span->currentIndex())].ms;
    if (span_ms > 0)
        return {end_ms - span_ms, end_ms};
    // Everything, but never less than a minute: a first sample alone still gets a time axis.
    const qint64 first_ms = _history.empty() ? end_ms : _history.rows().front().ms;
    return {std::min(first_ms, end_ms - MINUTE_MS), end_ms};
}

void CurrentTrendChart::_redraw()
{
    if (!isVisible())
        return; // drawn when shown
    const CurrentHistory::Span span = _span_shown();
    const qint64 length_ms = span.to_ms - span.from_ms;
    _end_ms = span.to_ms;
    _unit_ms = length_ms <= SECONDS_AXIS_MAX_MS ? SECOND_MS : MINUTE_MS;
    const int plot_px = std::max(1, int(_plot->plot_area().width()));
    // New samples move the view by less than a pixel for a long span: the next redraw waits until
    // the view has moved by one, but no longer than a second, so the newest value still shows.
    _step_ms = std::clamp<qint64>(length_ms / plot_px, FrameClock::FRAME_MS, MAX_FRAME_MS);
    const int slices = std::max(1, plot_px / PX_PER_SLICE);
    _traces = _history.traces(span, slices, _unit_ms);

    // A change of either axis lays the plot out and repaints it whole. The time axis reaches back
    // to a whole step, so while "all" grows by a sample at a time it keeps still until the
    // recording passes the next step.
    const double length = double(length_ms) / double(_unit_ms);
    const double time_step = round_step(length / TIME_TICKS);
    const double time_reach = std::ceil(length / time_step - 1e-9) * time_step;
    _plot->set_axes({.min = -time_reach,
                     .max = 0,
                     .step = time_step,
                     .title = _unit_ms == SECOND_MS ? txt::TIME_AXIS_S : txt::TIME_AXIS_MIN},
                    _value_axis(_traces));
    _show_reading();
}

TrendPlot::Axis CurrentTrendChart::_value_axis(const Traces &traces) const
{
    // The traces keep every slice's extremes, so their range is the range of the samples shown.
    std::optional<std::pair<double, double>> range;
    for (const CurrentHistory::Trace &trace : traces) {
        for (const QPolygonF &run : trace) {
            for (const QPointF &point : run) {
                range = range
                            ? std::pair(std::min(range->first, point.y()), std::max(range->second, point.y()))
                            : std::pair(point.y(), point.y());
            }
        }
    }
    auto [low, high] = range.value_or(std::pair(0.0, 1.0));
    const bool from_zero = var_from_zero->isChecked();
    if (from_zero) {
        low = std::min(low, 0.0);
        high = std::max(high, 0.0);
    }
    if (high - low < 1.0) { // a steady current still gets a readable axis around it
        const double widen = 1.0 - (high - low);
        if (from_zero && low == 0)
            high += widen;
        else {
            low -= widen / 2;
            high += widen / 2;
        }
    }
    const double margin = (high - low) * VALUE_MARGIN;
    high += margin;
    if (!from_zero || low < 0)
        low -= margin;
    // Rounded out to whole steps: the axis keeps still while the values move within it.
    const double step = round_step((high - low) / VALUE_TICKS);
    return {.min = std::floor(low / step) * step,
            .max = std::ceil(high / step) * step,
            .step = step,
            .title = txt::CURRENT_AXIS};
}

void CurrentTrendChart::_show_recorded()
{
    show_if_changed(lbl_count, txt::RECORDED.arg(_history.rows().size()));
    // The plot's lines say nothing to a screen reader; its description gives the newest values.
    const QString newest = _history.empty() ? txt::NOTHING_RECORDED
                                            : txt::READOUT_NEWEST + u' ' +
                                                  reading_text(_history.rows().back(), _history.factor());
    if (_plot->accessibleDescription() != newest)
        _plot->setAccessibleDescription(newest);
}

void CurrentTrendChart::_toggle_pause()
{
    btn_pause->setText(btn_pause->isChecked() ? txt::RESUME : txt::PAUSE);
    if (btn_pause->isChecked())
        _paused_at_ms = _end_ms;
    else
        _paused_at_ms.reset();
    _redraw();
}

void CurrentTrendChart::_export_csv()
{
    if (_history.empty()) {
        _dialogs.information(this, txt::EXPORT_TITLE, txt::EXPORT_EMPTY);
        return;
    }
    const QString proposed =
        QDateTime::currentDateTime().toString(QStringLiteral("'current_'yyyyMMdd_HHmmss'.csv'"));
    const QString path = _dialogs.save_file_name(this, txt::EXPORT_TITLE, proposed, txt::EXPORT_FILTERS,
                                                 QStringLiteral("csv"));
    if (path.isEmpty())
        return;
    if (const std::optional<QString> failure = _history.save_csv(path)) {
        _dialogs.error(this, txt::EXPORT_FAILED_TITLE, txt::EXPORT_FAILED.arg(*failure));
        return;
    }
    _dialogs.information(this, txt::EXPORT_TITLE,
                         txt::EXPORT_DONE.arg(QString::number(_history.rows().size()), path));
}

void CurrentTrendChart::_clear()
{
    _history.clear();
    _hover_ms.reset();
    _show_recorded();
    _redraw();
}

void CurrentTrendChart::_show_reading()
{
    const CurrentHistory::Row *row = _history.nearest(_hover_ms.value_or(_end_ms));
    const QString &caption = _hover_ms       ? txt::READOUT_HOVERED
                             : _paused_at_ms ? txt::READOUT_PAUSED
                                             : txt::READOUT_NEWEST;
    if (lbl_caption->text() != caption) {
        lbl_caption->setText(caption);
        lbl_reading->setAccessibleDescription(caption);
    }
    show_if_changed(lbl_reading, row ? reading_text(*row, _history.factor()) : txt::NOTHING_RECORDED);
    // The marker stands on the reading shown, which is where the samples are.
    std::optional<double> marker;
    if (_hover_ms && row)
        marker = double(row->ms - _end_ms) / double(_unit_ms);
    _plot->show_traces(marker);
}

void CurrentTrendChart::_hover(double time)
{
    if (_history.empty())
        return _stop_hover();
    _hover_ms = _end_ms + qint64(std::llround(time * double(_unit_ms)));
    _show_reading();
}

void CurrentTrendChart::_stop_hover()
{
    if (!_hover_ms)
        return;
    _hover_ms.reset();
    _show_reading();
}

} // namespace lc::console
