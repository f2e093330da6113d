#pragma once

#include "link/reply_dispatcher.h"
#include "link/reply_reassembler.h"
#include "link/reply_targets.h"
#include "link/serial_link.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;

namespace lc::notices {
class NoticeTicker;
}

namespace lc::console {

class AdvancedPanel;
class ChannelPanel;
class CommandBar;
class CurrentMonitorPanel;
class Dialogs;
class DocWindow;
class ReadOnlyCombo;
class TrafficLog;
class WheelScroller;

// The main window and owner of everything in it: the serial link, the panels, the traffic log
// and the receive path. Every control sends through send_cmd; replies reach the panels through
// the reassembler and the dispatcher, which only ever change what is shown.
class LightControllerApp : public QMainWindow, private link::ReplyTargets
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
    void _show_help();
    void _show_protocol();

    link::SerialLink *comm() const { return _comm.get(); }
    link::ReplyReassembler &reassembler() { return _reassembler; }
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
    QList<ChannelPanel *> ch_panels;
    AdvancedPanel *adv = nullptr;
    CurrentMonitorPanel *monitor = nullptr;
    notices::NoticeTicker *ticker = nullptr;
    QPointer<DocWindow> _help_win;
    QPointer<DocWindow> _proto_win;

private:
    int channel_count() const override;
    void set_brightness(int idx, qint64 value) override;
    void set_on(int idx, bool on) override;
    void set_mode(int idx, qint64 mode) override;
    void set_global_mode(const QString &mode_name) override;
    void set_fan(bool on) override;
    void backfill(QChar func, int idx, qint64 value) override;
    void set_mv(int idx, qint64 mv) override;

    void build_ui();
    QWidget *_build_serial_row();
    QWidget *_build_status_bar();
    void _build_scroll_area();
    QWidget *_build_channel_frame();
    QWidget *_build_bottom_halves();
    QGroupBox *_build_log_frame();
    void _show_closed_state();

    std::unique_ptr<link::SerialLink> _comm;
    Dialogs *_dialogs;
    CommandBar *_command_bar = nullptr;
    TrafficLog *_text_log = nullptr;
    QLabel *_status_label = nullptr;
    WheelScroller *_wheel = nullptr;
    link::ReplyDispatcher _dispatcher{*this};
    link::ReplyReassembler _reassembler;
};

// Device paths named in LIGHT_CONTROLLER_EXTRA_PORTS (separated like PATH entries), appended to
// the port list so virtual ports can be used.
QStringList extra_ports_from_environment();

} // namespace lc::console
