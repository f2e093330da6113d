/*
 * Decides whether a reported value shows at once or waits. arrive either releases a value or parks
 * it, take_due later hands out parked values whose time has come, and next_due_ms tells when that
 * will be. A control is listed in _held exactly while its held value is set, so the two must
 * change together.
 */
#include "console/panels/display_pacer.h"

#include "console/app/frame_clock.h"

#include <algorithm>

namespace lc::console {

// The function's code above the channel counted from 1 (0 for the whole controller).
quint32 DisplayPacer::key(QChar func, int channel)
{
    // Channel -1 gives a low byte of 0, channel 0 gives 1; from 255 on, a channel would spill into
    // the function's bits.
    return quint32(func.unicode()) << 8 | quint32(channel + 1);
}

qint64 DisplayPacer::due_of(const Control &control)
{
    // The first frame end by which SHOW_EVERY_MS have passed, give or take a late tick.
    const qint64 paced = FrameClock::frame_end(control.shown_ms + SHOW_EVERY_MS - LATE_MS - 1);
    // Shown at 1000 and last arrived at 1100, a value settles at 1150, while its pace counts from
    // 1000 + 200 - 5 - 1 = 1194.
    return std::min(paced, control.arrived_ms + SETTLED_MS);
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
    const quint32 id = key(report.func, report.channel);
    Control &control = _controls[id];
    control.arrived_ms = now_ms;
    const bool asked = now_ms < control.asked_until_ms;
    // While a value is held, a newer one replaces it and waits for take_due, however late it is.
    const bool quiet = !control.ever_shown || (!control.held && now_ms >= control.shown_ms + SHOW_EVERY_MS);
    if (asked || quiet) {
        // One report uses up the operator's request; the next is paced again.
        control.asked_until_ms = 0;
        control.shown_ms = now_ms;
        control.ever_shown = true;
        if (control.held) { // what was held is older than what shows now
            control.held.reset();
            _held.removeOne(id);
        }
        return true;
    }
    if (!control.held)
        _held.append(id);
    control.held = report.value;
    return false;
}

QList<DisplayPacer::Report> DisplayPacer::take_due(qint64 now_ms)
{
    QList<Report> due;
    _held.removeIf([&](quint32 id) {
        Control &control = _controls[id];
        if (now_ms < due_of(control))
            return false;
        due.append({QChar(char16_t(id >> 8)), int(id & 0xff) - 1, *control.held});
        control.held.reset();
        control.shown_ms = now_ms;
        return true;
    });
    return due;
}

std::optional<qint64> DisplayPacer::next_due_ms() const
{
    std::optional<qint64> next;
    for (const quint32 id : _held) {
        const qint64 due = due_of(_controls[id]);
        next = next ? std::min(*next, due) : due;
    }
    return next;
}

} // namespace lc::console
