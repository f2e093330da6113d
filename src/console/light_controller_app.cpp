/*
 * Builds the main window and carries traffic both ways between the controls and the serial link.
 * Outgoing commands pass through send_cmd, which writes to the link and then logs. Incoming data
 * arrives in _on_recv, is queued to the window's event loop, and _handle_recv logs it and feeds
 * the reassembler. Finished segments go to the dispatcher, which calls the private setters at the
 * end, and those forward to the panels. The widgets must be built before ports are listed or
 * replies handled, since the members pointing to them start out null.
 */
#include "console/light_controller_app.h"

#include "console/advanced_panel.h"
#include "console/channel_panel.h"
#include "console/command_bar.h"
#include "console/current_monitor_panel.h"
#include "console/dialogs.h"
#include "console/doc_files.h"
#include "console/doc_window.h"
#include "console/look.h"
#include "console/read_only_combo.h"
#include "console/texts.h"
#include "console/traffic_log.h"
#include "console/wheel_scroller.h"
#include "link/protocol.h"
#include "link/wire_codec.h"
#include "notices/notice_ticker.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace lc::console {

namespace {
constexpr const char *CONNECT_COLOUR = "#4CAF50";
constexpr const char *DISCONNECT_COLOUR = "#F44336";
const QStringList BAUD_RATES = {QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400"),
                                QStringLiteral("57600"), QStringLiteral("115200")};
} // namespace

// Skipping empty parts makes an unset variable yield an empty list rather than one blank port.
// With ":" as the separator, "a::b" gives two entries, "a" and "b".
QStringList extra_ports_from_environment()
{
    return qEnvironmentVariable("LIGHT_CONTROLLER_EXTRA_PORTS")
        .split(QDir::listSeparator(), Qt::SkipEmptyParts);
}

// _dispatcher is declared before _reassembler, so it exists before the segment callback can use it
// and outlives it. The timers take the window as context, so one still pending when the window is
// destroyed never fires. _dialogs is a plain pointer that is not deleted here; it must outlive the
// window.
LightControllerApp::LightControllerApp(std::unique_ptr<link::SerialLink> comm, Dialogs *dialogs,
                                       QWidget *parent)
    : QMainWindow(parent), _comm(std::move(comm)), _dialogs(dialogs),
      _reassembler([this](const QString &segment) { _dispatcher._apply_response(segment); },
                   [this](int ms, std::function<void()> callback) { QTimer::singleShot(ms, this, callback); })
{
    setWindowTitle(texts::WINDOW_TITLE);
    resize(1280, 880);
    setMinimumSize(1180, 640);
    // Installed before the user can connect, so the first bytes received already have somewhere to
    // go.
    _comm->set_recv_callback([this](const QString &data) { _on_recv(data); });
    build_ui();
    refresh_ports();
}

LightControllerApp::~LightControllerApp()
{
    // Events can still be sent while the child widgets are being destroyed. Taking the filter off
    // first keeps them from reaching a scroller whose canvas may already be gone.
    qApp->removeEventFilter(_wheel);
}

void LightControllerApp::build_ui()
{
    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QWidget *serial_row = _build_serial_row();
    QWidget *status_bar = _build_status_bar();
    monitor = new CurrentMonitorPanel(central, this);
    // Creates both canvas and content, so it must come before canvas is placed below and before
    // the panels are laid out inside content.
    _build_scroll_area();
    // The order of these calls sets the order on screen, not the order of construction. Only the
    // scroll area has a stretch factor, so it takes the spare height while the serial row, monitor
    // and status bar stay in view.
    column->addWidget(serial_row);
    column->addWidget(canvas, 1);
    column->addWidget(monitor);
    column->addWidget(status_bar);
    setCentralWidget(central);

    auto *panels = new QVBoxLayout(content);
    panels->addWidget(_build_channel_frame());
    _command_bar = new CommandBar(content, this);
    panels->addWidget(_command_bar->quick_frame());
    panels->addWidget(_command_bar->manual_frame());
    panels->addWidget(_build_bottom_halves(), 1);
}

