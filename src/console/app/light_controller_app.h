#pragma once

#include "console/app/frame_clock.h"
#include "link/serial_link.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QTimer;

namespace lc::console {

class AdvancedPanel;
class CommandBar;
class ControllerSession;
class CurrentMonitorPanel;
class Dialogs;
class DragBar;
class DocWindow;
class LogPane;
class ParameterSetPanel;
class SerialConfigRow;
class WheelScroller;

// The main window: it builds the window's parts, places them and wires them to the controller
// session. The parts send through the session's gate and show what the controller state reports;
// none of them knows the window.
class LightControllerApp : public QMainWindow
{
    Q_OBJECT

public:
    // `display_time`: the display clock's time (see FrameClock); a test hands in its own.
    LightControllerApp(std::unique_ptr<link::SerialLink> comm, Dialogs &dialogs, QWidget *parent = nullptr,
                       FrameClock::Now display_time = {});
    ~LightControllerApp() override;

    // Shows the port as chosen and connects to it (a port named when the tool is started).
    void connect_port(const QString &port);

    // The program ends without tearing the window down; a log still being saved is finished first.
    void finish_saving() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh_ports();
    void _toggle_conn();
    void _show_help();
    void _show_protocol();
    QWidget *_build_status_bar();
    QScrollArea *_build_scroll_area(QWidget *content);
    QWidget *_build_content();
    QWidget *_build_bottom_halves(QWidget *parent);
    void _show_closed();
    void _show_port_lost();
    void _try_reopen();
    void _warn_not_connected();
    void _trend_toggled(bool open);
    // Gives the open trend the height the operator wants, as far as the window has room for it
    // beside the content area's smallest height.
    void _fit_trend(int window_height);

    Dialogs &_dialogs;
    ControllerSession *_session;
    FrameClock *_clock; // the display frame every part that shows keeps to
    bool _painted = false;
    SerialConfigRow *_serial_row = nullptr;
    LogPane *_log_pane = nullptr;
    CommandBar *_command_bar = nullptr;
    CurrentMonitorPanel *monitor = nullptr;
    QLabel *_status_label = nullptr;
    QLabel *_message_label = nullptr;
    QString _open_port; // "COM3 @ 115200" while connected
    // While the open port is lost: looks for it to come back under its name.
    QTimer *_reopen = nullptr;
    ParameterSetPanel *_parameters = nullptr;
    WheelScroller *_wheel = nullptr;
    QScrollArea *_canvas = nullptr;
    QWidget *_bottom_halves = nullptr;
    DragBar *_trend_bar = nullptr; // between the content area and the monitor while the trend is open
    // The trend's height as the operator last chose it in this session.
    std::optional<int> _trend_wanted;
    QPointer<DocWindow> _help_win;
    QPointer<DocWindow> _proto_win;
};

} // namespace lc::console
