#include "link/reply_dispatcher.h"

#include "link/controller_state.h"
#include "link/protocol.h"

#include <algorithm>

namespace lc::link {

namespace {

// W is on for exactly the digits "0000"; any other text, "00000" included, is off.
qint64 switch_state(const ChannelValue &group)
{
    return group.digits == 4 && group.value == 0 ? 0 : 1;
}

// A reply's groups as the state keeps them, in the reply's order.
ChannelReports values_of(const Reply &reply)
{
    ChannelReports values;
    values.reserve(reply.groups.size());
    for (const ChannelValue &group : reply.groups)
        values.append({group.channel, reply.func == u'W' ? switch_state(group) : group.value});
    return values;
}

// F and Z name one value for the whole controller; T is routed on its own.
const QString WHOLE_CONTROLLER_FUNCS = QStringLiteral("FZ");

} // namespace

ReplyDispatcher::ReplyDispatcher(ControllerState &state) : _state(state) {}

void ReplyDispatcher::_apply_response(const Reply &reply)
{
    const QChar func = reply.func;
    if (func == u'T')
        return apply_modes(reply);
    if (reply.is_global()) {
        if (WHOLE_CONTROLLER_FUNCS.contains(func))
            _state.report_global(func, *reply.global);
        return;
    }
    // Channel groups under any other code (F, Z, X) name nothing the state keeps.
    if (!ControllerState::CHANNEL_FUNCS.contains(func))
        return;
    _state.report_channels(func, values_of(reply), reply.continued);
}

void ReplyDispatcher::apply_modes(const Reply &reply)
{
    if (reply.is_global()) {
        // A number that names no mode says nothing the selectors could show.
        const qint64 mode = *reply.global;
        if (!name_for(MODE_NAMES, mode))
            return;
        _state.report_global(u'T', mode);
        ChannelReports values;
        for (int channel = 0; channel < CHANNEL_COUNT; ++channel)
            values.append({channel, mode});
        _state.report_channels(u'T', values);
        return;
    }
    _state.report_channels(u'T', values_of(reply), reply.continued);
    // Only one reply naming every channel with the same mode says what the global selector shows;
    // a reply cut into two segments leaves it alone.
    if (reply.groups.size() != CHANNEL_COUNT)
        return;
    const qint64 first = reply.groups.front().value;
    const bool all_equal = std::all_of(reply.groups.cbegin(), reply.groups.cend(),
                                       [first](const ChannelValue &group) { return group.value == first; });
    if (all_equal && name_for(MODE_NAMES, first))
        _state.report_global(u'T', first);
}

} // namespace lc::link