QWidget *LightControllerApp::_build_serial_row()
{
    auto *frame = new QGroupBox(texts::SERIAL_GROUP, this);
    auto *grid = new QGridLayout(frame);
    grid->addWidget(new QLabel(texts::PORT_LABEL, frame), 0, 0);
    combo_port = new ReadOnlyCombo({}, 14, frame);
    grid->addWidget(combo_port, 0, 1);
    auto *refresh = new QPushButton(texts::REFRESH, frame);
    set_width_chars(refresh, 5, WidthKind::Button);
    connect(refresh, &QPushButton::clicked, this, &LightControllerApp::refresh_ports);
    grid->addWidget(refresh, 0, 2);
    grid->addWidget(new QLabel(texts::BAUD_LABEL, frame), 0, 3);
    combo_baud = new ReadOnlyCombo(BAUD_RATES, 8, frame);
    combo_baud->setCurrentText(QStringLiteral("115200"));
    grid->addWidget(combo_baud, 0, 4);
    btn_conn = new QPushButton(texts::CONNECT, frame);
    set_width_chars(btn_conn, 8, WidthKind::Button);
    set_button_colour(btn_conn, CONNECT_COLOUR);
    connect(btn_conn, &QPushButton::clicked, this, &LightControllerApp::_toggle_conn);
    grid->addWidget(btn_conn, 0, 5);
    grid->setColumnMinimumWidth(5, btn_conn->minimumWidth() + 24); // the wider gap on both sides
    // Each label is paired with the member function its button calls, so a further document button
    // needs only one more entry.
    const std::pair<const QString &, void (LightControllerApp::*)()> doc_buttons[] = {
        {texts::HELP, &LightControllerApp::_show_help},
        {texts::PROTOCOL, &LightControllerApp::_show_protocol}};
    for (const auto &[label, show] : doc_buttons) {
        auto *button = new QPushButton(label, frame);
        set_width_chars(button, 5, WidthKind::Button);
        connect(button, &QPushButton::clicked, this, show);
        // columnCount grows with each button: it is 6 after the connect button in column 5, so the
        // first button lands in column 6 and the second in 7.
        grid->addWidget(button, 0, grid->columnCount());
    }
    // Stretches an empty column after the last button, which takes the spare width and keeps the
    // controls together on the left.
    grid->setColumnStretch(grid->columnCount(), 1);
    return frame;
}

QWidget *LightControllerApp::_build_status_bar()
{
    auto *bar = new QFrame(this);
    bar->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bar->setLineWidth(1);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 1, 2, 1);
    _status_label = new QLabel(texts::STATUS_CLOSED, bar);
    // The label shows the port name, which must appear as it is and not be read as rich text.
    _status_label->setTextFormat(Qt::PlainText);
    _status_label->setFont(ui_font(9));
    row->addWidget(_status_label);
    ticker = new notices::NoticeTicker(bar, app_dir());
    return bar;
}

void LightControllerApp::_build_scroll_area()
{
    canvas = new QScrollArea(this);
    // Lets the content follow the width of the view, which matters because there is no horizontal
    // bar to reach what lies outside it.
    canvas->setWidgetResizable(true);
    canvas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    canvas->setFrameShape(QFrame::NoFrame);
    canvas->setContentsMargins(8, 0, 0, 0);
    content = new QWidget(canvas);
    canvas->setWidget(content);
    _wheel = new WheelScroller(canvas, this);
    // On the application object the filter sees events for every widget, not just those sent to
    // the canvas itself. The destructor has to undo this.
    qApp->installEventFilter(_wheel);
}

QWidget *LightControllerApp::_build_channel_frame()
{
    auto *frame = new QGroupBox(texts::CHANNELS_GROUP, content);
    // Passing frame as the parent installs the layout on it, so the pointer need not be kept.
    new QGridLayout(frame);
    // Panels are appended in channel order, so a channel's index is also its position in
    // ch_panels; the reply setters rely on this.
    for (int idx = 0; idx < link::CHANNEL_COUNT; ++idx)
        ch_panels.append(new ChannelPanel(frame, idx, this));
    return frame;
}

