#pragma once

class QString;

namespace lc::console {

// All that a panel needs to reach the controller.
class CommandSender
{
public:
    virtual ~CommandSender() = default;

    virtual bool is_connected() const = 0;

    // The gate of every control: warns "请先连接串口" when no port is open; otherwise writes the
    // frame and then logs its "[TX] " line. A failing write throws before the line is logged.
    virtual void send_cmd(const QString &cmd) = 0;
    // The current monitor's automatic refresh: no warning and no log line. False when no port is
    // open; a failing write throws.
    virtual bool send_unlogged(const QString &cmd) = 0;
};

} // namespace lc::console
