#pragma once

#include "console/command_sender.h"
#include "link/controller_state.h"
#include "link/reply_dispatcher.h"
#include "link/reply_reassembler.h"
#include "link/serial_link.h"

#include <QObject>

#include <memory>

namespace lc::console {

// The controller as the window reaches it, with no widget in it: the serial link, the gate every
// command passes, and the receive path from each read to the controller state
// (RX line -> reassembler -> typed reply -> dispatcher -> state).
class ControllerSession : public QObject, public CommandSender
{
    Q_OBJECT

public:
    explicit ControllerSession(std::unique_ptr<link::SerialLink> comm, QObject *parent = nullptr);

    link::ControllerState &state() { return _state; }

    QStringList list_ports() const;
    link::ConnectResult connect(const QString &port, int baud);
    void disconnect();
    bool is_connected() const;

    void send_cmd(const QString &cmd) override;
    bool send_unlogged(const QString &cmd) override;

    // One read of the port, untrimmed: logged as an RX line, then reassembled.
    void _handle_recv(const QString &data);
    // Ends the hold an O or P reply may be under, as its timer does.
    void flush_held_reply() { _reassembler.flush(); }

signals:
    // A traffic-log line, ending in a newline.
    void logged(const QString &line);
    // send_cmd found no port open: the owner shows the warning, once per command.
    void not_connected();

private:
    std::unique_ptr<link::SerialLink> _comm;
    link::ControllerState _state;
    link::ReplyDispatcher _dispatcher{_state};
    link::ReplyReassembler _reassembler;
};

} // namespace lc::console