QWidget *LightControllerApp::_build_bottom_halves()
{
    auto *halves = new QWidget(content);
    auto *row = new QHBoxLayout(halves);
    row->setContentsMargins(0, 0, 0, 0);
    adv_frame = new QGroupBox(texts::ADVANCED_GROUP, halves);
    auto *adv_fill = new QVBoxLayout(adv_frame);
    adv = new AdvancedPanel(adv_frame, this);
    adv_fill->addWidget(adv);
    // The frame starts as a child of content and is moved under halves when the row takes it
    // below.
    log_frame = _build_log_frame();
    // Ignored horizontal size hints and equal stretch keep the two halves equal at every width,
    // whatever their contents ask for.
    for (QWidget *half : {static_cast<QWidget *>(adv_frame), static_cast<QWidget *>(log_frame)}) {
        half->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(half, 1);
    }
    return halves;
}

QGroupBox *LightControllerApp::_build_log_frame()
{
    auto *frame = new QGroupBox(texts::LOG_GROUP, content);
    auto *column = new QVBoxLayout(frame);
    auto *bar = new QHBoxLayout;
    bar->addStretch(1);
    auto *save = new QPushButton(texts::SAVE, frame);
    auto *clear = new QPushButton(texts::CLEAR, frame);
    for (QPushButton *button : {save, clear}) {
        set_width_chars(button, 8, WidthKind::Button);
        bar->addWidget(button);
    }
    connect(save, &QPushButton::clicked, this, &LightControllerApp::save_log);
    connect(clear, &QPushButton::clicked, this, &LightControllerApp::clear_log);
    column->addLayout(bar);
    _text_log = new TrafficLog(frame);
    column->addWidget(_text_log, 1);
    return frame;
}

// Nothing is queued while the port is closed: the user is warned and the command is dropped
// without a log line. A TX line therefore means that the send call returned normally.
void LightControllerApp::send_cmd(const QString &cmd)
{
    if (!_comm->is_connected()) {
        _dialogs->warning(this, texts::WARNING_TITLE, texts::NOT_CONNECTED);
        return;
    }
    _comm->send(cmd); // a failing write ends the handler here, before its TX line
    _log(texts::LOG_TX + cmd + QLatin1Char('\n'));
}

void LightControllerApp::_log(const QString &text)
{
    _text_log->append_text(text);
}

void LightControllerApp::clear_log()
{
    _text_log->clear_all();
}

// Trims the end only, unlike QString::trimmed, so the indent of the first line survives: "  a \n"
// becomes "  a".
static QString without_trailing_space(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

void LightControllerApp::save_log()
{
    // A log holding nothing but white space counts as empty and is not offered for saving.
    const QString text = without_trailing_space(_text_log->full_text());
    if (text.isEmpty()) {
        _dialogs->information(this, texts::SAVE_LOG_TITLE, texts::LOG_EMPTY);
        return;
    }
    // The fixed parts are quoted because letters such as h and t would otherwise be read as date
    // and time fields.
    const QString proposed =
        QDateTime::currentDateTime().toString(QStringLiteral("'light_log_'yyyyMMdd_HHmmss'.txt'"));
    const QString path = _dialogs->save_file_name(this, texts::SAVE_DIALOG_TITLE, proposed,
                                                  texts::SAVE_FILTERS, QStringLiteral("txt"));
    // An empty path means no file was chosen, so the save ends without a message.
    if (path.isEmpty())
        return;
    QFile file(path);
    const QByteArray bytes = text.toUtf8();
    // Text mode writes the platform's line ends (CR LF on Windows).
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        _dialogs->error(this, texts::SAVE_FAILED_TITLE,
                        texts::SAVE_FAILED + QLatin1Char('\n') + file.errorString());
        return;
    }
    file.close();
    // Logged after the text was taken, so this line is not in the file just saved.
    _log(texts::LOG_SAVED + path + QLatin1Char('\n'));
}

void LightControllerApp::refresh_ports()
{
    // The environment is read again on each refresh, and its ports come after those the link
    // lists.
    combo_port->replace_entries(_comm->list_ports() + extra_ports_from_environment());
}

