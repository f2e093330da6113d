#pragma once

#include "console/app/frame_clock.h"
#include "console/trend/current_history.h"
#include "console/trend/trend_plot.h"

#include <QWidget>

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace lc::console {

class Dialogs;

// The four channels' currents over time, drawn from the panel's history: a chosen span ending at
// the newest sample, or frozen where the operator paused. A line breaks where the readings paused
// for longer than the history's gap. Hovering the plot marks the time of the nearest reading and
// shows its four values below the plot. Repaints only while on screen, at most once a display
// frame and, for long spans, once the view has moved by a pixel.
class CurrentTrendChart : public QWidget
{
    Q_OBJECT

public:
    CurrentTrendChart(CurrentHistory &history, FrameClock &clock, Dialogs &dialogs,
                      QWidget *parent = nullptr);

    // The history has changed (a sample, a new factor, a new gap): the view follows at its next
    // frame.
    void history_changed();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class CurrentTrendProbe; // reads the plot's traces and axes in tests and the benchmark

    using Traces = TrendPlot::Traces;

    QWidget *_build_bar();
    TrendPlot *_build_plot();
    QWidget *_build_readout();

    void _redraw();
    // A tick of the window's clock: redraws when the view is due to move.
    void _on_tick();
    // The count of readings recorded and, for assistive technology, the newest of them.
    void _show_recorded();
    // Around the values the traces show, rounded out to whole steps.
    TrendPlot::Axis _value_axis(const Traces &traces) const;
    void _toggle_pause();
    void _export_csv();
    void _clear();
    // The reading below the plot: the one at the view's end, or the hovered one.
    void _show_reading();
    void _hover(double time);
    void _stop_hover();
    CurrentHistory::Span _span_shown() const;

    CurrentHistory &_history;
    FrameClock &_clock;
    Dialogs &_dialogs;
    QComboBox *combo_span = nullptr;
    QCheckBox *var_from_zero = nullptr;
    QPushButton *btn_pause = nullptr;
    QLabel *lbl_count = nullptr;
    QLabel *lbl_caption = nullptr;
    QLabel *lbl_reading = nullptr;
    TrendPlot *_plot = nullptr;
    Traces _traces;
    // Where the view ends while paused; recording goes on behind it.
    std::optional<qint64> _paused_at_ms;
    // Time of the view's right edge and the time axis unit at the last redraw, to map the cursor.
    qint64 _end_ms = 0;
    qint64 _unit_ms = 1000;
    // The time the cursor points at while it is over the plot.
    std::optional<qint64> _hover_ms;
    // After a change the view waits one step (a display frame, longer for long spans) before it
    // redraws; nothing while no change waits.
    std::optional<qint64> _redraw_due_ms;
    qint64 _step_ms = FrameClock::FRAME_MS;
};

} // namespace lc::console
