/*
 * Serves marked labels to assistive technology as read-only text. Naming a label installs the
 * factory on first use and sets a dynamic property on the label; when Qt next asks for that
 * label's interface, the factory finds the mark and answers with this one. The text queries read
 * the label afresh, so no copy can fall behind. Code that changes a label's text reports it
 * afterwards, so that listeners hear of the change.
 */
#include "console/panels/readout_accessible.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QLabel>
#include <QStyle>

namespace lc::console {

// Marks the labels the factory serves; every other label keeps Qt's own interface.
static const char READOUT_PROPERTY[] = "lc_readout";

// Returning null declines the object, so Qt goes on to its other factories. A property that was
// not set reads as an invalid variant, which toBool turns into false.
static QAccessibleInterface *make_readout(const QString &, QObject *object)
{
    auto *label = qobject_cast<QLabel *>(object);
    if (label && label->property(READOUT_PROPERTY).toBool())
        return new ReadoutAccessible(label);
    return nullptr;
}

ReadoutAccessible::ReadoutAccessible(QLabel *label) : QAccessibleWidget(label, QAccessible::StaticText) {}

void ReadoutAccessible::name(QLabel *label, const QString &name)
{
    // The static local runs its initialiser once, so naming many labels still installs a single
    // factory.
    static const bool installed = [] {
        QAccessible::installFactory(make_readout);
        return true;
    }();
    Q_UNUSED(installed);
    label->setProperty(READOUT_PROPERTY, true);
    // Qt asks for a label's interface as soon as its text is set, so one made before the mark
    // may already be held; dropping it lets the next request come here.
    QAccessibleInterface *held = QAccessible::queryAccessibleInterface(label);
    // The cast fails for an interface that Qt made itself, so just that one is dropped; naming a
    // label again keeps its read-out interface.
    if (held && !dynamic_cast<ReadoutAccessible *>(held))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(held));
    label->setAccessibleName(name);
}

// Call it after the label has its new text, because that text is taken from the label here. The
// event reports the whole text as replaced from position 0.
void ReadoutAccessible::text_changed(QLabel *label, const QString &old_text)
{
    if (!label->property(READOUT_PROPERTY).toBool())
        return;
    QAccessibleTextUpdateEvent event(label, 0, old_text, label->text());
    QAccessible::updateAccessibility(&event);
}

QLabel *ReadoutAccessible::label() const
{
    return static_cast<QLabel *>(widget());
}

QString ReadoutAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return label()->text();
    return QAccessibleWidget::text(t);
}

QAccessible::State ReadoutAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    return s;
}

void *ReadoutAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The caller gets a bare void pointer, so the cast must pick the text-interface base first:
    // with two bases, it need not lie at the address of this object.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

// A read-out is not selectable and has no caret: its text is read, never edited.
void ReadoutAccessible::selection(int, int *start_offset, int *end_offset) const
{
    *start_offset = *end_offset = 0;
}

int ReadoutAccessible::selectionCount() const
{
    return 0;
}

void ReadoutAccessible::addSelection(int, int) {}

void ReadoutAccessible::removeSelection(int) {}

void ReadoutAccessible::setSelection(int, int, int) {}

int ReadoutAccessible::cursorPosition() const
{
    return 0;
}

void ReadoutAccessible::setCursorPosition(int) {}

QString ReadoutAccessible::text(int start_offset, int end_offset) const
{
    const QString shown = label()->text();
    // A negative or too large end means the end of the text, and the start is then held within 0
    // and that end. For "0002", (1, -1) gives "002", while (3, 1) gives an empty string.
    if (end_offset < 0 || end_offset > shown.size())
        end_offset = int(shown.size());
    start_offset = qBound(0, start_offset, end_offset);
    return shown.mid(start_offset, end_offset - start_offset);
}

int ReadoutAccessible::characterCount() const
{
    return int(label()->text().size());
}

// Repeats the label's layout for plain text: the contents rectangle less the margin, with the
// measured text aligned inside it.
QPointF ReadoutAccessible::text_origin() const
{
    const QLabel *l = label();
    const QFontMetricsF metrics(l->font());
    const QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    const QRect text =
        QStyle::alignedRect(l->layoutDirection(), l->alignment(), metrics.size(0, l->text()).toSize(), room);
    return text.topLeft();
}

QRect ReadoutAccessible::characterRect(int offset) const
{
    const QString shown = label()->text();
    if (offset < 0 || offset >= shown.size())
        return {};
    const QFontMetricsF metrics(label()->font());
    const QPointF origin = text_origin();
    // The character begins where the text before it ends: in "12.5", offset 2 lies the width of
    // "12" right of the origin.
    const QRectF rect(origin.x() + metrics.horizontalAdvance(shown.left(offset)), origin.y(),
                      metrics.horizontalAdvance(shown.at(offset)), metrics.height());
    return QRect(label()->mapToGlobal(rect.topLeft().toPoint()), rect.size().toSize());
}

int ReadoutAccessible::offsetAtPoint(const QPoint &point) const
{
    // The point is in screen coordinates, like the rectangles it is tested against. The first
    // match wins, and a point beside the text gives -1.
    for (int offset = 0; offset < characterCount(); ++offset) {
        if (characterRect(offset).contains(point))
            return offset;
    }
    return -1;
}

void ReadoutAccessible::scrollToSubstring(int, int) {}

QString ReadoutAccessible::attributes(int, int *start_offset, int *end_offset) const
{
    *start_offset = 0;
    *end_offset = characterCount();
    return {};
}

} // namespace lc::console
