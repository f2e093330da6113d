#include "console/panels/report_batch.h"

#include "console/app/frame_clock.h"
#include "console/app/guarded_slot.h"
#include "link/controller_state.h"

#include <algorithm>

namespace lc::console {

ReportBatch::ReportBatch(link::ControllerState &state, const QString &channel_funcs,
                         const QString &global_funcs, Show show, QObject *parent)
    : QObject(parent), _channel_funcs(channel_funcs), _global_funcs(global_funcs), _show(std::move(show))
{
    connect(&FrameClock::instance(), &FrameClock::ticked, this, guarded(this, &ReportBatch::flush));
    connect(&state, &link::ControllerState::channel_reported, this,
            guarded([this](QChar func, int channel, qint64 value) {
                if (_channel_funcs.contains(func))
                    hold(func, channel, value);
            }));
    connect(&state, &link::ControllerState::global_reported, this, guarded([this](QChar func, qint64 value) {
        if (_global_funcs.contains(func))
            hold(func, GLOBAL, value);
    }));
}

void ReportBatch::hold(QChar func, int channel, qint64 value)
{
    // After a quiet frame a value shows at once: an operator's single read answers without delay.
    // What follows within the frame waits for its end.
    if (!_busy) {
        _busy = true;
        FrameClock::instance().run();
        _show(func, channel, value);
        return;
    }
    // A later value for the same control replaces the held one; the control shows only the last.
    const auto same = std::find_if(_held.begin(), _held.end(), [&](const Report &report) {
        return report.func == func && report.channel == channel;
    });
    if (same != _held.end())
        same->value = value;
    else
        _held.append({func, channel, value});
}

void ReportBatch::flush()
{
    const QList<Report> held = std::exchange(_held, {});
    _busy = !held.isEmpty(); // after a quiet frame the next value shows at once
    if (!_busy)
        return;
    FrameClock::instance().run(); // what comes in the next frame waits for its end
    for (const Report &report : held)
        _show(report.func, report.channel, report.value);
}

} // namespace lc::console
