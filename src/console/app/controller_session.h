#pragma once

#include "console/panels/command_sender.h"
#include "link/controller_link.h"

#include <QObject>

#include <memory>

namespace lc::console {

// The controller as the window reaches it, with no widget in it: the link, the gate every command
// passes, and the traffic-log line of every frame sent and every read (the RX line comes before
// the read's replies reach the state).
class ControllerSession : public QObject, public CommandSender
{
    Q_OBJECT

public:
    explicit ControllerSession(std::unique_ptr<link::SerialLink> comm, QObject *parent = nullptr);

    link::ControllerState &state() { return _link.state(); }
    link::ControllerLink &link() { return _link; }

    QStringList list_ports() const;
    link::ConnectResult connect(const QString &port, int baud);
    void disconnect();
    bool is_connected() const override;

    void send_cmd(const QString &cmd) override;
    bool send_unlogged(const QString &cmd) override;

    // One read of the port, untrimmed: logged as an RX line, then reassembled.
    void _handle_recv(const QString &data) { _link.receive(data); }
    // Ends the hold an O or P reply may be under, as its timer does.
    void flush_held_reply() { _link.flush_held_reply(); }

signals:
    // A traffic-log line, ending in a newline.
    void logged(const QString &line);
    // send_cmd found no port open: the owner shows the warning, once per command.
    void not_connected();

private:
    void _log_read(const QString &data);

    link::ControllerLink _link;
};

} // namespace lc::console
