#pragma once

#include "console/current_history.h"

#include <QTimer>
#include <QWidget>

#include <array>
#include <optional>

class QCheckBox;
class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QLineSeries;
class QPushButton;
class QValueAxis;

namespace lc::console {

class Dialogs;

// The four channels' currents over time, drawn from the panel's history: a chosen span ending at
// the newest sample, or frozen where the operator paused. Hovering the plot shows the time and the
// four values of the nearest reading. Repaints only while on screen, at most once a display frame
// and, for long spans, once the view has moved by a pixel.
class CurrentTrendChart : public QWidget
{
    Q_OBJECT

public:
    CurrentTrendChart(CurrentHistory &history, Dialogs &dialogs, QWidget *parent = nullptr);

    // The history has changed (a sample, a new factor): the view follows at its next frame.
    void history_changed();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class CurrentTrendProbe; // reads the plot's series and axes in tests and the benchmark

    QWidget *_build_bar();
    QChartView *_build_view();
    using Traces = std::array<QList<QPointF>, link::CHANNEL_COUNT>;

    void _redraw();
    void _refresh_count();
    void _set_value_axis(const Traces &traces);
    void _toggle_pause();
    void _export_csv();
    void _clear();
    void _show_reading(const CurrentHistory::Row *row);
    void _hover(QPoint viewport_pos);
    CurrentHistory::Span _span_shown() const;

    CurrentHistory &_history;
    Dialogs &_dialogs;
    QComboBox *combo_span = nullptr;
    QCheckBox *var_from_zero = nullptr;
    QPushButton *btn_pause = nullptr;
    QLabel *lbl_count = nullptr;
    QLabel *lbl_reading = nullptr;
    QChartView *_view = nullptr;
    QChart *_chart = nullptr;
    QValueAxis *_time_axis = nullptr;
    QValueAxis *_value_axis = nullptr;
    std::array<QLineSeries *, link::CHANNEL_COUNT> _series{};
    // Where the view ends while paused; recording goes on behind it.
    std::optional<qint64> _paused_at_ms;
    // Time of the view's right edge and the time axis unit at the last redraw, to map the cursor.
    qint64 _end_ms = 0;
    qint64 _unit_ms = 1000;
    bool _hovering = false;
    QTimer _frame;
};

} // namespace lc::console
