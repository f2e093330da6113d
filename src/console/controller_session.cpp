/*
 * Ties a serial link to the traffic log and to the controller state. Outgoing commands are checked
 * for an open port, written and then logged; incoming reads are logged first and then reassembled
 * into replies for the dispatcher. The constructor installs the receive callback, so it is in
 * place before connect can open a port through this session.
 */
#include "console/controller_session.h"

#include "console/guarded_slot.h"
#include "console/texts.h"
#include "link/wire_codec.h"

#include <QTimer>

namespace lc::console {

ControllerSession::ControllerSession(std::unique_ptr<link::SerialLink> comm, QObject *parent)
    : QObject(parent), _comm(std::move(comm)),
      _reassembler([this](const link::Reply &reply) { _dispatcher._apply_response(reply); },
                   [this](int ms, std::function<void()> callback) {
                       // With this as the context object, a callback still pending when the
                       // session is destroyed is dropped by Qt.
                       QTimer::singleShot(ms, this, guarded(std::move(callback)));
                   })
{
    // The link reads on this thread already: each read goes straight down the receive path.
    _comm->set_recv_callback(guarded([this](const QString &data) { _handle_recv(data); }));
}

QStringList ControllerSession::list_ports() const
{
    return _comm->list_ports();
}

link::ConnectResult ControllerSession::connect(const QString &port, int baud)
{
    return _comm->connect(port, baud);
}

void ControllerSession::disconnect()
{
    _comm->disconnect();
}

bool ControllerSession::is_connected() const
{
    return _comm->is_connected();
}

void ControllerSession::send_cmd(const QString &cmd)
{
    if (!_comm->is_connected()) {
        emit not_connected();
        return;
    }
    _comm->send(cmd); // a failing write ends the handler here, before its TX line
    emit logged(texts::LOG_TX + cmd + QLatin1Char('\n'));
}

bool ControllerSession::send_unlogged(const QString &cmd)
{
    // Without a port, send is not tried and the result is false; unlike send_cmd, no signal is
    // emitted.
    return _comm->is_connected() && _comm->send(cmd);
}

void ControllerSession::_handle_recv(const QString &data)
{
    const QString shown = link::strip_wire_space(data);
    emit logged(texts::LOG_RX + shown + QLatin1Char('\n'));
    // The reassembler gets the untrimmed data, while the log shows the trimmed text. A read of
    // blanks alone still leaves an RX line but goes no further.
    if (!shown.isEmpty())
        _reassembler.append(data);
}

} // namespace lc::console
