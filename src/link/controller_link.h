#pragma once

#include "link/controller_state.h"
#include "link/reply_dispatcher.h"
#include "link/reply_reassembler.h"
#include "link/serial_link.h"

#include <QObject>

#include <memory>
#include <optional>

namespace lc::link {

// The controller as a program reaches it, with no widget in it: the serial link and the receive
// path from each read to the controller state (reassembler -> typed reply -> dispatcher -> state).
// The window adds its gate and traffic log on top; a command-line program uses it as it is.
class ControllerLink : public QObject
{
    Q_OBJECT

public:
    // A failure inside the receive path (a read, the hold's timer, a receiver of the link's signals)
    // ends that handler and goes to `on_failure`; the next read goes on.
    explicit ControllerLink(std::unique_ptr<SerialLink> comm,
                            FailureHandler on_failure = report_failure_on_stderr, QObject *parent = nullptr);

    FailureHandler handler_failure() const { return _on_failure; }

    ControllerState &state() { return _state; }

    QList<PortEntry> list_ports() const;
    ConnectResult open(const QString &port, int baud);
    void close();
    bool is_connected() const;
    // A failed port opened again under its name; true once it is read again.
    bool reopen();
    // False when no port is open; throws SendError for a failing write.
    bool send(const QString &frame);
    // The same, giving the reason a frame could not be sent instead.
    std::optional<QString> try_send(const QString &frame);
    // Why the open port stopped working, once it has.
    std::optional<QString> failure() const { return _comm->failure(); }
    // Waits at most this long until every frame sent has left the port's buffer.
    void wait_written(int timeout_ms) { _comm->wait_written(timeout_ms); }

    // One read of the port, untrimmed: announced, then reassembled (a read of white space only
    // holds no reply).
    void receive(const QString &data);
    // Ends the hold an O or P reply may be under, as its timer does.
    void flush_held_reply() { _reassembler.flush(); }

signals:
    // Each read as it came, before any reply in it reaches the state.
    void received(const QString &data);
    // Each reply cut from the stream, after the state holds its values.
    void replied(const lc::link::Reply &reply);
    // Each error reply ("LAXXXX", "LA0100BXXXX"), cut from the stream in its place among the replies.
    void error_replied(const lc::link::ErrorReply &error);
    // The open port failed (an adapter pulled out, say): nothing more is read and every send
    // fails. Comes from the event loop, once per failure, while the failure still holds.
    void port_failed(const QString &reason);

private:
    std::unique_ptr<SerialLink> _comm;
    FailureHandler _on_failure;
    ControllerState _state;
    ReplyDispatcher _dispatcher{_state};
    ReplyReassembler _reassembler;
};

} // namespace lc::link
