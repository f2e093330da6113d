#include "console/panels/display_pacer.h"

#include <algorithm>

namespace lc::console {

quint32 DisplayPacer::key(QChar func, int channel)
{
    return quint32(func.unicode()) << 8 | quint32(channel + 1);
}

qint64 DisplayPacer::due_of(const Control &control) const
{
    // The end of the frame in which SHOW_EVERY_MS have passed, give or take a late tick.
    const qint64 paced = control.shown_ms + SHOW_EVERY_MS - LATE_MS;
    const qint64 frame_end = (paced + _frame_ms - 1) / _frame_ms * _frame_ms;
    return std::min(frame_end, control.arrived_ms + SETTLED_MS);
}

qint64 DisplayPacer::due_ms(QChar func, int channel) const
{
    return due_of(_controls.value(key(func, channel)));
}

void DisplayPacer::ask(QChar func, int channel, qint64 now_ms)
{
    _controls[key(func, channel)].asked_until_ms = now_ms + ASKED_MS;
}

bool DisplayPacer::arrive(const Report &report, qint64 now_ms)
{
    Control &control = _controls[key(report.func, report.channel)];
    control.arrived_ms = now_ms;
    const bool asked = now_ms < control.asked_until_ms;
    const bool quiet = !control.ever_shown || (!control.held && now_ms >= control.shown_ms + SHOW_EVERY_MS);
    if (asked || quiet) {
        control.asked_until_ms = 0;
        control.shown_ms = now_ms;
        control.ever_shown = true;
        if (control.held) { // what was held is older than what shows now
            control.held.reset();
            _held.removeIf([&](const Report &held) {
                return held.func == report.func && held.channel == report.channel;
            });
        }
        return true;
    }
    if (!control.held)
        _held.append(report);
    control.held = report.value;
    return false;
}

QList<DisplayPacer::Report> DisplayPacer::take_due(qint64 now_ms)
{
    QList<Report> due;
    _held.removeIf([&](const Report &held) {
        Control &control = _controls[key(held.func, held.channel)];
        if (now_ms < due_of(control))
            return false;
        due.append({held.func, held.channel, *control.held});
        control.held.reset();
        control.shown_ms = now_ms;
        return true;
    });
    return due;
}

std::optional<qint64> DisplayPacer::next_due_ms() const
{
    std::optional<qint64> next;
    for (const Report &held : _held) {
        const qint64 due = due_of(_controls[key(held.func, held.channel)]);
        next = next ? std::min(*next, due) : due;
    }
    return next;
}

} // namespace lc::console
