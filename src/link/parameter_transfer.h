#pragma once

#include "link/frame_exchange.h"
#include "link/parameter_set.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

namespace lc::link {

// How a transfer ended. A frame left unanswered never ends one (it is listed and the next goes out);
// a lost port is told apart from a stop the owner asked for, so each can be worded for what it is.
enum class TransferEnd {
    Completed,
    Stopped,  // the owner ended it (the operator closed the port, say)
    PortLost, // the port failed: the link reported it, or a frame could not be written
};

// How a read of every parameter went. A frame is answered when the state has received every value
// it asks for; a controller that does not know a function stays silent, so a frame without its
// answer after the time-out is listed and the read goes on, as is a frame the controller refused.
struct ReadReport
{
    int values_read = 0;
    QStringList silent;             // frames not answered in time
    QStringList unsent;             // frames never sent because the transfer stopped
    std::optional<QString> failure; // why the transfer stopped early: the owner's or the port's reason
    TransferEnd end = TransferEnd::Completed;
    QList<ErrorReply> refused; // the error replies that answered frames
};

// How writing a parameter file went: the frames sent, the read-back and each parameter's verdict.
struct WriteReport
{
    QStringList written;   // sent, in order (a frame sent just before a failure counts)
    QStringList unwritten; // never sent
    QStringList silent;    // sent, but not answered in time
    std::optional<QString> failure;
    TransferEnd end = TransferEnd::Completed;
    ReadReport read_back; // empty when the write stopped
    // The file against what the controller reported after the write: `differs` marks a mismatch,
    // such as a value the controller clamped.
    QList<Difference> verdicts;
    bool saved = false; // the save frame went out
    QList<ErrorReply> refused;
};

// Reads every parameter of a controller, and writes a parameter file to it and reads it back,
// one frame at a time: each frame waits for its answer (or the time-out) before the next goes out,
// so the controller's input buffer never overflows. Window-free: the values arrive in the state
// through whatever receive path the owner runs, and frames leave through the owner's sender.
class ParameterTransfer : public QObject
{
    Q_OBJECT

public:
    // Sends one frame; gives the reason when it could not be sent.
    using FrameSender = std::function<std::optional<QString>(const QString &frame)>;

    static constexpr int ANSWER_TIMEOUT_MS = FrameExchange::DEFAULT_TIMEOUT_MS;
    static const QString SAVE_FRAME; // "SU0000#"

    // Frames leave through `send`, answers come through the link; a failure inside the transfer's
    // own handlers goes to `on_failure`.
    ParameterTransfer(ControllerLink &link, FrameSender send, FailureHandler on_failure,
                      QObject *parent = nullptr);

    bool busy() const { return _job != Job::Idle; }
    // How long each frame waits for its answer; ANSWER_TIMEOUT_MS unless set.
    void set_answer_timeout(int ms) { _exchange.set_timeout(ms); }

    // The frames a read of everything sends: the channel count, every per-channel value the
    // controller can report except the current samples, then the fan.
    QStringList read_frames() const;

    // Both do nothing while a transfer runs; the outcome comes as read_finished/write_finished,
    // never before the call returns.
    void read_all();
    void write(const ParameterSet &file, bool save_after);
    // Ends a running transfer at once (the port closed, say): nothing more is sent.
    void stop(const QString &reason);
    // The link reports that the port failed: a running transfer ends at once as PortLost, without
    // waiting out the answer time of the frame in flight.
    void port_lost(const QString &reason);

signals:
    void progress(int done, int total);
    void read_finished(const lc::link::ReadReport &report);
    void write_finished(const lc::link::WriteReport &report);

private:
    enum class Job { Idle, Read, Write };
    struct Step
    {
        QString frame;
        QList<ReportedValue> awaited; // what the state must receive for the frame to be answered
        bool writes = false;
    };

    void start(Job job, QList<Step> steps);
    void send_next();
    std::optional<QString> send_step(const QString &frame);
    // The frame sent last is answered, refused, left silent, or met a lost port.
    void finish_step(const Step &step, const FrameExchange::Result &result);
    void finish(TransferEnd end, std::optional<QString> failure);

    ControllerState &_state;
    FrameSender _send;
    FrameExchange _exchange;
    QTimer _kick;
    Job _job = Job::Idle;
    QList<Step> _steps;
    qsizetype _next = 0;
    ParameterSet _file;
    bool _save_after = false;
    ReadReport _read;
    WriteReport _write;
};

} // namespace lc::link
