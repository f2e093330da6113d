#pragma once

#include "console/panels/command_sender.h"
#include "link/wire_codec.h"

#include <QStringList>

// The gate as a panel sees it, recording what goes out. While closed, send_cmd counts the warning
// the real gate would show and sends nothing.
class FakeSender final : public lc::console::CommandSender
{
public:
    bool is_connected() const override { return open; }
    void send_cmd(const QString &cmd) override
    {
        if (!open) {
            ++warnings;
            return;
        }
        write(cmd);
        sent.append(cmd);
    }
    bool send_unlogged(const QString &cmd) override
    {
        if (!open)
            return false;
        write(cmd);
        unlogged.append(cmd);
        return true;
    }

    bool open = true;
    bool fail_writes = false;
    int warnings = 0;
    QStringList sent;
    QStringList unlogged;

private:
    void write(const QString &cmd) const
    {
        lc::link::encode_tx(cmd); // the real link refuses the same texts
        if (fail_writes)
            throw lc::link::SendError("write failed: fake port error");
    }
};
