#pragma once

#include <QGroupBox>

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;

namespace lc::console {

class LightControllerApp;
class ReadOnlyCombo;

// The controls of one light channel: switch, brightness scale with its own send button, mode.
// The operator's actions send through the window; set_brightness, set_on and set_mode only show
// what the controller reported and never send.
class ChannelPanel : public QGroupBox
{
    Q_OBJECT

public:
    static constexpr int BRIGHTNESS_MAX = 255;

    // Places itself in row 0, column ch_idx of the parent's grid.
    ChannelPanel(QWidget *parent, int ch_idx, LightControllerApp *app);

    void set_brightness(qint64 value);
    void set_on(bool on);
    // A number that names no mode leaves the selector as it is.
    void set_mode(qint64 value);

    void _on_toggle();
    void _on_bri_change(int value);
    void _send_brightness();
    void _on_mode_change();

    const int ch;
    const QChar letter;
    QCheckBox *var_on = nullptr;
    QSlider *var_bri = nullptr;
    QLabel *lbl_bri = nullptr;
    QPushButton *btn_bri = nullptr;
    ReadOnlyCombo *combo_mode = nullptr;

private:
    LightControllerApp *app;
};

} // namespace lc::console
