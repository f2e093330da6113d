#include "link/reply.h"

#include "link/protocol.h"
#include "link/reply_syntax.h"

namespace lc::link {

using namespace reply_syntax;

namespace {

qint64 number_of(QStringView digits)
{
    qint64 value = 0;
    for (const QChar digit : digits)
        value = value * 10 + (digit.unicode() - u'0');
    return value;
}

// Groups are taken greedily, each up to eight digits, exactly as the reassembler cuts them.
bool read_groups(QStringView body, QList<ChannelValue> &groups)
{
    // A group takes at least five characters: one allocation holds them all.
    groups.reserve(body.size() / (1 + GROUP_MIN_DIGITS));
    for (qsizetype pos = 0; pos < body.size();) {
        const int channel = channel_index(body[pos]);
        const qsizetype from = pos + 1;
        pos = digits_end(body, from, GROUP_MAX_DIGITS);
        if (channel < 0 || pos - from < GROUP_MIN_DIGITS)
            return false;
        groups.append({channel, number_of(body.sliced(from, pos - from)), static_cast<int>(pos - from)});
    }
    return true;
}

// Everything of the reply but its text.
bool read_reply(QStringView segment, Reply &reply)
{
    if (segment.size() < 2 || !is_code_letter(segment.front()))
        return false;
    reply.func = segment.front();
    const QStringView body = segment.sliced(1);
    if (!is_ascii_digit(body.front()))
        return read_groups(body, reply.groups);
    if (body.size() != GLOBAL_DIGITS || digits_end(body, 0, GLOBAL_DIGITS) != GLOBAL_DIGITS)
        return false;
    reply.global = number_of(body);
    return true;
}

} // namespace

std::optional<Reply> reply_from_segment(QStringView segment)
{
    Reply reply;
    if (!read_reply(segment, reply))
        return std::nullopt;
    reply.text = segment.toString();
    return reply;
}

std::optional<Reply> reply_syntax::reply_from_text(QString text)
{
    Reply reply;
    if (!read_reply(text, reply))
        return std::nullopt;
    reply.text = std::move(text);
    return reply;
}

} // namespace lc::link
