#include "light_controller_sim/reply_flood.h"

#include "light_controller_sim/controller_model.h"
#include "light_controller_sim/reply_writer.h"

namespace lc::sim {

namespace {

// 115200 baud with a start bit, eight data bits and a stop bit.
constexpr double LINE_BYTES_PER_SECOND = 115200.0 / 10;
constexpr int TICK_MS = 10;
// Replies wait here while a slow wire shape (byte pieces 1 ms apart) falls behind the rate.
constexpr qsizetype MAX_BACKLOG = 4096;
// A function code and four groups of a channel letter and eight digits.
constexpr double LONGEST_REPLY = 1 + 4 * 9;

// The reads a host polls most, so the flood mixes per-channel, wide and global replies.
const char *const FRAMES[] = {"SQ#", "SLABCD#", "STABCD#", "SPABCD#", "SGABCD#", "SOABCD#", "SF#"};

} // namespace

ReplyFlood::ReplyFlood(ControllerModel &model, ReplyWriter &writer, double replies_per_second,
                       QObject *parent)
    : QObject(parent), _model(model), _writer(writer), _rate(replies_per_second)
{
    connect(&_timer, &QTimer::timeout, this, &ReplyFlood::tick);
    _timer.setTimerType(Qt::PreciseTimer);
    _timer.start(TICK_MS);
    _clock.start();
}

// Credit left over from a tick carries into the next, but no more than one tick's worth: after a
// stall the flood resumes at its rate instead of bursting to catch up.
void ReplyFlood::tick()
{
    const double seconds = _clock.restart() / 1000.0;
    _reply_credit = qMin(_reply_credit + _rate * seconds, _rate * seconds + 1);
    _byte_credit =
        qMin(_byte_credit + LINE_BYTES_PER_SECOND * seconds, LINE_BYTES_PER_SECOND * seconds + LONGEST_REPLY);
    while (_reply_credit >= 1 && _writer.pending_bytes() < MAX_BACKLOG) {
        const QByteArray reply = _model.reply_to(FRAMES[_next_frame]);
        if (reply.size() > _byte_credit)
            break;
        _next_frame = (_next_frame + 1) % std::size(FRAMES);
        _writer.send(reply);
        _reply_credit -= 1;
        _byte_credit -= reply.size();
    }
}

} // namespace lc::sim
