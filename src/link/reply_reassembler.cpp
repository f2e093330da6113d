#include "link/reply_reassembler.h"

#include "link/protocol.h"

#include <QScopeGuard>

#include <bitset>

namespace lc::link {

namespace {

constexpr qsizetype GLOBAL_DIGITS = 4;
constexpr qsizetype WIDE_MAX_DIGITS = 8;

// An X reply carries channel groups of its own ("XA0001"). Read as a continuation they would land
// in the controls of the reply before it: a software trigger would show as brightness 1.
constexpr char16_t GROUPED_SKIPPED_FUNC = u'X';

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

bool is_channel_letter(QChar c)
{
    return channel_index(c) >= 0;
}

bool is_ascii_digit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

qsizetype digits_end(QStringView text, qsizetype from, qsizetype max_digits)
{
    const qsizetype limit = qMin(text.size(), from + max_digits);
    qsizetype end = from;
    while (end < limit && is_ascii_digit(text[end]))
        ++end;
    return end;
}

// End of the channel groups (a letter A to D and four to eight digits) that start at `from`, taken
// greedily: each group takes up to eight digits and the run takes as many groups as follow.
qsizetype groups_end(QStringView text, qsizetype from)
{
    qsizetype end = from;
    while (end < text.size() && is_channel_letter(text[end])) {
        const qsizetype stop = digits_end(text, end + 1, WIDE_MAX_DIGITS);
        if (stop - (end + 1) < GLOBAL_DIGITS)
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
    return digits_end(text, from, WIDE_MAX_DIGITS) == text.size();
}

// The port may have cut a wide value after any of its first seven digits, so a last channel group
// shorter than eight digits may be the front half of a longer value.
bool last_group_can_grow(QStringView segment)
{
    qsizetype digits = 0;
    while (digits < segment.size() && is_ascii_digit(segment[segment.size() - 1 - digits]))
        ++digits;
    const qsizetype letter_at = segment.size() - 1 - digits;
    return digits < WIDE_MAX_DIGITS && letter_at >= 0 && is_channel_letter(segment[letter_at]);
}

} // namespace

ReplyReassembler::ReplyReassembler(Sink sink, Scheduler scheduler)
    : _sink(std::move(sink)), _scheduler(std::move(scheduler))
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
        _rx_accum.remove(0, pos);
        trim();
    });
    bool more = true;
    while (more && pos < _rx_accum.size()) {
        const QChar c = _rx_accum.at(pos);
        if (function_codes().contains(c))
            more = take_reply(pos, force);
        else if (_last_prefix && is_channel_letter(c))
            more = take_continuation(pos, force);
        else
            drop_char(pos);
    }
}

void ReplyReassembler::_schedule_wide_flush()
{
    // One hold at a time, measured from the first: later text neither replaces nor extends it.
    if (_wide_pending)
        return;
    _wide_pending = true;
    _scheduler(WIDE_HOLD_MS, [this] { flush(); });
}

void ReplyReassembler::flush()
{
    _wide_pending = false;
    _drain_responses(true);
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
    _sink(segment.toString());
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
    _sink(func + groups.toString());
    return true;
}

void ReplyReassembler::drop_char(qsizetype &pos)
{
    if (_rx_accum.at(pos) == GROUPED_SKIPPED_FUNC)
        _last_prefix.reset();
    ++pos;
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
