#pragma once

#include "link/controller_link.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

namespace lc::cli {

// One frame out and what came back for it, for a program that must not wait forever: it ends when
// the state has every value the frame asks for, on an error reply to the frame's function, or when
// the time-out runs out (then a port that went away is told from a silent controller).
class FrameExchange : public QObject
{
    Q_OBJECT

public:
    enum class Outcome { Answered, Silent, ErrorReply, PortFailed };
    struct Result
    {
        Outcome outcome = Outcome::Silent;
        QString detail; // the error reply, or why the port failed
        QList<link::Reply> replies;
        QList<link::ErrorReply> error_replies;
        QString received; // every read, joined, as it came
    };
    using Done = std::function<void(const Result &)>;

    FrameExchange(link::ControllerLink &link, int timeout_ms, QObject *parent = nullptr);

    // Sends the frame and waits for every value it asks for; `done` is called once, from the event
    // loop, never before the call returns.
    void run(const QString &frame, Done done);
    // The same for a frame of any form: the exchange lasts the whole time-out and collects what comes.
    void collect(const QString &frame, Done done);
    // Ends the exchange in progress without calling its `done`.
    void cancel();

private:
    struct Running
    {
        QChar func;
        QList<link::ReportedValue> missing;
        bool collects = false;
        Done done;
        Result result;
    };

    void start(const QString &frame, QList<link::ReportedValue> awaited, bool collects, Done done);
    void on_reported(QChar func, int channel);
    void on_error_reply(const link::ErrorReply &error);
    void on_timeout();
    void finish(Outcome outcome, const QString &detail = {});

    link::ControllerLink &_link;
    QTimer _timeout;
    std::optional<Running> _running;
    quint64 _generation = 0; // counts cancels
};

} // namespace lc::cli
