#pragma once

#include "link/protocol.h"

#include <QGroupBox>
#include <QTimer>

#include <array>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lc::console {

class LightControllerApp;

// The channels' load current: the controller reports the voltage at each current-sense pin, which
// the operator's factor turns into milliamps. Readings come by hand or once a second.
class CurrentMonitorPanel : public QGroupBox
{
    Q_OBJECT

public:
    static constexpr int AUTO_MS = 1000;

    CurrentMonitorPanel(QWidget *parent, LightControllerApp *app);

    // Stores the reading and shows it; sends nothing.
    void set_mv(int idx, qint64 mv);
    void stop_auto();

    void _read_one(int idx);
    void _read_all();
    void _toggle_auto();
    void _tick();
    void _stop();
    void _refresh(int idx);
    void _refresh_all();

    struct Cell
    {
        QLabel *ma;
        QLabel *mv;
        QPushButton *read_btn;
    };

    std::array<std::optional<qint64>, link::CHANNEL_COUNT> current_mv;
    std::array<Cell, link::CHANNEL_COUNT> cells{};
    QLineEdit *var_k = nullptr;
    QCheckBox *var_auto = nullptr;
    QPushButton *btn_all = nullptr;
    QPushButton *btn_recompute = nullptr;
    // The pending auto-refresh step: single-shot, so at most one is ever pending.
    QTimer _auto_job;

private:
    QWidget *_build_cell(int idx);
    QWidget *_build_bar();

    LightControllerApp *app;
};

} // namespace lc::console