void LightControllerApp::_toggle_conn()
{
    if (_comm->is_connected()) {
        _comm->disconnect();
        // Automatic readings must end with the connection, since any command sent after this point
        // would only bring up the not-connected warning.
        monitor->stop_auto();
        _show_closed_state();
        _log(texts::LOG_DISCONNECTED + QLatin1Char('\n'));
        return;
    }
    const QString port = combo_port->currentText();
    const int baud = combo_baud->currentText().toInt();
    if (port.isEmpty()) {
        _dialogs->warning(this, texts::WARNING_TITLE, texts::NO_PORT);
        return;
    }
    // The button and status change only after this succeeds; a failed attempt leaves them showing
    // a closed port.
    const link::ConnectResult result = _comm->connect(port, baud);
    if (!result.ok) {
        _dialogs->error(this, texts::ERROR_TITLE, texts::CONNECT_FAILED + QLatin1Char('\n') + result.error);
        _log(texts::LOG_CONNECT_FAILED + result.error + QLatin1Char('\n'));
        return;
    }
    const QString where = port + QStringLiteral(" @ ") + QString::number(baud);
    btn_conn->setText(texts::DISCONNECT);
    set_button_colour(btn_conn, DISCONNECT_COLOUR);
    _status_label->setText(texts::STATUS_OPEN + where);
    _log(texts::LOG_CONNECTED + where + QStringLiteral("bps\n"));
    // Comes last because a failing write ends the handler here. By then the button, status and log
    // already match the open port.
    send_cmd(link::frame_global_read(u'Z'));
}

void LightControllerApp::_show_closed_state()
{
    btn_conn->setText(texts::CONNECT);
    set_button_colour(btn_conn, CONNECT_COLOUR);
    _status_label->setText(texts::STATUS_CLOSED);
}

// The data is captured by value because the queued call runs after this one has returned. Queued
// calls run in the order they were posted, so pieces stay in sequence.
void LightControllerApp::_on_recv(const QString &data)
{
    QMetaObject::invokeMethod(
        this, [this, data] { _handle_recv(data); }, Qt::QueuedConnection);
}

void LightControllerApp::_handle_recv(const QString &data)
{
    // Only the log gets the stripped copy. The reassembler is given the data as received, so
    // spacing within and around a piece is not lost to it. A piece with nothing left after
    // stripping still gets its RX line but goes no further.
    const QString shown = link::strip_wire_space(data);
    _log(texts::LOG_RX + shown + QLatin1Char('\n'));
    if (shown.isEmpty())
        return;
    _reassembler.append(data);
}

// Help and protocol each have their own pointer, so both windows can be open together, but asking
// again for one raises it instead of adding a second.
void LightControllerApp::_show_help()
{
    open_help_window(_help_win, this, [this]() -> Dialogs & { return *_dialogs; });
}

void LightControllerApp::_show_protocol()
{
    open_protocol_window(_proto_win, this, [this]() -> Dialogs & { return *_dialogs; });
}

void LightControllerApp::read_all_brightness()
{
    _command_bar->read_all_brightness();
}

// This is the upper bound for idx in the channel setters below. They index ch_panels without a
// check of their own, so idx must lie from 0 to this count minus 1.
int LightControllerApp::channel_count() const
{
    return static_cast<int>(ch_panels.size());
}

void LightControllerApp::set_brightness(int idx, qint64 value)
{
    ch_panels.at(idx)->set_brightness(value);
}

void LightControllerApp::set_on(int idx, bool on)
{
    ch_panels.at(idx)->set_on(on);
}

void LightControllerApp::set_mode(int idx, qint64 mode)
{
    ch_panels.at(idx)->set_mode(mode);
}

void LightControllerApp::set_global_mode(const QString &mode_name)
{
    _command_bar->set_gmode(mode_name);
}

void LightControllerApp::set_fan(bool on)
{
    adv->set_fan(on);
}

void LightControllerApp::backfill(QChar func, int idx, qint64 value)
{
    adv->backfill(func, idx, value);
}

void LightControllerApp::set_mv(int idx, qint64 mv)
{
    monitor->set_mv(idx, mv);
}

QString LightControllerApp::log_text() const
{
    return _text_log->full_text();
}

QString LightControllerApp::status_text() const
{
    return _status_label->text();
}

} // namespace lc::console
