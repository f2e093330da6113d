#pragma once

#include "console/panels/command_sender.h"
#include "link/controller_link.h"
#include "link/parameter_transfer.h"

#include <QObject>

#include <memory>

namespace lc::console {

// The controller as the window reaches it, with no widget in it: the link, the gate every command
// passes, the parameter transfer that sends through that gate, and the traffic-log line of every
// frame sent and every read (the RX line comes before the read's replies reach the state).
class ControllerSession : public QObject, public CommandSender
{
    Q_OBJECT

public:
    explicit ControllerSession(std::unique_ptr<link::SerialLink> comm, QObject *parent = nullptr);

    link::ControllerState &state() { return _link.state(); }
    // Reads and writes the parameter set one frame at a time; its frames pass the gate and are
    // logged like a control's, and a frame that cannot go out ends it with the reason.
    link::ParameterTransfer &parameter_transfer() { return _transfer; }

    QList<link::PortEntry> list_ports() const;
    link::ConnectResult open(const QString &port, int baud);
    void close();
    // The port failed and is there again under its name: open and read again.
    bool reopen();
    bool is_connected() const override;

    void send_cmd(const QString &cmd) override;
    bool send_unlogged(const QString &cmd) override;

    // Ends the hold an O or P reply may be under, as its timer does.
    void flush_held_reply() { _link.flush_held_reply(); }

signals:
    // A traffic-log line, ending in a newline.
    void logged(const QString &line);
    // send_cmd found no port open: the owner shows the warning, once per command.
    void not_connected();
    // The open port failed: nothing more is read and every send fails, though the port stays
    // open until the operator closes it.
    void port_failed(const QString &reason);

private:
    void _log_read(const QString &data);
    std::optional<QString> _send_in_transfer(const QString &frame);

    link::ControllerLink _link;
    link::ParameterTransfer _transfer;
};

} // namespace lc::console
