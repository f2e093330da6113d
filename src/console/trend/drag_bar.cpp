#include "console/trend/drag_bar.h"

#include "console/app/guarded_slot.h"
#include "console/look/accessible_role.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

namespace lc::console {

namespace {
constexpr int BAR_PX = 6;
constexpr int KEY_STEP_PX = 20;
constexpr int PAGE_STEP_PX = 100;
} // namespace

DragBar::DragBar(const QString &name, Height height, SetHeight set_height, QWidget *parent)
    : QWidget(parent), _height(std::move(height)), _set_height(std::move(set_height))
{
    set_accessible_role(this, QAccessible::Splitter);
    setAccessibleName(name);
    setCursor(Qt::SplitVCursor);
    setFixedHeight(BAR_PX);
    setFocusPolicy(Qt::StrongFocus);
}

void DragBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // From where the drag began, not step by step: a height held at its limit follows the pointer
    // again as soon as the pointer comes back.
    _grab_y = qRound(event->globalPosition().y());
    guarded([this] { _grab_height = _height(); })();
}

void DragBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    const int height = _grab_height + _grab_y - qRound(event->globalPosition().y());
    guarded([this, height] { _set_height(height); })();
}

void DragBar::keyPressEvent(QKeyEvent *event)
{
    int step = 0;
    switch (event->key()) {
    case Qt::Key_Up:
        step = KEY_STEP_PX;
        break;
    case Qt::Key_Down:
        step = -KEY_STEP_PX;
        break;
    case Qt::Key_PageUp:
        step = PAGE_STEP_PX;
        break;
    case Qt::Key_PageDown:
        step = -PAGE_STEP_PX;
        break;
    default:
        return QWidget::keyPressEvent(event);
    }
    guarded([this, step] { _set_height(_height() + step); })();
}

void DragBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    // The style's own splitter grip, so the bar reads as one wherever the tool runs.
    style()->drawControl(QStyle::CE_Splitter, &option, &painter, this);
    // The keys move it: the operator sees which bar has the focus.
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

} // namespace lc::console
