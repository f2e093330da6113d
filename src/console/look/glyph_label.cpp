/*
 * Paints a label's text from a GlyphRow made for its font, and hands the paint to QLabel when the
 * set-up or a character falls outside what the row covers. The row is dropped on a font change and
 * made again at the next paint.
 */
#include "console/look/glyph_label.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

namespace lc::console {

void GlyphLabel::paintEvent(QPaintEvent *event)
{
    if (!_glyphs)
        _glyphs.emplace(font());
    const Qt::Alignment align = alignment();
    const QString shown = text();
    if (textFormat() != Qt::PlainText || frameShape() != QFrame::NoFrame || indent() > 0 ||
        align != (Qt::AlignLeft | Qt::AlignVCenter) || layoutDirection() != Qt::LeftToRight ||
        !_glyphs->covers(shown))
        return QLabel::paintEvent(event);
    // Where a QLabel puts one line of text on the left, centred in height.
    const QRectF area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QFontMetricsF metrics(font());
    const qreal baseline = area.top() + (area.height() - metrics.height()) / 2 + metrics.ascent();
    QPainter painter(this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    _glyphs->draw(painter, QPointF(area.left(), baseline), shown);
}

void GlyphLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        _glyphs.reset();
    QLabel::changeEvent(event);
}

} // namespace lc::console
