#pragma once

#include <QGroupBox>

class QCheckBox;
class QLabel;
class QSlider;

namespace lc::link {
class ControllerState;
}

namespace lc::console {

class CommandSender;
class FrameClock;
class ReadOnlyCombo;

// The controls of one light channel: switch, brightness scale with its own send button, mode.
// The operator's actions send through the sender; the brightness, switch and mode the controller
// reports come from the state through set_brightness, set_on and set_mode, which never send.
class ChannelPanel : public QGroupBox
{
    Q_OBJECT

public:
    static constexpr int BRIGHTNESS_MAX = 255;

    ChannelPanel(int ch_idx, CommandSender &sender, link::ControllerState &state, FrameClock &clock,
                 QWidget *parent = nullptr);

    void set_brightness(qint64 value);
    void set_on(bool on);
    // A number that names no mode leaves the selector as it is.
    void set_mode(qint64 value);

private:
    void _on_toggle();
    void _on_bri_change(int value);
    void _send_brightness();
    void _on_mode_change();
    void _on_reported(QChar func, qint64 value);

    const int ch;
    const QChar letter;
    CommandSender &_sender;
    QCheckBox *var_on;
    QSlider *var_bri;
    QLabel *lbl_bri;
    ReadOnlyCombo *combo_mode;
};

} // namespace lc::console
