#include "console/panels/report_batch.h"

#include "console/app/frame_clock.h"
#include "console/app/guarded_slot.h"
#include "link/controller_state.h"

namespace lc::console {

ReportBatch::ReportBatch(link::ControllerState &state, FrameClock &clock, const QString &channel_funcs,
                         const QString &global_funcs, Show show, QObject *parent)
    : QObject(parent), _clock(clock), _channel_funcs(channel_funcs), _global_funcs(global_funcs),
      _show(std::move(show))
{
    connect(&clock, &FrameClock::ticked, this, guarded(this, &ReportBatch::show_due));
    connect(&state, &link::ControllerState::channel_reported, this,
            guarded([this](QChar func, int channel, qint64 value) {
                if (holds(func, channel))
                    arrive(func, channel, value);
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

bool ReportBatch::holds(QChar func, int channel) const
{
    return (channel == GLOBAL ? _global_funcs : _channel_funcs).contains(func);
}

void ReportBatch::arrive(QChar func, int channel, qint64 value)
{
    if (_pacer.arrive({func, channel, value}, _clock.now_ms())) {
        _show(func, channel, value);
        return;
    }
    _clock.run_until(_pacer.due_ms(func, channel));
}

void ReportBatch::show_due()
{
    const QList<DisplayPacer::Report> due = _pacer.take_due(_clock.now_ms());
    if (const std::optional<qint64> next = _pacer.next_due_ms())
        _clock.run_until(*next);
    for (const DisplayPacer::Report &report : due)
        _show(report.func, report.channel, report.value);
}

} // namespace lc::console
