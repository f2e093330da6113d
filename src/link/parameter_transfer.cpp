#include "link/parameter_transfer.h"

#include "link/controller_state.h"

#include <algorithm>
#include <utility>

namespace lc::link {

const QString ParameterTransfer::SAVE_FRAME = frame_global_write(funcs::STORE, value_field(0));

ParameterTransfer::ParameterTransfer(ControllerLink &link, FrameSender send, FailureHandler on_failure,
                                     QObject *parent)
    : QObject(parent), _state(link.state()), _send(std::move(send)),
      _exchange(
          link, [this](const QString &frame) { return send_step(frame); }, on_failure)
{
    // The next frame goes out from the event loop, never from inside the signal that answered the
    // last one.
    _kick.setSingleShot(true);
    _kick.setInterval(0);
    connect(&_kick, &QTimer::timeout, this, catching([this] { send_next(); }, on_failure));
    // Between two frames no exchange listens; a port lost then still ends the transfer at once.
    connect(&link, &ControllerLink::port_failed, this,
            catching([this](const QString &reason) { port_lost(reason); }, on_failure));
}

QStringList ParameterTransfer::read_frames() const
{
    // A controller with fewer channels refuses a frame that names one it lacks.
    const qint64 count = std::clamp<qint64>(_state.global_value(funcs::CHANNEL_COUNT).value_or(CHANNEL_COUNT),
                                            1, CHANNEL_COUNT);
    const QString letters = ALL_CHANNELS.left(count);
    QStringList frames{frame_global_read(funcs::CHANNEL_COUNT)};
    // Currents are measured, not set: the monitor reads them.
    for (const QChar func : ControllerState::CHANNEL_FUNCS) {
        if (func != funcs::CURRENT)
            frames.append(frame_channel_read(func, letters));
    }
    for (const FunctionRow &row : function_table()) {
        if (row.scope == Scope::Global && row.reply == ReplyUse::Kept && (row.access & GlobalRead))
            frames.append(frame_global_read(row.func()));
    }
    return frames;
}

void ParameterTransfer::read_all()
{
    if (busy())
        return;
    _read = {};
    QList<Step> steps;
    for (const QString &frame : read_frames())
        steps.append({frame, values_asked_by(frame)});
    start(Job::Read, std::move(steps));
}

void ParameterTransfer::write(const ParameterSet &file, bool save_after)
{
    if (busy())
        return;
    _file = file;
    _save_after = save_after;
    _read = {};
    _write = {};
    QList<Step> steps;
    for (const QString &frame : write_frames(file, _state))
        steps.append({frame, values_asked_by(frame), true});
    for (const QString &frame : read_frames())
        steps.append({frame, values_asked_by(frame)});
    start(Job::Write, std::move(steps));
}

void ParameterTransfer::stop(const QString &reason)
{
    if (busy())
        finish(TransferEnd::Stopped, reason);
}

void ParameterTransfer::port_lost(const QString &reason)
{
    if (busy())
        finish(TransferEnd::PortLost, reason);
}

void ParameterTransfer::start(Job job, QList<Step> steps)
{
    _job = job;
    _steps = std::move(steps);
    _next = 0;
    _kick.start();
}

void ParameterTransfer::send_next()
{
    if (_next == _steps.size()) {
        finish(TransferEnd::Completed, std::nullopt);
        return;
    }
    const Step step = _steps.at(_next);
    _exchange.run(step.frame,
                  [this, step](const FrameExchange::Result &result) { finish_step(step, result); });
}

std::optional<QString> ParameterTransfer::send_step(const QString &frame)
{
    // Frames are made here, never typed: one the link refuses meets a port that no longer works,
    // and stays among the frames not sent.
    if (std::optional<QString> failure = _send(frame))
        return failure;
    if (_steps.at(_next).writes)
        _write.written.append(frame);
    ++_next;
    return std::nullopt;
}

void ParameterTransfer::finish_step(const Step &step, const FrameExchange::Result &result)
{
    if (result.outcome == FrameExchange::Outcome::PortLost) {
        finish(TransferEnd::PortLost, result.port_failure);
        return;
    }
    if (!step.writes)
        _read.values_read += int(step.awaited.size() - result.missing.size());
    if (result.outcome == FrameExchange::Outcome::Refused)
        (step.writes ? _write.refused : _read.refused).append(*result.refusal);
    else if (result.outcome == FrameExchange::Outcome::Silent)
        (step.writes ? _write.silent : _read.silent).append(step.frame);
    _kick.start(); // before the signal, so that a handler that stops the transfer has the last word
    emit progress(int(_next), int(_steps.size()));
}

void ParameterTransfer::finish(TransferEnd end, std::optional<QString> failure)
{
    _exchange.cancel();
    _kick.stop();
    for (qsizetype i = _next; i < _steps.size(); ++i)
        (_steps.at(i).writes ? _write.unwritten : _read.unsent).append(_steps.at(i).frame);
    _read.failure = failure;
    _read.end = end;
    const Job job = std::exchange(_job, Job::Idle);
    if (job == Job::Read) {
        emit read_finished(_read);
        return;
    }
    if (end == TransferEnd::Completed && _save_after) {
        failure = _send(SAVE_FRAME);
        _write.saved = !failure;
        if (failure)
            end = TransferEnd::PortLost;
    }
    _write.failure = failure;
    _write.end = end;
    _write.read_back = _read;
    if (!failure)
        _write.verdicts = compare(_file, _state);
    emit write_finished(_write);
}

} // namespace lc::link
