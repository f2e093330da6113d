#include "link/reply_reassembler.h"

#include "link/protocol.h"
#include "link/reply_syntax.h"

#include <QScopeGuard>

#include <bitset>

namespace lc::link {

using namespace reply_syntax;

namespace {

// Asked for nearly every character received, so a table rather than a search of the code string.
class CodeSet
{
public:
    explicit CodeSet(const QString &codes)
    {
        for (const QChar code : codes)
            _member.set(code.unicode());
    }
    bool contains(QChar c) const { return c.unicode() < _member.size() && _member.test(c.unicode()); }

private:
    std::bitset<128> _member;
};

const CodeSet &function_codes()
{
    static const CodeSet codes(BACKFILL_FUNCS);
    return codes;
}

const CodeSet &wide_codes()
{
    static const CodeSet codes(WIDE_FUNCS);
    return codes;
}

// A skipped reply carries channel groups of its own ("XA0001"). Read as a continuation they would
// land in the controls of the reply before it: a software trigger would show as brightness 1.
const CodeSet &skipped_codes()
{
    static const CodeSet codes(
        codes_where([](const FunctionRow &row) { return row.reply == ReplyUse::Skipped; }));
    return codes;
}

// The channel count. The tool asks for it apart from any channel function and its reply carries no
// channels, so it leaves the remembered code alone: groups after it still continue the reply before.
const CodeSet &alone_codes()
{
    static const CodeSet codes(
        codes_where([](const FunctionRow &row) { return row.reply == ReplyUse::KeptAlone; }));
    return codes;
}

bool is_channel_letter(QChar c)
{
    return channel_index(c) >= 0;
}

// End of the channel groups (a letter A to D and four to eight digits) that start at `from`, taken
// greedily: each group takes up to eight digits and the run takes as many groups as follow.
qsizetype groups_end(QStringView text, qsizetype from)
{
    qsizetype end = from;
    while (end < text.size() && is_channel_letter(text[end])) {
        const qsizetype stop = digits_end(text, end + 1, GROUP_MAX_DIGITS);
        if (stop - (end + 1) < GROUP_MIN_DIGITS)
            break;
        end = stop;
    }
    return end;
}

// End of a global value (exactly four digits) right at `from`, or `from` when there is none.
qsizetype global_end(QStringView text, qsizetype from)
{
    const qsizetype stop = digits_end(text, from, GLOBAL_DIGITS);
    return stop - from == GLOBAL_DIGITS ? stop : from;
}

// Where no complete group starts at `from`: whether the rest of the buffer, a channel letter
// and a few digits at most, could still grow into groups.
bool may_grow_to_end(QStringView text, qsizetype from)
{
    if (from < text.size() && is_channel_letter(text[from]))
        ++from;
    return digits_end(text, from, GROUP_MAX_DIGITS) == text.size();
}

// The port may have cut a wide value after any of its first seven digits, so a last channel group
// shorter than eight digits may be the front half of a longer value.
bool last_group_can_grow(QStringView segment)
{
    qsizetype digits = 0;
    while (digits < segment.size() && is_ascii_digit(segment[segment.size() - 1 - digits]))
        ++digits;
    const qsizetype letter_at = segment.size() - 1 - digits;
    return digits < GROUP_MAX_DIGITS && letter_at >= 0 && is_channel_letter(segment[letter_at]);
}

const QString ERROR_MARK = QStringLiteral("XXXX");
// The longest error reply: a code, four groups of eight digits, the refused letter and the mark.
constexpr qsizetype ERROR_REPLY_MAX = 1 + CHANNEL_COUNT * (1 + GROUP_MAX_DIGITS) + 1 + 4;

// The error reply that ends `text`, which ends in the mark: a function code, the groups carried
// out, the letter refused if any. The leftmost start that reads whole wins, so in "LA0100BXXXX"
// the B is the refused channel and in "XXXXX" the first X is the software trigger's code; a letter
// outside A to D ("LEXXXX") is the refused channel as sent. Groups come only before a refused
// channel A to D: a letter outside them fails the whole frame, groups and all, and a
// whole-controller refusal is its code and the mark alone. So "LA0010FXXXX" is a reply and F's
// refusal, not L refusing F. Nor does a letter that is no function code start one ("SFXXXX"): the
// controller does not answer a code it lacks.
std::optional<ErrorReply> error_reply_ending(QStringView text)
{
    const qsizetype mark = text.size() - ERROR_MARK.size();
    for (qsizetype start = qMax<qsizetype>(0, text.size() - ERROR_REPLY_MAX); start < mark; ++start) {
        const QChar func = text[start];
        if (!function_row(func))
            continue;
        const qsizetype groups = groups_end(text, start + 1);
        const bool carried_out = groups > start + 1;
        if (groups < mark - 1 || (groups == mark && carried_out))
            continue;
        ErrorReply error{func, {}, std::nullopt, text.sliced(start).toString()};
        if (groups == mark - 1) {
            const QChar letter = text[groups];
            if (!is_code_letter(letter) || (carried_out && !is_channel_letter(letter)))
                continue;
            error.refused_channel = letter;
        }
        if (const std::optional<Reply> done = reply_from_segment(text.sliced(start, groups - start)))
            error.carried_out = done->groups;
        return error;
    }
    return std::nullopt;
}

} // namespace

ReplyReassembler::ReplyReassembler(Sink sink, Scheduler scheduler, ErrorSink errors)
    : _sink(std::move(sink)), _scheduler(std::move(scheduler)), _errors(std::move(errors))
{
}

void ReplyReassembler::append(const QString &text)
{
    _rx_accum += text;
    _drain_responses();
}

void ReplyReassembler::_drain_responses(bool force)
{
    qsizetype pos = 0;
    // Consumed text leaves the buffer even when the sink throws, so no segment is handed over twice.
    const auto consume = qScopeGuard([&] {
        if (_errors) {
            _consumed_tail += QStringView(_rx_accum).sliced(_error_floor, pos - _error_floor);
            if (_consumed_tail.size() > 2 * ERROR_REPLY_MAX)
                _consumed_tail.remove(0, _consumed_tail.size() - ERROR_REPLY_MAX);
            _error_floor = 0;
        }
        _rx_accum.remove(0, pos);
        trim();
    });
    bool more = true;
    while (more && pos < _rx_accum.size()) {
        const QChar c = _rx_accum.at(pos);
        if (function_codes().contains(c))
            more = take_reply(pos, force);
        else if (alone_codes().contains(c))
            more = take_count_reply(pos);
        else if (_last_prefix && is_channel_letter(c))
            more = take_continuation(pos, force);
        else
            drop_char(pos);
    }
}

void ReplyReassembler::_schedule_wide_flush()
{
    // A held segment that grows keeps the hold it got first, so a value cut into many pieces is
    // still handed over 120 ms after its first piece.
    if (_wide_pending)
        return;
    _wide_pending = true;
    _scheduler(WIDE_HOLD_MS, [this, generation = _hold_generation] {
        if (generation == _hold_generation)
            flush();
    });
}

void ReplyReassembler::flush()
{
    release_hold();
    _drain_responses(true);
}

void ReplyReassembler::release_hold()
{
    // The callback already scheduled cannot be taken back; it finds a newer generation and does
    // nothing. Left to run, it would cut a value held later before that value's own 120 ms were up.
    _wide_pending = false;
    ++_hold_generation;
}

bool ReplyReassembler::take_reply(qsizetype &pos, bool force)
{
    const qsizetype body = pos + 1;
    // Per-channel first, so "TA0001" is not mistaken for a global reply.
    qsizetype end = groups_end(_rx_accum, body);
    if (end == body)
        end = global_end(_rx_accum, body);
    if (end == body) {
        if (may_grow_to_end(_rx_accum, body))
            return false;
        ++pos;
        return true;
    }
    const QChar func = _rx_accum.at(pos);
    const QStringView segment = QStringView(_rx_accum).sliced(pos, end - pos);
    if (held(func, segment, end, force))
        return false;
    pos = end;
    if (is_channel_letter(segment[1]))
        _last_prefix = func;
    else
        _last_prefix.reset();
    hand_over(segment.toString());
    return true;
}

bool ReplyReassembler::take_count_reply(qsizetype &pos)
{
    const qsizetype body = pos + 1;
    const qsizetype end = global_end(_rx_accum, body);
    if (end == body) {
        // "Z" or "Z000" at the end of the buffer may still become a reply.
        if (digits_end(_rx_accum, body, GLOBAL_DIGITS) == _rx_accum.size())
            return false;
        ++pos;
        return true;
    }
    const QStringView segment = QStringView(_rx_accum).sliced(pos, end - pos);
    pos = end;
    hand_over(segment.toString());
    return true;
}

bool ReplyReassembler::take_continuation(qsizetype &pos, bool force)
{
    const qsizetype end = groups_end(_rx_accum, pos);
    if (end == pos) {
        if (may_grow_to_end(_rx_accum, pos))
            return false;
        ++pos;
        _last_prefix.reset();
        return true;
    }
    const QChar func = *_last_prefix;
    const QStringView groups = QStringView(_rx_accum).sliced(pos, end - pos);
    if (held(func, groups, end, force))
        return false;
    pos = end;
    QString text;
    text.reserve(1 + groups.size());
    text += func;
    text += groups;
    hand_over(std::move(text), true);
    return true;
}

void ReplyReassembler::drop_char(qsizetype &pos)
{
    if (skipped_codes().contains(_rx_accum.at(pos))) {
        _last_prefix.reset();
        if (_errors)
            take_error_reply(pos);
    }
    ++pos;
}

void ReplyReassembler::take_error_reply(qsizetype pos)
{
    // The mark's X is also the code that drop_char looks at, so this runs only for dropped X's.
    const qsizetype end = pos + 1;
    QString text = _consumed_tail;
    text += QStringView(_rx_accum).sliced(_error_floor, end - _error_floor);
    if (!text.endsWith(ERROR_MARK))
        return;
    std::optional<ErrorReply> error = error_reply_ending(text);
    if (!error)
        return;
    // Its text is spent: a fifth X cannot end a second error reply with the same code.
    _consumed_tail.clear();
    _error_floor = end;
    _errors(*error);
}

void ReplyReassembler::hand_over(QString segment, bool continued)
{
    // A held segment stays at the front of the buffer, so the first segment taken after a hold was
    // armed is the held one (or what trimming left of it): its hold has done its work.
    if (_wide_pending)
        release_hold();
    // The segment was cut by the very rules the parser reads, so it always parses; were the two
    // ever to disagree, the segment is dropped like any other text that starts no reply.
    std::optional<Reply> reply = reply_from_text(std::move(segment));
    if (!reply)
        return;
    reply->continued = continued;
    _sink(*reply);
}

bool ReplyReassembler::held(QChar func, QStringView groups, qsizetype end, bool force)
{
    if (force || !wide_codes().contains(func) || end != _rx_accum.size() || !last_group_can_grow(groups))
        return false;
    _schedule_wide_flush();
    return true;
}

void ReplyReassembler::trim()
{
    // Only a held segment can grow this long; its tail is read afresh at the next drain.
    if (_rx_accum.size() > TRIM_ABOVE)
        _rx_accum = _rx_accum.right(TRIM_KEEP);
}

} // namespace lc::link
