#include "link/reply_reassembler.h"

#include "link/protocol.h"

#include <QScopeGuard>

namespace lc::link {

namespace {

constexpr qsizetype WIDE_MAX_DIGITS = 8;

// An X reply carries channel groups of its own ("XA0001"). Read as a continuation they would land
// in the controls of the reply before it: a software trigger would show as brightness 1.
constexpr char16_t GROUPED_SKIPPED_FUNC = u'X';

QString func_class()
{
    return QLatin1Char('[') + BACKFILL_FUNCS + QLatin1Char(']');
}

QString group()
{
    return QStringLiteral("(?:[A-D][0-9]{4,8})");
}

// Text that may still grow into groups: complete groups, then at most a letter and some digits,
// reaching the very end of the buffer.
QString growing_groups()
{
    return group() + QStringLiteral("*(?:[A-D]?[0-9]{0,8})?\\z");
}

QRegularExpression compiled(const QString &pattern)
{
    QRegularExpression re(pattern);
    re.optimize();
    return re;
}

bool is_channel_letter(QChar c)
{
    return channel_index(c) >= 0;
}

bool is_ascii_digit(QChar c)
{
    return c >= u'0' && c <= u'9';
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
    : _sink(std::move(sink)), _scheduler(std::move(scheduler)),
      pat_multi(compiled(func_class() + group() + u'+')),
      pat_glob(compiled(func_class() + QStringLiteral("[0-9]{4}"))), pat_cont(compiled(group() + u'+')),
      pat_part(compiled(func_class() + growing_groups())), pat_cont_part(compiled(growing_groups()))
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
        if (BACKFILL_FUNCS.contains(c))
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
    // Per-channel first, so "TA0001" is not mistaken for a global reply.
    QRegularExpressionMatch match = match_at(pat_multi, pos);
    if (!match.hasMatch())
        match = match_at(pat_glob, pos);
    if (!match.hasMatch()) {
        if (match_at(pat_part, pos).hasMatch())
            return false;
        ++pos;
        return true;
    }
    const QChar func = _rx_accum.at(pos);
    const qsizetype end = match.capturedEnd();
    const QStringView segment = QStringView(_rx_accum).sliced(pos, end - pos);
    if (must_hold(func, segment, end, force)) {
        _schedule_wide_flush();
        return false;
    }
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
    const QRegularExpressionMatch match = match_at(pat_cont, pos);
    if (!match.hasMatch()) {
        if (match_at(pat_cont_part, pos).hasMatch())
            return false;
        ++pos;
        _last_prefix.reset();
        return true;
    }
    const QChar func = *_last_prefix;
    const qsizetype end = match.capturedEnd();
    const QStringView groups = QStringView(_rx_accum).sliced(pos, end - pos);
    if (must_hold(func, groups, end, force)) {
        _schedule_wide_flush();
        return false;
    }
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

QRegularExpressionMatch ReplyReassembler::match_at(const QRegularExpression &pattern, qsizetype pos) const
{
    return pattern.match(_rx_accum, pos, QRegularExpression::NormalMatch,
                         QRegularExpression::AnchorAtOffsetMatchOption);
}

bool ReplyReassembler::must_hold(QChar func, QStringView groups, qsizetype end, bool force) const
{
    return !force && WIDE_FUNCS.contains(func) && end == _rx_accum.size() && last_group_can_grow(groups);
}

void ReplyReassembler::trim()
{
    // Only a held segment can grow this long; its tail is read afresh at the next drain.
    if (_rx_accum.size() > TRIM_ABOVE)
        _rx_accum = _rx_accum.right(TRIM_KEEP);
}

} // namespace lc::link
