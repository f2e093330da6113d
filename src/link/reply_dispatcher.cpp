#include "link/reply_dispatcher.h"

#include "link/protocol.h"

#include <algorithm>

namespace lc::link {

namespace {

// W is on for exactly this digit text; "00000" is off.
constexpr QStringView SWITCH_ON_DIGITS = u"0000";

bool starts_with_digit(QStringView body)
{
    return !body.isEmpty() && body.front() >= u'0' && body.front() <= u'9';
}

} // namespace

ReplyDispatcher::ReplyDispatcher(ReplyTargets &targets)
    : _targets(targets), pat_group(QStringLiteral("([A-D])([0-9]{4,8})"))
{
    pat_group.optimize();
}

void ReplyDispatcher::_apply_response(const QString &seg)
{
    if (seg.isEmpty())
        return;
    const QChar func = seg.front();
    const QStringView body = QStringView(seg).sliced(1);
    if (func == u'T')
        return apply_modes(body);
    if (func == u'F')
        return apply_fan(body);
    if (!BACKFILL_FUNCS.contains(func))
        return;
    for (const Group &group : groups_of(body)) {
        if (group.idx >= _targets.channel_count())
            continue;
        switch (func.unicode()) {
        case u'L':
            _targets.set_brightness(group.idx, group.value);
            break;
        case u'W':
            _targets.set_on(group.idx, group.digits == SWITCH_ON_DIGITS);
            break;
        case u'Q':
            _targets.set_mv(group.idx, group.value);
            break;
        default:
            _targets.backfill(func, group.idx, group.value);
        }
    }
}

QList<ReplyDispatcher::Group> ReplyDispatcher::groups_of(QStringView body) const
{
    QList<Group> groups;
    for (auto it = pat_group.globalMatch(body); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QStringView digits = match.capturedView(2);
        groups.append({channel_index(match.capturedView(1).front()), digits, digits.toLongLong()});
    }
    return groups;
}

void ReplyDispatcher::apply_modes(QStringView body)
{
    if (starts_with_digit(body)) {
        bool ok = false;
        const qint64 mode = body.toLongLong(&ok);
        if (ok)
            apply_global_mode(mode);
        return;
    }
    const QList<Group> groups = groups_of(body);
    for (const Group &group : groups) {
        if (group.idx < _targets.channel_count())
            _targets.set_mode(group.idx, group.value);
    }
    // Only one reply naming every channel with the same mode says what the global selector shows;
    // a reply cut into two segments leaves it alone.
    if (groups.isEmpty() || groups.size() != _targets.channel_count())
        return;
    const qint64 first = groups.front().value;
    const bool all_equal = std::all_of(groups.cbegin(), groups.cend(),
                                       [first](const Group &group) { return group.value == first; });
    const std::optional<QString> name = name_for(MODE_NAMES, first);
    if (all_equal && name)
        _targets.set_global_mode(*name);
}

void ReplyDispatcher::apply_global_mode(qint64 mode)
{
    const std::optional<QString> name = name_for(MODE_NAMES, mode);
    if (!name)
        return;
    _targets.set_global_mode(*name);
    for (int idx = 0; idx < _targets.channel_count(); ++idx)
        _targets.set_mode(idx, mode);
}

void ReplyDispatcher::apply_fan(QStringView body)
{
    // The fan is one for the whole controller: channel groups under F name no fan state.
    if (!starts_with_digit(body))
        return;
    bool ok = false;
    const qint64 number = body.toLongLong(&ok);
    if (ok)
        _targets.set_fan(number != 0);
}

} // namespace lc::link
