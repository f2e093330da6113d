#pragma once

#include <QObject>
#include <QPointF>

class QScrollArea;

namespace lc::console {

// Steps for one wheel event: minus delta / 120, truncated toward zero, and never zero
// (a small positive delta scrolls one unit up, a small negative one one unit down).
int wheel_steps(int delta);

// Application-wide wheel rule: a wheel turn over any widget of the program scrolls the content
// area. Text views scroll as well; other controls do not take the wheel, so turning it over a
// slider or a selector never changes a value the operator did not pick.
class WheelScroller : public QObject
{
    Q_OBJECT

public:
    WheelScroller(QScrollArea *area, QObject *parent);

    void _on_mousewheel(int delta);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool is_ours(QObject *watched) const;

    QScrollArea *_area;
    // A wheel event that a widget ignores travels on to its parents; this tells them apart from
    // a new turn, so one turn scrolls the area once.
    quint64 _last_timestamp = 0;
    QPointF _last_position;
};

} // namespace lc::console
