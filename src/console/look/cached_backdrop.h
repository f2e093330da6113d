#pragma once

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>

class QWidget;

namespace lc::console {

// Lets a control that shows changing values repaint alone. A control that does not cover its
// whole area makes Qt repaint every widget beneath it first (the window, the content, each frame
// around it) on each change, and on a busy link that layered painting costs more than the control
// itself. What those widgets draw under the control is rendered once, after the control's first
// repaint, and drawn back before it paints; the control then counts as opaque. The copy is rendered
// again when the control has moved against the widgets beneath it, and dropped when its size or
// look may have changed (style, palette, enabled state).
class CachedBackdrop : public QObject
{
    Q_OBJECT

public:
    // Attaches itself to control, which owns it.
    static void keep_for(QWidget *control);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit CachedBackdrop(QWidget *control);

    void paint();
    void render();
    bool stale() const;
    void forget();

    QWidget *const _control;
    QPixmap _backdrop;
    QPointer<QWidget> _base; // the lowest widget rendered: it fills its own background
    QPoint _at;              // where the control sat on the base
    bool _painted = false;
};

} // namespace lc::console
