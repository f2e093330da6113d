#include "console/look/wheel_scroller.h"

#include "console/log/traffic_log.h"

#include <QAbstractScrollArea>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QWheelEvent>

namespace lc::console {

int wheel_steps(int delta)
{
    const int steps = -delta / 120; // integer division truncates toward zero
    if (steps != 0)
        return steps;
    return delta > 0 ? -1 : 1;
}

WheelScroller::WheelScroller(QScrollArea *area, QObject *parent) : QObject(parent), _area(area) {}

void WheelScroller::_on_mousewheel(int delta)
{
    QScrollBar *bar = _area->verticalScrollBar();
    bar->setValue(bar->value() + wheel_steps(delta) * bar->singleStep());
}

static bool is_text_view(QObject *object)
{
    for (QObject *o = object; o; o = o->parent()) {
        if (qobject_cast<QPlainTextEdit *>(o) || qobject_cast<QTextEdit *>(o) ||
            qobject_cast<TrafficLog *>(o))
            return true;
        if (o->isWidgetType() && static_cast<QWidget *>(o)->isWindow())
            return false;
    }
    return false;
}

// The main window and the windows it owns (the documentation windows). Popups such as a
// selector's list and dialogs such as the file dialog keep their own wheel handling.
bool WheelScroller::is_ours(QObject *watched) const
{
    if (!watched->isWidgetType())
        return false;
    const QWidget *window = static_cast<QWidget *>(watched)->window();
    const QWidget *main = _area->window();
    if (window == main)
        return true;
    return window->parentWidget() == main && window->windowType() == Qt::Window;
}

bool WheelScroller::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel || !is_ours(watched))
        return QObject::eventFilter(watched, event);
    auto *wheel = static_cast<QWheelEvent *>(event);
    const bool repeated = wheel->timestamp() == _last_timestamp && wheel->globalPosition() == _last_position;
    if (!repeated) {
        _last_timestamp = wheel->timestamp();
        _last_position = wheel->globalPosition();
        if (const int delta = wheel->angleDelta().y(); delta != 0)
            _on_mousewheel(delta);
    }
    // Text views scroll their own text too; everything else leaves the wheel to the content area.
    return !is_text_view(watched);
}

} // namespace lc::console
