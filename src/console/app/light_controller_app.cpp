#include "console/app/light_controller_app.h"

#include "console/app/controller_session.h"
#include "console/app/dialogs.h"
#include "console/app/guarded_slot.h"
#include "console/app/serial_config_row.h"
#include "console/app/texts.h"
#include "console/docs/doc_files.h"
#include "console/docs/doc_window.h"
#include "console/log/log_pane.h"
#include "console/look/accessible_role.h"
#include "console/look/look.h"
#include "console/look/wheel_scroller.h"
#include "console/panels/advanced_panel.h"
#include "console/panels/channel_panel.h"
#include "console/panels/command_bar.h"
#include "console/panels/current_monitor_panel.h"
#include "console/panels/panel_texts.h"
#include "console/parameters/parameter_set_panel.h"
#include "console/trend/drag_bar.h"
#include "link/extra_ports.h"
#include "link/protocol.h"
#include "notices/notice_ticker.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace lc::console {

namespace {
// The trend's height when first opened, where the window must take it from the content area: a
// plot that shows a drift clearly.
constexpr int TREND_PREFERRED_PX = 300;
// How often a lost port is looked for: an adapter plugged in again is open within a second.
constexpr int REOPEN_EVERY_MS = 500;
} // namespace

LightControllerApp::LightControllerApp(std::unique_ptr<link::SerialLink> comm, Dialogs &dialogs,
                                       QWidget *parent, FrameClock::Now display_time)
    : QMainWindow(parent), _dialogs(dialogs), _session(new ControllerSession(std::move(comm), this)),
      _clock(new FrameClock(this, std::move(display_time)))
{
    setWindowTitle(texts::WINDOW_TITLE);
    resize(1280, 880);
    setMinimumSize(1180, 640);

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // Created in the order that decides what stays visible as the window shrinks: the serial row,
    // the status bar and the current monitor keep their height, the content area scrolls.
    _serial_row = new SerialConfigRow(central);
    QWidget *status_bar = _build_status_bar();
    monitor = new CurrentMonitorPanel(*_session, _session->state(), *_clock, _dialogs, central);
    _canvas = _build_scroll_area(_build_content());
    // Shown with the trend only: closed, the window is laid out as if it did not exist.
    _trend_bar = new DragBar(
        panel_texts::TREND_HEIGHT_NAME, [this] { return monitor->trend_height(); },
        [this](int px) {
            _trend_wanted = px;
            _fit_trend(height());
            _trend_wanted = monitor->trend_height(); // what the window had room for
        },
        central);
    _trend_bar->hide();
    column->addWidget(_serial_row);
    column->addWidget(_canvas, 1);
    column->addWidget(_trend_bar);
    column->addWidget(monitor);
    column->addWidget(status_bar);
    setCentralWidget(central);
    compact_layouts(central);

    connect(_serial_row, &SerialConfigRow::refresh_requested, this,
            guarded(this, &LightControllerApp::refresh_ports));
    connect(_serial_row, &SerialConfigRow::toggle_requested, this,
            guarded(this, &LightControllerApp::_toggle_conn));
    connect(_serial_row, &SerialConfigRow::help_requested, this,
            guarded(this, &LightControllerApp::_show_help));
    connect(_serial_row, &SerialConfigRow::protocol_requested, this,
            guarded(this, &LightControllerApp::_show_protocol));
    connect(_session, &ControllerSession::logged, _log_pane, &LogPane::_log);
    connect(_session, &ControllerSession::not_connected, this, &LightControllerApp::_warn_not_connected);
    connect(_session, &ControllerSession::port_failed, this,
            guarded(this, &LightControllerApp::_show_port_lost));
    _reopen = new QTimer(this);
    _reopen->setInterval(REOPEN_EVERY_MS);
    connect(_reopen, &QTimer::timeout, this, guarded(this, &LightControllerApp::_try_reopen));
    connect(monitor, &CurrentMonitorPanel::trend_toggled, this,
            guarded([this](bool open) { _trend_toggled(open); }));
}

void LightControllerApp::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
    if (std::exchange(_painted, true))
        return;
    // Listing the ports asks the system and loads its device library: the window shows first. A
    // port opened at start meanwhile stays the one shown.
    QTimer::singleShot(0, this, guarded([this] {
                           const QString shown = _serial_row->port();
                           refresh_ports();
                           if (!shown.isEmpty())
                               _serial_row->show_port(shown);
                       }));
}

