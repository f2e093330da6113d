#pragma once

#include "link/serial_link.h"
#include "link/wire_codec.h"

#include <QHash>
#include <QStringList>

// A link that records what is sent and lets a test play the controller's side.
class RecordingLink final : public lc::link::SerialLink
{
public:
    QList<lc::link::PortEntry> list_ports() const override
    {
        QList<lc::link::PortEntry> entries;
        for (const QString &port : ports)
            entries.append({port, descriptions.value(port)});
        return entries;
    }
    lc::link::ConnectResult connect(const QString &port, int baud) override
    {
        connects.append(port + QLatin1Char('@') + QString::number(baud));
        if (!connect_error.isEmpty())
            return {false, connect_error};
        open = true;
        return {true, {}};
    }
    void disconnect() override
    {
        open = false;
        port_failure.reset();
    }
    bool is_connected() const override { return open; }
    bool send(const QString &cmd) override
    {
        if (!open)
            return false;
        lc::link::encode_tx(cmd); // the real link refuses the same texts
        if (fail_writes || port_failure)
            throw lc::link::SendError("write failed");
        sent.append(cmd);
        return true;
    }
    void set_recv_callback(RecvCallback callback) override { receive = std::move(callback); }
    void set_failure_callback(FailureCallback callback) override { failed = std::move(callback); }
    std::optional<QString> failure() const override { return port_failure; }

    // Plays one read of the port.
    void deliver(const QString &piece) const { receive(piece); }
    // Plays the open port failing, as the real link reports it: the link still counts as
    // connected, and every send fails.
    void fail(const QString &reason)
    {
        port_failure = reason;
        failed(reason);
    }

    QStringList ports;
    QHash<QString, QString> descriptions; // what a port's device calls itself, where it says

    QString connect_error;
    bool open = false;
    bool fail_writes = false;
    QStringList connects;
    QStringList sent;
    RecvCallback receive;
    FailureCallback failed;
    std::optional<QString> port_failure;
};
