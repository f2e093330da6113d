/*
 * Presents the whole notice to assistive technology in place of the slice that the label shows.
 * serve installs a factory that answers only for labels whose parent is a NoticeTicker, and the
 * interface it makes asks that ticker for the notice on each call, keeping no copy that could go
 * stale. Text and length come from that one source, while selection and caret calls get empty
 * answers.
 */
#include "notices/notice_line_accessible.h"

#include "notices/notice_ticker.h"

#include <QLabel>

namespace lc::notices {

namespace {

// Looks at the direct parent only, so a label moved into a nested container would no longer count
// as the notice line.
const NoticeTicker *ticker_of(const QObject *label)
{
    return qobject_cast<const NoticeTicker *>(label->parent());
}

QAccessibleInterface *make_notice_line(const QString &, QObject *object)
{
    auto *label = qobject_cast<QLabel *>(object);
    if (label && ticker_of(label))
        return new NoticeLineAccessible(label);
    // Null lets Qt go on to its other factories, so other widgets keep their usual interfaces.
    return nullptr;
}

} // namespace

NoticeLineAccessible::NoticeLineAccessible(QLabel *label) : QAccessibleWidget(label, QAccessible::StaticText)
{
}

// The label must already be a child of the ticker, and the ticker's own constructor body must have
// begun, or the factory would not recognise the parent.
void NoticeLineAccessible::serve(QLabel *label)
{
    // Factories are global to the process, so the static installs this one once, however many
    // tickers are made.
    static const bool installed = [] {
        QAccessible::installFactory(make_notice_line);
        return true;
    }();
    Q_UNUSED(installed);
    QAccessibleInterface *held = QAccessible::queryAccessibleInterface(label);
    // Qt caches one interface per object. One of another class, made before the factory was
    // installed, would stay in use, so it is deleted and the next query builds the right one.
    if (held && !dynamic_cast<NoticeLineAccessible *>(held))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(held));
}

QString NoticeLineAccessible::notice() const
{
    const NoticeTicker *ticker = ticker_of(object());
    return ticker ? ticker->notice() : QString();
}

QString NoticeLineAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return notice();
    return QAccessibleWidget::text(t);
}

QAccessible::State NoticeLineAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    return s;
}

void *NoticeLineAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    // The text interface is the second base and lies at another address than the first, so the
    // cast above is needed before the pointer becomes void.
    return QAccessibleWidget::interface_cast(type);
}

// The notice is read, never edited or selected, and has no caret.
void NoticeLineAccessible::selection(int, int *start_offset, int *end_offset) const
{
    *start_offset = *end_offset = 0;
}

int NoticeLineAccessible::selectionCount() const
{
    return 0;
}

void NoticeLineAccessible::addSelection(int, int) {}

void NoticeLineAccessible::removeSelection(int) {}

void NoticeLineAccessible::setSelection(int, int, int) {}

int NoticeLineAccessible::cursorPosition() const
{
    return 0;
}

void NoticeLineAccessible::setCursorPosition(int) {}

QString NoticeLineAccessible::text(int start_offset, int end_offset) const
{
    const QString whole = notice();
    // A negative or too large end means the end of the notice, and the start is then held between
    // 0 and that end. With 10 characters, (4, -1) gives the last six and (12, 3) gives an empty
    // text.
    if (end_offset < 0 || end_offset > whole.size())
        end_offset = int(whole.size());
    start_offset = qBound(0, start_offset, end_offset);
    return whole.mid(start_offset, end_offset - start_offset);
}

int NoticeLineAccessible::characterCount() const
{
    return int(notice().size());
}

// Where a character of the notice stands changes with every step of the scroll, and most of a long
// notice is out of view: no place on screen is given for any of it.
QRect NoticeLineAccessible::characterRect(int) const
{
    return {};
}

int NoticeLineAccessible::offsetAtPoint(const QPoint &) const
{
    // No character is ever reported under a point, in keeping with the empty rectangles above.
    return -1;
}

void NoticeLineAccessible::scrollToSubstring(int, int) {}

QString NoticeLineAccessible::attributes(int, int *start_offset, int *end_offset) const
{
    *start_offset = 0;
    *end_offset = characterCount();
    // The whole notice is reported as a single run without attributes, whichever offset is asked
    // about.
    return {};
}

} // namespace lc::notices
