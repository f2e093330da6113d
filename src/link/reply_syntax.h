#pragma once

#include "link/reply.h"

#include <QChar>
#include <QStringView>

// The shape of a reply, shared by the reassembler that cuts replies out of the stream and the parser
// that reads them, so a segment cut by the one always reads back by the other. Internal to the link
// library.
namespace lc::link::reply_syntax {

// A global reply carries exactly this many digits; a channel group four to eight.
inline constexpr qsizetype GLOBAL_DIGITS = 4;
inline constexpr qsizetype GROUP_MIN_DIGITS = 4;
inline constexpr qsizetype GROUP_MAX_DIGITS = 8;

inline bool is_ascii_digit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// End of the run of at most `max_digits` digits that starts at `from`.
inline qsizetype digits_end(QStringView text, qsizetype from, qsizetype max_digits)
{
    const qsizetype limit = qMin(text.size(), from + max_digits);
    qsizetype end = from;
    while (end < limit && is_ascii_digit(text[end]))
        ++end;
    return end;
}

// reply_from_segment for text that already has a string of its own, which the reply then keeps
// instead of a copy: every reply the reassembler hands over takes this path.
std::optional<Reply> reply_from_text(QString text);

} // namespace lc::link::reply_syntax