LightControllerApp::~LightControllerApp()
{
    qApp->removeEventFilter(_wheel);
}

QWidget *LightControllerApp::_build_status_bar()
{
    auto *bar = new QFrame(this);
    set_accessible_role(bar, QAccessible::StatusBar);
    bar->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bar->setLineWidth(1);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 1, 2, 1);
    _status_label = plain_label(texts::STATUS_CLOSED, ui_font(9), nullptr, bar);
    name_readout(_status_label, texts::STATUS_NAME);
    row->addWidget(_status_label);
    row->addSpacing(24);
    // Progress and results of the parameter-set tab, beside the connection state.
    _message_label = plain_label(QString(), ui_font(9), nullptr, bar);
    name_readout(_message_label, texts::MESSAGE_NAME);
    row->addWidget(_message_label);
    row->addWidget(new notices::NoticeTicker(bar, app_dir(), ui_font(9)), 1);
    return bar;
}

QScrollArea *LightControllerApp::_build_scroll_area(QWidget *content)
{
    auto *canvas = new QScrollArea(this);
    canvas->setWidgetResizable(true);
    canvas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    canvas->setFrameShape(QFrame::NoFrame);
    canvas->setContentsMargins(8, 0, 0, 0);
    canvas->setWidget(content);
    _wheel = new WheelScroller(canvas, this);
    qApp->installEventFilter(_wheel);
    return canvas;
}

QWidget *LightControllerApp::_build_content()
{
    auto *content = new QWidget;
    auto *panels = new QVBoxLayout(content);
    panels->setContentsMargins(0, 0, 4, 0); // the frames' own margins separate them from the edges

    auto *channels = new QGroupBox(texts::CHANNELS_GROUP, content);
    auto *channel_grid = new QGridLayout(channels);
    for (int idx = 0; idx < link::CHANNEL_COUNT; ++idx) {
        channel_grid->addWidget(new ChannelPanel(idx, *_session, _session->state(), *_clock, channels), 0,
                                idx);
        channel_grid->setColumnStretch(idx, 1);
    }
    panels->addWidget(channels);

    _command_bar = new CommandBar(*_session, _session->state(), *_clock, content);
    panels->addWidget(_command_bar);
    panels->addWidget(_build_bottom_halves(content), 1);
    return content;
}

QWidget *LightControllerApp::_build_bottom_halves(QWidget *parent)
{
    auto *halves = new QWidget(parent);
    _bottom_halves = halves;
    auto *row = new QHBoxLayout(halves);
    row->setContentsMargins(0, 0, 0, 0);
    auto *adv_frame = new QGroupBox(texts::ADVANCED_GROUP, halves);
    auto *adv = new AdvancedPanel(*_session, _session->state(), *_clock, adv_frame);
    (new QVBoxLayout(adv_frame))->addWidget(adv);
    connect(adv, &AdvancedPanel::read_all_brightness_requested, _command_bar,
            guarded(_command_bar, &CommandBar::read_all_brightness));
    _parameters =
        new ParameterSetPanel(*_session, _session->state(), _session->parameter_transfer(), _dialogs, adv);
    adv->addTab(_parameters, texts::PARAMETERS_TAB);
    connect(_parameters, &ParameterSetPanel::status_message, _message_label,
            guarded([label = _message_label](const QString &text) { show_if_changed(label, text); }));
    _log_pane = new LogPane(_dialogs, *_clock, halves);
    // Ignored horizontal size hints and equal stretch keep the two halves equal at every width,
    // whatever their contents ask for.
    for (QWidget *half : {static_cast<QWidget *>(adv_frame), static_cast<QWidget *>(_log_pane)}) {
        half->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(half, 1);
    }
    return halves;
}

void LightControllerApp::refresh_ports()
{
    QList<link::PortEntry> ports = _session->list_ports();
    for (const QString &extra : link::extra_ports_from_environment())
        ports.append({extra, {}});
    _serial_row->replace_ports(ports);
}

