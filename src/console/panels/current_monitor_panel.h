#pragma once

#include "console/trend/current_history.h"
#include "link/protocol.h"

#include <QGroupBox>
#include <QTimer>

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace lc::link {
class ControllerState;
}

namespace lc::console {

class CommandSender;
class FrameClock;
class CurrentTrendChart;
class Dialogs;

// The channels' load current: the controller reports the voltage at each current-sense pin, which
// the operator's factor turns into milliamps. Readings come by hand or every second (or faster, as
// the operator chooses). Every reading is recorded, whatever asked for it, for the trend chart
// below the read-outs and its export.
class CurrentMonitorPanel : public QGroupBox
{
    Q_OBJECT

public:
    static constexpr int AUTO_MS = 1000;

    CurrentMonitorPanel(CommandSender &sender, link::ControllerState &state, FrameClock &clock,
                        Dialogs &dialogs, QWidget *parent = nullptr);

    // Stores the reading and shows it; sends nothing.
    void set_mv(int idx, qint64 mv);
    void stop_auto();

    // The trend chart's height, which its owner sets as the operator drags it; the chart keeps it
    // while closed, and is never lower than its smallest readable height. 0 before the trend was
    // first opened.
    int trend_height() const;
    void set_trend_height(int px);

signals:
    // The operator opened or closed the trend chart; the panel has grown or shrunk by its height.
    void trend_toggled(bool open);

private:
    friend class CurrentMonitorProbe; // drives the refresh timer in tests, fills the history in benchmarks

    struct Cell
    {
        QLabel *ma;
        QLabel *mv;
    };

    QWidget *_build_cell(int idx);
    QWidget *_build_bar();
    QComboBox *_build_rate_selector(QWidget *bar);
    void _read_one(int idx);
    void _read_all();
    void _toggle_auto();
    void _tick();
    void _stop();
    void _note_gap();
    void _refresh(int idx);
    void _refresh_all();
    std::optional<double> _factor() const { return _typed_factor; }
    void _record(const link::ChannelReports &readings, bool continued);
    void _apply_factor();
    void _toggle_trend();

    CommandSender &_sender;
    FrameClock &_clock;
    Dialogs &_dialogs;
    CurrentHistory _history;
    std::array<std::optional<qint64>, link::CHANNEL_COUNT> current_mv;
    std::array<Cell, link::CHANNEL_COUNT> cells{};
    QLineEdit *var_k = nullptr;
    std::optional<double> _typed_factor; // what var_k holds, read as a number whenever it changes
    QCheckBox *var_auto = nullptr;
    QToolButton *btn_trend = nullptr;
    CurrentTrendChart *_trend = nullptr; // built when first opened
    // The pending auto-refresh step: single-shot, so at most one is ever pending.
    QTimer _auto_job;
};

} // namespace lc::console
