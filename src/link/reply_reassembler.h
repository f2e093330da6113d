#pragma once

#include "link/reply.h"

#include <QString>

#include <functional>
#include <optional>

namespace lc::link {

// Cuts the controller's reply stream, which has no markers and reaches us in pieces that ignore
// reply boundaries, back into replies ("LA0100B0080", "T0001") and hands each, parsed, to a sink.
//
// Decisions are made only at the front of the buffer: take what is complete, wait while the whole
// rest could still grow into a reply, read text that starts with a channel letter as more groups of
// the last per-channel reply, hold an O or P reply whose last group could still grow, and otherwise
// drop one character and look again. The characters dropped include the "XXXX" of every error reply;
// where a dropped mark ends one, the error reply is handed over as well.
class ReplyReassembler
{
public:
    using Sink = std::function<void(const Reply &reply)>;
    using ErrorSink = std::function<void(const ErrorReply &error)>;
    // Runs the callback once, on the owner's thread, after the given milliseconds. The owner ties
    // the call to its own lifetime (the window passes QTimer::singleShot with itself as context).
    using Scheduler = std::function<void(int ms, std::function<void()> callback)>;

    static constexpr int WIDE_HOLD_MS = 120;
    static constexpr qsizetype TRIM_ABOVE = 128;
    static constexpr qsizetype TRIM_KEEP = 64;

    // Error replies go to `errors` when one is given, after the replies cut before them.
    ReplyReassembler(Sink sink, Scheduler scheduler, ErrorSink errors = {});
    ReplyReassembler(const ReplyReassembler &) = delete;
    ReplyReassembler &operator=(const ReplyReassembler &) = delete;

    // Received text, untrimmed, exactly as it came from the port.
    void append(const QString &text);
    // Ends the hold at once: what it kept is handed over as it stands.
    void flush();

private:
    // Its test reads what the buffer keeps between reads.
    friend struct ReplyReassemblerProbe;

    void _drain_responses(bool force = false);
    void _schedule_wide_flush();
    // Each returns false when the drain must stop and wait for more text (or for the hold).
    bool take_reply(qsizetype &pos, bool force);
    bool take_continuation(qsizetype &pos, bool force);
    bool take_count_reply(qsizetype &pos);
    void drop_char(qsizetype &pos);
    // Called for each "X" dropped at `pos`: hands over the error reply that mark completes, if any.
    void take_error_reply(qsizetype pos);
    void hand_over(QString segment, bool continued = false);

    // Whether a segment ending at `end` stays in the buffer under the hold (arming it if need be).
    bool held(QChar func, QStringView groups, qsizetype end, bool force);
    // Ends the pending hold without waiting for it: the callback already scheduled does nothing.
    void release_hold();
    void trim();

    Sink _sink;
    Scheduler _scheduler;
    ErrorSink _errors;

    QString _rx_accum;
    std::optional<QChar> _last_prefix;
    bool _wide_pending = false;
    // Counts the holds released, so a scheduled callback can tell whether its hold still stands.
    quint64 _hold_generation = 0;
    // The end of the text consumed by earlier drains, long enough for the longest error reply: its
    // mark may arrive reads after its function code. Text of an error reply already handed over is
    // not in it, and neither is the front of this drain's buffer up to _error_floor.
    QString _consumed_tail;
    qsizetype _error_floor = 0;
};

} // namespace lc::link
