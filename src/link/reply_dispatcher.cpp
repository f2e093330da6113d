#include "link/reply_dispatcher.h"

#include "link/controller_state.h"
#include "link/function_table.h"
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
        values.append({group.channel, reply.func == funcs::SWITCH ? switch_state(group) : group.value});
    return values;
}

} // namespace

ReplyDispatcher::ReplyDispatcher(ControllerState &state) : _state(state) {}

void ReplyDispatcher::_apply_response(const Reply &reply)
{
    const FunctionRow *row = function_row(reply.func);
    if (!row || !row->kept())
        return;
    if (row->scope == Scope::Both)
        return apply_both(*row, reply);
    if (reply.is_global()) {
        if (row->global())
            _state.report_global(row->func(), *reply.global);
        return;
    }
    // Channel groups under a whole-controller code (F, Z) name nothing the state keeps.
    if (row->per_channel())
        _state.report_channels(row->func(), values_of(reply), reply.continued);
}

void ReplyDispatcher::apply_both(const FunctionRow &row, const Reply &reply)
{
    const QChar func = row.func();
    if (reply.is_global()) {
        // A number that is no value of the function says nothing the selectors could show.
        const qint64 value = *reply.global;
        if (!fits(row, value))
            return;
        _state.report_global(func, value);
        ChannelReports values;
        for (int channel = 0; channel < CHANNEL_COUNT; ++channel)
            values.append({channel, value});
        _state.report_channels(func, values);
        return;
    }
    _state.report_channels(func, values_of(reply), reply.continued);
    // Only one reply naming every channel with the same value says what the whole-controller
    // control shows; a reply cut into two segments leaves it alone.
    if (reply.groups.size() != CHANNEL_COUNT)
        return;
    const qint64 first = reply.groups.front().value;
    const bool all_equal = std::all_of(reply.groups.cbegin(), reply.groups.cend(),
                                       [first](const ChannelValue &group) { return group.value == first; });
    if (all_equal && fits(row, first))
        _state.report_global(func, first);
}

} // namespace lc::link
