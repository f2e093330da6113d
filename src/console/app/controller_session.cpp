/*
 * Sits between the window's controls and the serial link. Commands enter through send_cmd, which
 * checks the port, tells the state which values the command asks for, writes, and then logs; the
 * parameter transfer takes the same path through _send_in_transfer. Received data comes back
 * through the link's signal and is logged here.
 */
#include "console/app/controller_session.h"

#include "console/app/guarded_slot.h"
#include "console/app/texts.h"
#include "link/wire_codec.h"

namespace lc::console {

// _link has to stay declared before _transfer in the class, since _transfer is constructed with
// it.
ControllerSession::ControllerSession(std::unique_ptr<link::SerialLink> comm, QObject *parent)
    : QObject(parent), _link(std::move(comm), report_current_handler_failure),
      _transfer(
          _link, [this](const QString &frame) { return _send_in_transfer(frame); },
          report_current_handler_failure)
{
    connect(&_link, &link::ControllerLink::received, this,
            guarded([this](const QString &data) { _log_read(data); }));
    connect(&_link, &link::ControllerLink::port_failed, this, &ControllerSession::port_failed);
}

QList<link::PortEntry> ControllerSession::list_ports() const
{
    return _link.list_ports();
}

link::ConnectResult ControllerSession::open(const QString &port, int baud)
{
    return _link.open(port, baud);
}

void ControllerSession::close()
{
    _link.close();
}

bool ControllerSession::reopen()
{
    return _link.reopen();
}

bool ControllerSession::is_connected() const
{
    return _link.is_connected();
}

void ControllerSession::send_cmd(const QString &cmd)
{
    if (!_link.is_connected()) {
        emit not_connected();
        return;
    }
    _link.state().ask(link::values_asked_by(cmd));
    _link.send(cmd); // a failing write ends the handler here, before its TX line
    emit logged(texts::LOG_TX + cmd + QLatin1Char('\n'));
}

bool ControllerSession::send_unlogged(const QString &cmd)
{
    // A closed port gives false without the not_connected signal, and nothing is logged or asked
    // of the state.
    return _link.is_connected() && _link.send(cmd);
}

std::optional<QString> ControllerSession::_send_in_transfer(const QString &frame)
{
    // Checked here as well because send_cmd returns normally on a closed port, which the transfer
    // would take for a frame sent.
    if (!_link.is_connected())
        return texts::PORT_CLOSED;
    try {
        send_cmd(frame);
    } catch (const link::SendError &failure) {
        return QString::fromUtf8(failure.what());
    }
    return std::nullopt;
}

void ControllerSession::_log_read(const QString &data)
{
    emit logged(texts::LOG_RX + link::strip_wire_space(data) + QLatin1Char('\n'));
}

} // namespace lc::console
