#pragma once

#include "link/serial_link.h"
#include "link/wire_codec.h"

#include <QStringList>

// A link that records what is sent and lets a test play the controller's side.
class RecordingLink final : public lc::link::SerialLink
{
public:
    QStringList list_ports() const override { return ports; }
    lc::link::ConnectResult connect(const QString &port, int baud) override
    {
        connects.append(port + QLatin1Char('@') + QString::number(baud));
        if (!connect_error.isEmpty())
            return {false, connect_error};
        open = true;
        return {true, {}};
    }
    void disconnect() override { open = false; }
    bool is_connected() const override { return open; }
    bool send(const QString &cmd) override
    {
        if (!open)
            return false;
        lc::link::encode_tx(cmd); // the real link refuses the same texts
        if (fail_writes)
            throw lc::link::SendError("write failed");
        sent.append(cmd);
        return true;
    }
    void set_recv_callback(RecvCallback callback) override { receive = std::move(callback); }

    // Plays one read of the port.
    void deliver(const QString &piece) const { receive(piece); }

    QStringList ports;
    QString connect_error;
    bool open = false;
    bool fail_writes = false;
    QStringList connects;
    QStringList sent;
    RecvCallback receive;
};
