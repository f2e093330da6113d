#pragma once

#include "link/catching.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The window's view of the serial link. The implementation that touches the system's port lives in a
// separately loaded module, so the executable can report a missing serial library itself.
namespace lc::link {

// A port the system offers: the name it is opened by and, where the system keeps one, what the
// device calls itself ("USB Serial Device").
struct PortEntry
{
    QString name;
    QString description;
};

inline QStringList names_of(const QList<PortEntry> &ports)
{
    QStringList names;
    for (const PortEntry &port : ports)
        names << port.name;
    return names;
}

struct ConnectResult
{
    bool ok = false;
    QString error; // the port library's or the system's own text when !ok
};

class SerialLink
{
public:
    using RecvCallback = std::function<void(const QString &)>;
    using FailureCallback = std::function<void(const QString &reason)>;

    virtual ~SerialLink() = default;

    // The ports present, in the order the system lists them.
    virtual QList<PortEntry> list_ports() const = 0;
    virtual ConnectResult connect(const QString &port, int baud) = 0;
    virtual void disconnect() = 0;
    virtual bool is_connected() const = 0;
    // False when no port is open. Throws SendError for a non-ASCII command or a failing write;
    // nothing at all reaches the port in the first case.
    virtual bool send(const QString &cmd) = 0;
    // Set once, before the first connect; called with the decoded text of each read.
    virtual void set_recv_callback(RecvCallback callback) = 0;
    // Set once, before the first connect; called once when an open port fails, with the reason
    // failure() gives from then on. A link that cannot tell never calls it.
    virtual void set_failure_callback(FailureCallback callback) { Q_UNUSED(callback); }
    // Set once, before the first connect: what a failure inside the link's own slots does (a read
    // that cannot be decoded, say). The slot ends there and the event loop goes on.
    virtual void set_handler_failure(FailureHandler on_failure) { Q_UNUSED(on_failure); }
    // Why the open port stopped working, once it has; a window keeps showing the connection, a
    // program that must end tells a lost port from a silent controller by it.
    virtual std::optional<QString> failure() const { return std::nullopt; }
    // A port that failed: opens it again under the name and baud it was opened with (an adapter
    // plugged in again). True once it is open and read again; a link that cannot tell stays as it is.
    virtual bool reopen() { return false; }
    // Writes are buffered: a program about to end waits here, at most this long, until the frames
    // it sent have left.
    virtual void wait_written(int timeout_ms) { Q_UNUSED(timeout_ms); }
};

// Entry point exported by the serial module.
using CreateSerialLinkFn = SerialLink *(*)();
inline constexpr const char *CREATE_SERIAL_LINK_SYMBOL = "lc_create_serial_link";

} // namespace lc::link