void LightControllerApp::_toggle_conn()
{
    if (_session->is_connected()) {
        _reopen->stop();
        _session->close();
        monitor->stop_auto();
        _parameters->connection_closed();
        _show_closed();
        _log_pane->_log(texts::LOG_DISCONNECTED + QLatin1Char('\n'));
        return;
    }
    const QString port = _serial_row->port();
    const int baud = _serial_row->baud();
    if (port.isEmpty()) {
        _dialogs.warning(this, texts::WARNING_TITLE, texts::NO_PORT);
        return;
    }
    const link::ConnectResult result = _session->open(port, baud);
    if (!result.ok) {
        _dialogs.error(this, texts::ERROR_TITLE, texts::CONNECT_FAILED + QLatin1Char('\n') + result.error);
        _log_pane->_log(texts::LOG_CONNECT_FAILED + result.error + QLatin1Char('\n'));
        return;
    }
    _open_port = port + QStringLiteral(" @ ") + QString::number(baud);
    _serial_row->show_open();
    show_if_changed(_status_label, texts::STATUS_OPEN + _open_port);
    _log_pane->_log(texts::LOG_CONNECTED + _open_port + QStringLiteral("bps\n"));
    _session->send_cmd(link::frame_global_read(link::funcs::CHANNEL_COUNT));
}

void LightControllerApp::connect_port(const QString &port)
{
    _serial_row->show_port(port);
    _toggle_conn();
}

void LightControllerApp::_show_closed()
{
    _serial_row->show_closed();
    show_if_changed(_status_label, texts::STATUS_CLOSED);
}

void LightControllerApp::_show_port_lost()
{
    // The connection stays the operator's to end: "断开" still closes it and nothing is logged or
    // boxed. Only the status stops claiming a working port, which a transfer stopped by the same
    // failure reports beside it.
    show_if_changed(_status_label, texts::STATUS_LOST + _open_port);
    _reopen->start();
}

void LightControllerApp::_try_reopen()
{
    if (!_session->is_connected()) {
        _reopen->stop();
        return;
    }
    if (!_session->reopen())
        return;
    _reopen->stop();
    show_if_changed(_status_label, texts::STATUS_OPEN + _open_port);
    _log_pane->_log(texts::LOG_REOPENED.arg(_open_port) + QLatin1Char('\n'));
}

void LightControllerApp::_warn_not_connected()
{
    _dialogs.warning(this, texts::WARNING_TITLE, texts::NOT_CONNECTED);
}

void LightControllerApp::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    guarded([this, event] { _fit_trend(event->size().height()); })();
}

void LightControllerApp::_trend_toggled(bool open)
{
    _trend_bar->setVisible(open);
    if (!open)
        return; // the chart keeps its height for the next opening
    if (!_trend_wanted) {
        // First opened, the chart takes what the content area can spare with all of it in view;
        // where that is too little, the content area gives up its top part (the channel panels, a
        // wheel turn away) but always keeps the notebook and the traffic log whole.
        monitor->set_trend_height(0); // its smallest, so the layout's smallest height counts it
        const int room = height() - centralWidget()->layout()->minimumSize().height();
        const int canvas_most = monitor->trend_height() + _canvas->minimumSizeHint().height() + room;
        const int beside_everything = canvas_most - _canvas->widget()->minimumSizeHint().height();
        const int beside_notebook_and_log = canvas_most - _bottom_halves->minimumSizeHint().height();
        _trend_wanted = std::max(beside_everything, std::min(beside_notebook_and_log, TREND_PREFERRED_PX));
    }
    _fit_trend(height());
    // Laid out now rather than at the next turn of the event loop, so the content area knows how
    // far it scrolls: its bottom part, the notebook and the log, is what the operator works in.
    // The monitor first, so the window's layout takes its new height.
    monitor->layout()->activate();
    centralWidget()->layout()->activate();
    QScrollBar *bar = _canvas->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void LightControllerApp::_fit_trend(int window_height)
{
    if (!_trend_wanted || !_trend_bar->isVisibleTo(this))
        return;
    // The layout's smallest height has the content area at its smallest and the chart as it is
    // now: what is left over is room the chart may grow into.
    const int room = window_height - centralWidget()->layout()->minimumSize().height();
    monitor->set_trend_height(std::min(*_trend_wanted, monitor->trend_height() + room));
}

void LightControllerApp::_show_help()
{
    open_help_window(_help_win, this, [this]() -> Dialogs & { return _dialogs; });
}

void LightControllerApp::_show_protocol()
{
    open_protocol_window(_proto_win, this, [this]() -> Dialogs & { return _dialogs; });
}

void LightControllerApp::finish_saving() const
{
    _log_pane->wait_for_save();
}

} // namespace lc::console
