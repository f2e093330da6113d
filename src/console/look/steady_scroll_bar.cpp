/*
 * Holds back the repaint that a range or value change would cause. Such changes queue one check,
 * which compares the look now with the one recorded at the last paint and calls update only if
 * they differ.
 */
#include "console/look/steady_scroll_bar.h"

#include "console/app/guarded_slot.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace lc::console {

SteadyScrollBar::Look SteadyScrollBar::look() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
            value() == minimum(), value() == maximum()};
}

void SteadyScrollBar::sliderChange(SliderChange change)
{
    if (change != SliderRangeChange && change != SliderValueChange)
        return QScrollBar::sliderChange(change);
    // A log sets its range, then its value: in between the bar may look different for a moment.
    if (_check_queued)
        return;
    _check_queued = true;
    QMetaObject::invokeMethod(this, guarded(this, &SteadyScrollBar::_repaint_if_changed),
                              Qt::QueuedConnection);
}

void SteadyScrollBar::_repaint_if_changed()
{
    // Cleared before the comparison, so that a change from here on queues a new check.
    _check_queued = false;
    if (look() != _painted)
        update();
}

void SteadyScrollBar::paintEvent(QPaintEvent *event)
{
    _painted = look();
    QScrollBar::paintEvent(event);
}

} // namespace lc::console
