/*
 * Keeps the last reported numbers in two tables, one row per kept channel function and one slot
 * per kept global function, found by the position of the code in CHANNEL_FUNCS or GLOBAL_FUNCS.
 * Reports go through store_channel or report_global, which write the slot and then emit; channel
 * reports add one joint signal at the end. The readers return an empty optional both for an unkept
 * code and before the first report.
 */
#include "link/controller_state.h"

#include <algorithm>
#include <iterator>

namespace lc::link {

namespace {

// Row of a function in the channel table, or -1 for a function or channel the state does not keep.
qsizetype channel_row(QChar func, int channel)
{
    // An out-of-range channel must end as -1 here, since callers index an array of CHANNEL_COUNT
    // entries with it unchecked.
    return channel >= 0 && channel < CHANNEL_COUNT ? ControllerState::CHANNEL_FUNCS.indexOf(func) : -1;
}

} // namespace

const QString ControllerState::CHANNEL_FUNCS =
    codes_where([](const FunctionRow &row) { return row.kept() && row.per_channel(); });
const QString ControllerState::GLOBAL_FUNCS =
    codes_where([](const FunctionRow &row) { return row.kept() && row.global(); });

ControllerState::ControllerState(QObject *parent)
    : QObject(parent), _channels(CHANNEL_FUNCS.size()), _globals(GLOBAL_FUNCS.size())
{
}

std::optional<qint64> ControllerState::channel_value(QChar func, int channel) const
{
    const qsizetype row = channel_row(func, channel);
    if (row < 0)
        return std::nullopt;
    return _channels[row][channel];
}

std::optional<qint64> ControllerState::global_value(QChar func) const
{
    const qsizetype slot = GLOBAL_FUNCS.indexOf(func);
    if (slot < 0)
        return std::nullopt;
    return _globals[slot];
}

void ControllerState::report_channel(QChar func, int channel, qint64 value)
{
    if (store_channel(func, channel, value))
        emit channels_reported(func, {{channel, value}}, false);
}

void ControllerState::report_channels(QChar func, const ChannelReports &values, bool continued)
{
    bool all_kept = true;
    // The store stands left of && so that it still runs for the values after a refused one.
    for (const ChannelReport &report : values)
        all_kept = store_channel(func, report.channel, report.value) && all_kept;
    if (all_kept) {
        if (!values.isEmpty())
            emit channels_reported(func, values, continued);
        return;
    }
    // Refused values were not stored, so the joint signal must leave them out: with channels 0 and
    // -1, only channel 0 is announced.
    ChannelReports kept;
    std::copy_if(values.cbegin(), values.cend(), std::back_inserter(kept),
                 [func](const ChannelReport &report) { return channel_row(func, report.channel) >= 0; });
    if (!kept.isEmpty())
        emit channels_reported(func, kept, continued);
}

bool ControllerState::store_channel(QChar func, int channel, qint64 value)
{
    const qsizetype row = channel_row(func, channel);
    if (row < 0)
        return false;
    std::optional<qint64> &stored = _channels[row][channel];
    // Compared before the write; an empty optional differs from every number, so a first report of
    // 0 counts as a change.
    const bool changed = stored != value;
    stored = value;
    if (changed)
        emit channel_changed(func, channel, value);
    emit channel_reported(func, channel, value);
    return true;
}

void ControllerState::report_global(QChar func, qint64 value)
{
    const qsizetype slot = GLOBAL_FUNCS.indexOf(func);
    if (slot < 0)
        return;
    std::optional<qint64> &stored = _globals[slot];
    const bool changed = stored != value;
    stored = value;
    if (changed)
        emit global_changed(func, value);
    emit global_reported(func, value);
}

} // namespace lc::link
