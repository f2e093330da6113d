#pragma once

#include "link/serial_link.h"

#include <QMainWindow>

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;

namespace lc::console {

class CommandBar;
class Dialogs;
class ReadOnlyCombo;
class TrafficLog;
class WheelScroller;

// The main window and owner of everything in it: the serial link, the panels, the traffic log
// and the receive path. Every control sends through send_cmd.
class LightControllerApp : public QMainWindow
{
    Q_OBJECT

public:
    LightControllerApp(std::unique_ptr<link::SerialLink> comm, Dialogs *dialogs, QWidget *parent = nullptr);
    ~LightControllerApp() override;

    void send_cmd(const QString &cmd);
    void _log(const QString &text);
    void clear_log();
    void save_log();
    void refresh_ports();
    void _toggle_conn();

    // Reader side: posts each received piece to the event loop; _handle_recv runs there.
    void _on_recv(const QString &data);
    void _handle_recv(const QString &data);

    void read_all_brightness();

    link::SerialLink *comm() const { return _comm.get(); }
    Dialogs *dialogs() const { return _dialogs; }
    CommandBar *command_bar() const { return _command_bar; }
    TrafficLog *text_log() const { return _text_log; }
    QString log_text() const;
    QString status_text() const;

    ReadOnlyCombo *combo_port = nullptr;
    ReadOnlyCombo *combo_baud = nullptr;
    QPushButton *btn_conn = nullptr;
    QScrollArea *canvas = nullptr;
    QWidget *content = nullptr;
    QGroupBox *adv_frame = nullptr;
    QGroupBox *log_frame = nullptr;

private:
    void build_ui();
    QWidget *_build_serial_row();
    QWidget *_build_status_bar();
    void _build_scroll_area();
    QWidget *_build_channel_frame();
    QWidget *_build_bottom_halves();
    QWidget *_build_log_frame();
    void _show_closed_state();

    std::unique_ptr<link::SerialLink> _comm;
    Dialogs *_dialogs;
    CommandBar *_command_bar = nullptr;
    TrafficLog *_text_log = nullptr;
    QLabel *_status_label = nullptr;
    WheelScroller *_wheel = nullptr;
    QString _rx_accum;
};

// Device paths named in LIGHT_CONTROLLER_EXTRA_PORTS (separated like PATH entries), appended to
// the port list so virtual ports can be used.
QStringList extra_ports_from_environment();

} // namespace lc::console
