/*
 * Runs one request at a time over the link: start records what the frame awaits, sends it and
 * starts the timer, then link and state signals fill the result until a handler calls finish.
 * _running holds the exchange and is empty when idle, so each handler tests it first. finish
 * passes the result to `done` through the event loop, and _generation lets cancel withdraw a
 * result still queued there.
 */
#include "link/frame_exchange.h"

#include "link/wire_codec.h"

namespace lc::link {

FrameExchange::FrameExchange(ControllerLink &link, FrameSender send, FailureHandler on_failure,
                             QObject *parent)
    : QObject(parent), _link(link), _send(std::move(send)), _on_failure(on_failure)
{
    _timeout.setSingleShot(true);
    _timeout.setInterval(DEFAULT_TIMEOUT_MS);
    connect(&_timeout, &QTimer::timeout, this, catching([this] { on_timeout(); }, _on_failure));
    ControllerState &state = _link.state();
    connect(&state, &ControllerState::channel_reported, this,
            catching([this](QChar func, int channel, qint64) { on_reported(func, channel); }, _on_failure));
    // Global values are matched in the awaited list under channel -1.
    connect(&state, &ControllerState::global_reported, this,
            catching([this](QChar func, qint64) { on_reported(func, -1); }, _on_failure));
    connect(&_link, &ControllerLink::error_replied, this,
            catching([this](const ErrorReply &error) { on_error_reply(error); }, _on_failure));
    connect(&_link, &ControllerLink::replied, this,
            catching(
                [this](const Reply &reply) {
                    if (_running)
                        _running->result.replies.append(reply);
                },
                _on_failure));
    connect(&_link, &ControllerLink::received, this,
            catching(
                [this](const QString &data) {
                    if (_running)
                        _running->result.received += data;
                },
                _on_failure));
    connect(&_link, &ControllerLink::port_failed, this,
            catching(
                [this](const QString &reason) {
                    if (!_running)
                        return;
                    _running->result.port_failure = reason;
                    finish(Outcome::PortLost);
                },
                _on_failure));
}

void FrameExchange::run(const QString &frame, Done done)
{
    start(frame, values_asked_by(frame), false, std::move(done));
}

void FrameExchange::collect(const QString &frame, Done done)
{
    start(frame, {}, true, std::move(done));
}

void FrameExchange::start(const QString &frame, QList<ReportedValue> awaited, bool collects, Done done)
{
    // Starting also withdraws the previous exchange, including a finished one whose `done` is
    // still queued.
    cancel();
    // The second character is the function code, Q in "SQ#"; a shorter frame gets a null QChar.
    // awaited.isEmpty() must be read here, before the list is moved into the result.
    _running =
        Running{frame.size() > 1 ? frame.at(1) : QChar(), collects, awaited.isEmpty(), std::move(done), {}};
    _running->result.missing = std::move(awaited);
    if (const std::optional<QString> failure = _send(frame)) {
        _running->result.port_failure = _link.failure().value_or(*failure);
        finish(Outcome::PortLost);
        return;
    }
    _timeout.start();
}

void FrameExchange::cancel()
{
    _timeout.stop();
    _running.reset();
    ++_generation; // a result already on its way is dropped
}

void FrameExchange::on_reported(QChar func, int channel)
{
    // removeOne fails for a value not awaited or already ticked off, so repeats change nothing,
    // and a frame that asks for nothing cannot end here.
    if (!_running || !_running->result.missing.removeOne(ReportedValue{func, channel}))
        return;
    if (_running->result.missing.isEmpty() && !_running->collects)
        finish(Outcome::Answered);
}

void FrameExchange::on_error_reply(const ErrorReply &error)
{
    if (!_running)
        return;
    _running->result.error_replies.append(error);
    // An error reply for another function is only recorded; the wait goes on.
    if (!_running->collects && error.func == _running->func) {
        _running->result.refusal = error;
        finish(Outcome::Refused);
    }
}

void FrameExchange::on_timeout()
{
    if (!_running)
        return;
    Result &result = _running->result;
    // port_failed is queued, so the timer can fire before it arrives; asking the link directly
    // keeps a lost port from passing for silence.
    if (const std::optional<QString> failure = _link.failure()) {
        result.port_failure = *failure;
        finish(Outcome::PortLost);
    } else if (_running->collects && !result.error_replies.isEmpty()) {
        // Errors rank above ordinary replies when collecting: with both present the exchange ends
        // as Refused, and the first error is the refusal.
        result.refusal = result.error_replies.constFirst();
        finish(Outcome::Refused);
    } else if (_running->collects && !result.replies.isEmpty()) {
        finish(Outcome::Answered);
    } else if (!_running->collects && _running->asks_nothing &&
               !strip_wire_space(result.received).isEmpty()) {
        // Its reply carries no value to wait for (a store, a software trigger), and is not even
        // handed over as a reply: any text the controller sent in the time-out is the answer.
        finish(Outcome::Answered);
    } else {
        finish(Outcome::Silent);
    }
}

void FrameExchange::finish(Outcome outcome)
{
    _timeout.stop();
    // Moved out and reset first, so busy() is already false when `done` runs and `done` may start
    // a new exchange.
    Running running = std::move(*_running);
    _running.reset();
    running.result.outcome = outcome;
    // From the event loop: the owner may start the next exchange or end the program from `done`,
    // never inside the link's own signal.
    QTimer::singleShot(0, this,
                       catching(
                           [this, generation = _generation, done = std::move(running.done),
                            result = std::move(running.result)] {
                               // If finish ran at generation 4 and a cancel has since made it 5,
                               // the result is dropped.
                               if (generation == _generation)
                                   done(result);
                           },
                           _on_failure));
}

} // namespace lc::link
