#pragma once

#include <QWidget>

class QLineEdit;

namespace lc::link {
class ControllerState;
}

namespace lc::console {

class CommandSender;
class FrameClock;
class ReadOnlyCombo;

// The quick-operation row and the manual command row, one above the other. Both only send; the
// global mode selector follows the mode the controller reports for all channels, without sending.
class CommandBar : public QWidget
{
    Q_OBJECT

public:
    CommandBar(CommandSender &sender, link::ControllerState &state, FrameClock &clock,
               QWidget *parent = nullptr);

    void read_all_brightness();

private:
    void read_all_modes();
    // var_gmode: the name the global mode selector shows.
    QString var_gmode() const;
    void set_gmode(const QString &mode_name);
    QWidget *_build_quick_row();
    QWidget *_build_manual_row();
    void _on_gmode_change();
    void _send_manual();
    void show_global_mode(qint64 mode);

    CommandSender &_sender;
    ReadOnlyCombo *combo_gmode = nullptr;
    QLineEdit *entry_cmd = nullptr;
};

} // namespace lc::console
