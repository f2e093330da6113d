#include "console/look/cached_backdrop.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QList>
#include <QPainter>
#include <QRegion>
#include <QWidget>

namespace lc::console {

namespace {

bool fills_background(const QWidget &widget)
{
    return widget.isWindow() || widget.autoFillBackground();
}

} // namespace

void CachedBackdrop::keep_for(QWidget *control)
{
    new CachedBackdrop(control);
    // An editable selector shows its text in a line edit of its own, repainted on its own.
    if (auto *combo = qobject_cast<QComboBox *>(control); combo && combo->lineEdit())
        new CachedBackdrop(combo->lineEdit());
}

CachedBackdrop::CachedBackdrop(QWidget *control) : QObject(control), _control(control)
{
    control->installEventFilter(this);
}

bool CachedBackdrop::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != _control)
        return false;
    switch (event->type()) {
    case QEvent::Paint:
        paint();
        break;
    case QEvent::Move:
        // Qt moves an opaque widget by copying its pixels, the old backdrop with them.
        _control->update();
        break;
    case QEvent::Resize:
    case QEvent::ParentChange:
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
    case QEvent::EnabledChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        forget();
        break;
    default:
        break;
    }
    return false; // the control paints itself over the backdrop
}

void CachedBackdrop::paint()
{
    if (_backdrop.isNull()) {
        // A control that never changes keeps the ordinary way: start-up renders nothing twice.
        if (!_painted) {
            _painted = true;
            return;
        }
        render();
        _control->setAttribute(Qt::WA_OpaquePaintEvent);
    } else if (stale()) {
        render();
    }
    QPainter(_control).drawPixmap(0, 0, _backdrop);
}

// What the ancestors draw beneath the control, from the nearest one that fills its own background
// (at the latest the window) down to its parent, children left out.
void CachedBackdrop::render()
{
    QList<QWidget *> layers;
    for (QWidget *ancestor = _control->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        layers.prepend(ancestor);
        if (fills_background(*ancestor) || ancestor->testAttribute(Qt::WA_OpaquePaintEvent))
            break;
    }
    _base = layers.value(0);
    _at = _base ? _control->mapTo(_base, QPoint(0, 0)) : QPoint();
    const qreal ratio = _control->devicePixelRatioF();
    _backdrop = QPixmap(_control->size() * ratio);
    _backdrop.setDevicePixelRatio(ratio);
    _backdrop.fill(_control->palette().window().color());
    QPainter painter(&_backdrop);
    for (QWidget *layer : layers) {
        const QRect area(_control->mapTo(layer, QPoint(0, 0)), _control->size());
        layer->render(&painter, QPoint(), QRegion(area),
                      fills_background(*layer) ? QWidget::DrawWindowBackground : QWidget::RenderFlags());
    }
}

bool CachedBackdrop::stale() const
{
    return !_base || _control->mapTo(_base, QPoint(0, 0)) != _at ||
           _backdrop.devicePixelRatio() != _control->devicePixelRatioF();
}

void CachedBackdrop::forget()
{
    _backdrop = QPixmap();
    _painted = false;
    _control->setAttribute(Qt::WA_OpaquePaintEvent, false);
}

} // namespace lc::console
