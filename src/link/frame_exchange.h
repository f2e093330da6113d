#pragma once

#include "link/catching.h"
#include "link/controller_link.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

namespace lc::link {

// One frame out and what came back for it, for every part that must not wait forever: it ends when
// the state has every value the frame asks for, on an error reply to the frame's function, when the
// time-out runs out, or as soon as the link reports the port lost. Each end is told apart, so a
// refusal is never reported as silence. A frame that asks for no value lasts the time-out and is
// answered when the controller sent anything in it.
class FrameExchange : public QObject
{
    Q_OBJECT

public:
    enum class Outcome { Answered, Silent, Refused, PortLost };
    struct Result
    {
        Outcome outcome = Outcome::Silent;
        std::optional<ErrorReply> refusal; // the error reply that ended it
        QString port_failure;              // why the port failed
        QList<ReportedValue> missing;      // values asked for and not received
        QList<Reply> replies;
        QList<ErrorReply> error_replies;
        QString received; // every read, joined, as it came
    };
    using Done = std::function<void(const Result &)>;
    // Sends one frame; gives the reason when it could not be sent.
    using FrameSender = std::function<std::optional<QString>(const QString &frame)>;

    static constexpr int DEFAULT_TIMEOUT_MS = 500;

    // Frames leave through `send` (the window's logs them), the answers come through the link. A
    // failure inside the exchange's own handlers goes to `on_failure`.
    FrameExchange(ControllerLink &link, FrameSender send, FailureHandler on_failure,
                  QObject *parent = nullptr);

    void set_timeout(int ms) { _timeout.setInterval(ms); }
    int timeout() const { return _timeout.interval(); }
    bool busy() const { return _running.has_value(); }

    // Sends the frame and waits for every value it asks for; `done` is called once, from the event
    // loop, never before the call returns.
    void run(const QString &frame, Done done);
    // The same for a frame of any form: the exchange lasts the whole time-out and collects what comes
    // (a lost port still ends it at once).
    void collect(const QString &frame, Done done);
    // Ends the exchange in progress without calling its `done`.
    void cancel();

private:
    struct Running
    {
        QChar func;
        bool collects = false;
        bool asks_nothing = false;
        Done done;
        Result result;
    };

    void start(const QString &frame, QList<ReportedValue> awaited, bool collects, Done done);
    void on_reported(QChar func, int channel);
    void on_error_reply(const ErrorReply &error);
    void on_timeout();
    void finish(Outcome outcome);

    ControllerLink &_link;
    FrameSender _send;
    FailureHandler _on_failure;
    QTimer _timeout;
    std::optional<Running> _running;
    quint64 _generation = 0; // counts cancels
};

} // namespace lc::link
