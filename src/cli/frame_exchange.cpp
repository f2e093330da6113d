/*
 * Sends one frame over the link and gathers what the link and its state signal back until an
 * outcome is settled. run() and collect() share start(), which fills _running; the signal handlers
 * add to it and ignore whatever arrives while it is empty. Every ending except cancel() goes
 * through finish(), which empties _running at once but hands the result to the caller later, from
 * the event loop.
 */
#include "cli/frame_exchange.h"

#include "cli/guarded.h"

namespace lc::cli {

FrameExchange::FrameExchange(link::ControllerLink &link, int timeout_ms, QObject *parent)
    : QObject(parent), _link(link)
{
    _timeout.setSingleShot(true);
    _timeout.setInterval(timeout_ms);
    connect(&_timeout, &QTimer::timeout, this, guarded([this] { on_timeout(); }));
    link::ControllerState &state = _link.state();
    connect(&state, &link::ControllerState::channel_reported, this,
            guarded([this](QChar func, int channel, qint64) { on_reported(func, channel); }));
    connect(&state, &link::ControllerState::global_reported, this,
            guarded([this](QChar func, qint64) { on_reported(func, -1); }));
    connect(&_link, &link::ControllerLink::error_replied, this,
            guarded([this](const link::ErrorReply &error) { on_error_reply(error); }));
    connect(&_link, &link::ControllerLink::replied, this, guarded([this](const link::Reply &reply) {
        if (_running)
            _running->result.replies.append(reply);
    }));
    connect(&_link, &link::ControllerLink::received, this, guarded([this](const QString &data) {
        if (_running)
            _running->result.received += data;
    }));
}

void FrameExchange::run(const QString &frame, Done done)
{
    start(frame, link::values_asked_by(frame), false, std::move(done));
}

void FrameExchange::collect(const QString &frame, Done done)
{
    start(frame, {}, true, std::move(done));
}

void FrameExchange::start(const QString &frame, QList<link::ReportedValue> awaited, bool collects, Done done)
{
    // Filled before sending because finish() takes the result from here even when the send fails.
    // The function is the frame's second character, or null in a shorter frame.
    _running =
        Running{frame.size() > 1 ? frame.at(1) : QChar(), std::move(awaited), collects, std::move(done), {}};
    if (const std::optional<QString> failure = _link.try_send(frame)) {
        finish(Outcome::PortFailed, _link.failure().value_or(*failure));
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
    // A value not awaited, or already ticked off, changes nothing; collect() awaits none, so it
    // always leaves here.
    if (!_running || !_running->missing.removeOne(link::ReportedValue{func, channel}))
        return;
    if (_running->missing.isEmpty() && !_running->collects)
        finish(Outcome::Answered);
}

void FrameExchange::on_error_reply(const link::ErrorReply &error)
{
    if (!_running)
        return;
    _running->result.error_replies.append(error);
    // An error reply to another function is recorded, but the wait goes on.
    if (!_running->collects && error.func == _running->func)
        finish(Outcome::ErrorReply, error.text);
}

void FrameExchange::on_timeout()
{
    if (!_running)
        return;
    // The order decides the outcome: a failed port outranks whatever arrived, and when collecting,
    // one error reply outranks any number of normal replies. A run() still missing a value ends as
    // Silent, even if other replies came.
    if (const std::optional<QString> failure = _link.failure())
        finish(Outcome::PortFailed, *failure);
    else if (_running->collects && !_running->result.error_replies.isEmpty())
        finish(Outcome::ErrorReply, _running->result.error_replies.constFirst().text);
    else if (_running->collects && !_running->result.replies.isEmpty())
        finish(Outcome::Answered);
    else
        finish(Outcome::Silent);
}

void FrameExchange::finish(Outcome outcome, const QString &detail)
{
    _timeout.stop();
    Running running = std::move(*_running);
    _running.reset();
    running.result.outcome = outcome;
    running.result.detail = detail;
    // From the event loop: the owner may start the next exchange or end the program from `done`,
    // never inside the link's own signal.
    QTimer::singleShot(0, this,
                       guarded([this, generation = _generation, done = std::move(running.done),
                                result = std::move(running.result)] {
                           // If cancel() came after finish(), the count has moved on, say from 0
                           // to 1, and the result is dropped.
                           if (generation == _generation)
                               done(result);
                       }));
}

} // namespace lc::cli
