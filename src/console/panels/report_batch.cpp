/*
 * Passes on the reports of the functions and channels it holds, at the pace the pacer sets. A
 * report that may show at once goes straight to the callback; for a held one the frame clock is
 * kept running until it is due, and the tick handler then shows it. Values the state reports as
 * asked for are announced to the pacer too, with the same clock's time.
 */
#include "console/panels/report_batch.h"

#include "console/app/frame_clock.h"
#include "console/app/guarded_slot.h"
#include "link/controller_state.h"

namespace lc::console {

ReportBatch::ReportBatch(link::ControllerState &state, FrameClock &clock, const QString &channel_funcs,
                         const QString &global_funcs, Show show, QObject *parent, int channel)
    : QObject(parent), _clock(clock), _channel_funcs(channel_funcs), _global_funcs(global_funcs),
      _channel(channel), _show(std::move(show))
{
    connect(&clock, &FrameClock::ticked, this, guarded(this, &ReportBatch::show_due));
    // One call a reply, not one a value: every panel hears every reply.
    connect(&state, &link::ControllerState::channels_reported, this,
            guarded([this](QChar func, const link::ChannelReports &reports, bool) {
                for (const link::ChannelReport &report : reports) {
                    if (holds(func, report.channel))
                        arrive(func, report.channel, report.value);
                }
            }));
    connect(&state, &link::ControllerState::global_reported, this, guarded([this](QChar func, qint64 value) {
        if (holds(func, GLOBAL))
            arrive(func, GLOBAL, value);
    }));
    connect(&state, &link::ControllerState::asked, this,
            guarded([this](const QList<link::ReportedValue> &values) {
                const qint64 now = _clock.now_ms();
                for (const link::ReportedValue &value : values) {
                    if (holds(value.func, value.channel))
                        _pacer.ask(value.func, value.channel, now);
                }
            }));
}

void ReportBatch::shows_only_named(QChar func, const QStringList &names)
{
    // Just the count is kept: with four names, 0 to 3 can show, and 4 or -1 is dropped. A function
    // not registered here passes with any value.
    _name_counts.insert(func, names.size());
}

bool ReportBatch::holds(QChar func, int channel) const
{
    // Tested first, so that a batch for every channel does not match a whole-controller value
    // against its per-channel functions.
    if (channel == GLOBAL)
        return _global_funcs.contains(func);
    return (_channel == EVERY_CHANNEL || channel == _channel) && _channel_funcs.contains(func);
}

bool ReportBatch::can_show(QChar func, qint64 value) const
{
    const auto names = _name_counts.constFind(func);
    return names == _name_counts.cend() || (value >= 0 && value < *names);
}

void ReportBatch::arrive(QChar func, int channel, qint64 value)
{
    // Dropped before the pacer hears of it, so it cannot replace a value being held.
    if (!can_show(func, value))
        return;
    if (_pacer.arrive({func, channel, value}, _clock.now_ms())) {
        _show(func, channel, value);
        return;
    }
    _clock.run_until(_pacer.due_ms(func, channel));
}

void ReportBatch::show_due()
{
    const QList<DisplayPacer::Report> due = _pacer.take_due(_clock.now_ms());
    // Asked after the due reports were taken, so the clock is kept running for what is still
    // waiting.
    if (const std::optional<qint64> next = _pacer.next_due_ms())
        _clock.run_until(*next);
    for (const DisplayPacer::Report &report : due)
        _show(report.func, report.channel, report.value);
}

} // namespace lc::console
