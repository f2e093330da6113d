/*
 * Presents the traffic log to assistive tools as one long text, translating between character
 * offsets in that text and lines of the log. The shared state is a table of line ends kept in the
 * log: entry i is the offset just past line i's line feed. Queries go from an offset through the
 * table to a line, then to that line's text or rectangle. Changes come the other way: once the log
 * has changed, the static functions first cut the table where it went wrong, then send Qt an
 * event. Clearing takes two calls, one before the lines go and one after.
 */
#include "console/log/traffic_log_accessible.h"

#include "console/log/traffic_log.h"

#include <QFontMetricsF>

#include <algorithm>
#include <limits>

namespace lc::console {

namespace {

// One line as a text of its own, so Qt's own rules find characters, words and sentences in it:
// a unit never spans two log lines, and no rule ever looks at the whole log.
class LineText final : public QAccessibleTextInterface
{
public:
    explicit LineText(QString text) : _text(std::move(text)) {}

    // The boundary functions that text_by calls are inherited from Qt and work from text() and
    // characterCount(). The other overrides exist because the interface declares them pure
    // virtual, so they answer with nothing.
    void selection(int, int *start_offset, int *end_offset) const override
    {
        *start_offset = *end_offset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start_offset, int end_offset) const override
    {
        return _text.mid(start_offset, end_offset - start_offset);
    }
    int characterCount() const override { return int(_text.size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *start_offset, int *end_offset) const override
    {
        *start_offset = *end_offset = 0;
        return {};
    }

private:
    QString _text;
};

// The table counts in 64 bits while Qt's interface takes int. A larger offset is reported as
// 2147483647 instead of wrapping to a negative one.
int clamped(qint64 offset)
{
    return int(std::min<qint64>(offset, std::numeric_limits<int>::max()));
}

// Returning null tells Qt that this factory does not handle the object, so another factory or Qt's
// own interface can. The cast decides, not the class name, so classes derived from TrafficLog are
// covered too.
QAccessibleInterface *make_log_interface(const QString &, QObject *object)
{
    if (auto *log = qobject_cast<TrafficLog *>(object))
        return new TrafficLogAccessible(log);
    return nullptr;
}

} // namespace

TrafficLogAccessible::TrafficLogAccessible(TrafficLog *log)
    : QAccessibleWidget(log, QAccessible::EditableText)
{
}

void TrafficLogAccessible::install()
{
    // The static local runs the lambda at the first call only, so repeated calls still register
    // the factory once.
    static const bool installed = [] {
        QAccessible::installFactory(make_log_interface);
        return true;
    }();
    Q_UNUSED(installed);
}

// Qt makes the interface at the first request and hands out the same one afterwards. The result is
// null if something else answered for this log, so callers must test it.
TrafficLogAccessible *TrafficLogAccessible::of(TrafficLog &log)
{
    return dynamic_cast<TrafficLogAccessible *>(QAccessible::queryAccessibleInterface(&log));
}

TrafficLog *TrafficLogAccessible::log() const
{
    // The cast needs no check because the constructor accepts nothing but a TrafficLog.
    return static_cast<TrafficLog *>(widget());
}

// --- the table of line ends

qsizetype TrafficLogAccessible::line_count(const TrafficLog &log)
{
    return log._shown_count;
}

// Extends the table to cover the first lines of the log. Entries already present are taken as they
// stand, so whoever changes a line must cut the table there first. Creating the table also
// switches the change events on, since the notifying functions return while it is missing.
void TrafficLogAccessible::index_to(const TrafficLog &log, qsizetype lines)
{
    if (!log._accessible_ends)
        log._accessible_ends.emplace();
    std::vector<qint64> &ends = *log._accessible_ends;
    // The + 1 counts the line feed: lines "ab", "" and "cde" give the ends 3, 4 and 8.
    for (auto index = qsizetype(ends.size()); index < lines; ++index)
        ends.push_back((index > 0 ? ends.back() : 0) + log._lines.line(index).size() + 1);
}

qint64 TrafficLogAccessible::line_start(const TrafficLog &log, qsizetype index)
{
    if (index <= 0)
        return 0;
    index_to(log, index);
    return (*log._accessible_ends)[size_t(index - 1)];
}

qint64 TrafficLogAccessible::line_end(const TrafficLog &log, qsizetype index)
{
    index_to(log, index + 1);
    return (*log._accessible_ends)[size_t(index)];
}

// The line feed is added here, not stored in the line. It must match the + 1 in index_to, or
// offsets drift away from the text.
QString TrafficLogAccessible::line_text(const TrafficLog &log, qsizetype index)
{
    return log._lines.line(index) + QLatin1Char('\n');
}

qsizetype TrafficLogAccessible::line_of(qint64 offset) const
{
    const TrafficLog &l = *log();
    index_to(l, line_count(l));
    const std::vector<qint64> &ends = *l._accessible_ends;
    return qsizetype(std::upper_bound(ends.cbegin(), ends.cend(), offset) - ends.cbegin());
}

// --- what the log tells

void TrafficLogAccessible::lines_shown(TrafficLog &log, qsizetype shown_before)
{
    if (!log._accessible_ends)
        return; // nobody has read the text, so nobody holds a copy to keep up to date
    // A last line without its line feed may have been continued; its end is then wrong.
    std::vector<qint64> &ends = *log._accessible_ends;
    // The table still holds the last line's old length. With start 4 and end 8 the old size is 3;
    // if the line now has 5 characters, the continuation begins at offset 7 and the entry is
    // dropped, to be measured again.
    const qsizetype last = shown_before - 1;
    qint64 continued_from = -1; // where the continuation begins, if the last line was continued
    // A table that stops short of the last line has no old length to compare, so the line counts
    // as not continued.
    if (last >= 0 && qsizetype(ends.size()) > last) {
        const qint64 start = line_start(log, last);
        const qint64 old_size = ends[size_t(last)] - start - 1;
        if (log._lines.line(last).size() != old_size) {
            continued_from = start + old_size;
            ends.resize(size_t(last));
        }
    }
    // This comes after the cut, so the table stays right even when there is no interface to tell.
    TrafficLogAccessible *self = of(log);
    if (!self)
        return;
    const qsizetype count = line_count(log);
    QString inserted;
    qint64 position = 0;
    if (continued_from >= 0) {
        // Before the old last line feed, which now ends the newest line.
        position = continued_from;
        // If "cde" grew to "cdefg" and a line "h" followed, the insertion at offset 7 is "fg", a
        // line feed and "h". The line feed goes before each new line here, because the old one
        // closes the last.
        inserted = log._lines.line(last).mid(continued_from - line_start(log, last));
        for (qsizetype index = shown_before; index < count; ++index)
            inserted += QLatin1Char('\n') + log._lines.line(index);
    } else {
        position = line_start(log, shown_before);
        for (qsizetype index = shown_before; index < count; ++index)
            inserted += line_text(log, index);
    }
    if (inserted.isEmpty())
        return;
    QAccessibleTextInsertEvent insert(self, clamped(position), inserted);
    QAccessible::updateAccessibility(&insert);
    // With no current line the caret is at the end of the text, so each insertion moves it. Once
    // the operator is on a line, text added below leaves the caret where it was.
    if (log._current < 0) {
        QAccessibleTextCursorEvent caret(self, self->characterCount());
        QAccessible::updateAccessibility(&caret);
    }
}

void TrafficLogAccessible::line_replaced(TrafficLog &log, qsizetype index, const QString &old_text)
{
    if (!log._accessible_ends)
        return;
    std::vector<qint64> &ends = *log._accessible_ends;
    // Every end from the replaced line on may have shifted, so those entries go. The min keeps
    // resize from growing a shorter table with zeros.
    ends.resize(std::min(ends.size(), size_t(index)));
    if (TrafficLogAccessible *self = of(log)) {
        // The start depends only on entries before the line, which still hold. Neither text
        // includes the line feed, as it stays in place.
        QAccessibleTextUpdateEvent update(self, clamped(line_start(log, index)), old_text,
                                          log._lines.line(index));
        QAccessible::updateAccessibility(&update);
    }
}

// The removal event must carry the removed text, so it is copied while the lines still exist. If
// nobody has read the log, the cost of the copy is spared and the result is empty.
QString TrafficLogAccessible::text_before_clearing(TrafficLog &log)
{
    TrafficLogAccessible *self = log._accessible_ends ? of(log) : nullptr;
    return self ? self->text(0, self->characterCount()) : QString();
}

void TrafficLogAccessible::cleared(TrafficLog &log, const QString &removed)
{
    if (!log._accessible_ends)
        return;
    // Emptied, not reset: that the table exists marks the text as read, so lines arriving after
    // the clearing are still announced.
    log._accessible_ends->clear();
    if (removed.isEmpty())
        return;
    if (TrafficLogAccessible *self = of(log)) {
        QAccessibleTextRemoveEvent remove(self, 0, removed);
        QAccessible::updateAccessibility(&remove);
    }
}

// Call this after _anchor and _current are set, since both events take their offsets from them.
void TrafficLogAccessible::cursor_moved(TrafficLog &log)
{
    if (!log._accessible_ends)
        return;
    TrafficLogAccessible *self = of(log);
    if (!self)
        return;
    QAccessibleTextCursorEvent caret(self, self->cursorPosition());
    QAccessible::updateAccessibility(&caret);
    // Without a selection both ends go out as -1, not as the zeros selection() writes, which would
    // name a place in the text.
    int start = -1, end = -1;
    if (self->selectionCount() > 0)
        self->selection(0, &start, &end);
    QAccessibleTextSelectionEvent selection(self, start, end);
    QAccessible::updateAccessibility(&selection);
}

// --- the interface

QAccessible::State TrafficLogAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true; // an edit goes through the line's own editor, never through this text
    s.multiLine = true;
    s.selectableText = true;
    return s;
}

void *TrafficLogAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The class has two bases, so the cast to the text base must happen before the pointer becomes
    // void; a plain this could point at the wrong one.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

// The operator selects whole lines; the selection ends before the last line's line feed, as a
// copy does.
void TrafficLogAccessible::selection(int selection_index, int *start_offset, int *end_offset) const
{
    *start_offset = *end_offset = 0;
    const TrafficLog &l = *log();
    if (selection_index != 0 || l._anchor < 0)
        return;
    *start_offset = clamped(line_start(l, std::min(l._anchor, l._current)));
    *end_offset = clamped(line_end(l, std::max(l._anchor, l._current)) - 1);
}

int TrafficLogAccessible::selectionCount() const
{
    return log()->_anchor >= 0 ? 1 : 0;
}

void TrafficLogAccessible::addSelection(int start_offset, int end_offset)
{
    // There is at most one selection, so adding one replaces the one held.
    setSelection(0, start_offset, end_offset);
}

void TrafficLogAccessible::removeSelection(int selection_index)
{
    if (selection_index != 0)
        return;
    // This also drops the current line, which puts the caret back at the end.
    select_lines(-1, -1);
}

// Any offsets select the whole lines they touch.
void TrafficLogAccessible::setSelection(int selection_index, int start_offset, int end_offset)
{
    const qsizetype count = line_count(*log());
    if (selection_index != 0 || count == 0)
        return;
    // Both lines are held to count - 1 because line_of returns count for an offset at the very
    // end.
    const qsizetype first = std::min(line_of(std::min(start_offset, end_offset)), count - 1);
    // The end offset is exclusive, so the character before it decides: 0 to 3 selects only "ab",
    // although offset 3 is in the next line. The max keeps an empty range on the line it stands
    // in.
    const qsizetype last = std::min(line_of(std::max(start_offset, end_offset - 1)), count - 1);
    select_lines(first, std::max(first, last));
}

// Passing -1 twice clears the selection and the current line without scrolling. The fields are set
// first because cursor_moved reads them.
void TrafficLogAccessible::select_lines(qsizetype first, qsizetype last)
{
    TrafficLog &l = *log();
    l._anchor = first;
    l._current = last;
    if (last >= 0)
        l.scroll_to_show(last);
    l.viewport()->update();
    cursor_moved(l);
}

// At the end, where new lines arrive, until the operator moves to a line: then at its start, so
// a screen reader reads the line moved to.
int TrafficLogAccessible::cursorPosition() const
{
    const TrafficLog &l = *log();
    return l._current >= 0 ? clamped(line_start(l, l._current)) : characterCount();
}

void TrafficLogAccessible::setCursorPosition(int position)
{
    // Only an offset at or past the end, or an empty log, gives the line count. Other offsets are
    // passed on as a line, so the place within the line is lost.
    const qsizetype index = line_of(position);
    if (index >= line_count(*log()))
        select_lines(-1, -1); // back to the end
    else
        log()->move_current(index, false);
}

QString TrafficLogAccessible::text(int start_offset, int end_offset) const
{
    const TrafficLog &l = *log();
    const qint64 count = characterCount();
    // A negative end means the end of the text. The end is settled first and cannot be below 0, so
    // the bounds for clamping the start are in order.
    const qint64 end = end_offset < 0 ? count : std::min<qint64>(end_offset, count);
    const qint64 start = std::clamp<qint64>(start_offset, 0, end);
    QString text;
    // Only lines the range touches are read. For "ab", "" and "cde", the range 1 to 5 takes "b"
    // with its line feed, the empty line's line feed and "c".
    for (qsizetype index = line_of(start); index < line_count(l); ++index) {
        const qint64 line_from = line_start(l, index);
        if (line_from >= end)
            break;
        const qint64 from = std::max(start, line_from);
        const qint64 to = std::min(end, line_end(l, index));
        text += line_text(l, index).mid(from - line_from, to - from);
    }
    return text;
}

QString TrafficLogAccessible::text_by(Side side, int offset, QAccessible::TextBoundaryType boundary,
                                      int *start_offset, int *end_offset) const
{
    const TrafficLog &l = *log();
    const qsizetype count = line_count(l);
    // The offset is pulled into the text and both results start out equal to it, so an empty
    // answer comes with an empty range.
    offset = std::clamp(offset, 0, characterCount());
    *start_offset = *end_offset = offset;
    // Without boundaries the whole text is one unit, so nothing lies before or after it.
    if (boundary == QAccessible::NoBoundary) {
        if (side != Side::At)
            return {};
        *start_offset = 0;
        *end_offset = characterCount();
        return text(0, *end_offset);
    }
    const qsizetype at = line_of(offset);
    if (boundary == QAccessible::LineBoundary || boundary == QAccessible::ParagraphBoundary) {
        // At the very end of the text at equals count: At then finds nothing, while Before finds
        // the last line.
        const qsizetype index = side == Side::Before ? at - 1 : side == Side::After ? at + 1 : at;
        if (index < 0 || index >= count)
            return {};
        *start_offset = clamped(line_start(l, index));
        *end_offset = clamped(line_end(l, index));
        return line_text(l, index);
    }
    // Characters, words and sentences: found within the line, or in the line before or after
    // when the offset sits at the line's edge.
    const auto within = [&](qsizetype index, int local, Side in_line) -> QString {
        // Qt counts offsets from 0 within this one line, and base turns them back into offsets of
        // the whole text. The results are written only on a find, so a failed try leaves them
        // untouched for the next.
        const LineText line(line_text(l, index));
        const int base = clamped(line_start(l, index));
        int from = 0, to = 0;
        const QString found = in_line == Side::Before  ? line.textBeforeOffset(local, boundary, &from, &to)
                              : in_line == Side::After ? line.textAfterOffset(local, boundary, &from, &to)
                                                       : line.textAtOffset(local, boundary, &from, &to);
        if (!found.isEmpty()) {
            *start_offset = base + from;
            *end_offset = base + to;
        }
        return found;
    };
    const int local = offset - clamped(line_start(l, at));
    QString found = at < count ? within(at, local, side) : QString();
    // Starts behind the line feed of the line before, so that line's last unit is the one found.
    // This also serves an offset at the very end, where no line was searched above.
    if (found.isEmpty() && side == Side::Before && at > 0)
        found = within(at - 1, int(line_text(l, at - 1).size()), Side::Before);
    // Asks for the unit at offset 0, because the next line's first unit is itself what follows;
    // asking for the one after would skip it.
    if (found.isEmpty() && side == Side::After && at + 1 < count)
        found = within(at + 1, 0, Side::At);
    return found;
}

QString TrafficLogAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary,
                                               int *start_offset, int *end_offset) const
{
    return text_by(Side::Before, offset, boundary, start_offset, end_offset);
}

QString TrafficLogAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundary,
                                              int *start_offset, int *end_offset) const
{
    return text_by(Side::After, offset, boundary, start_offset, end_offset);
}

QString TrafficLogAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundary,
                                           int *start_offset, int *end_offset) const
{
    return text_by(Side::At, offset, boundary, start_offset, end_offset);
}

int TrafficLogAccessible::characterCount() const
{
    const TrafficLog &l = *log();
    const qsizetype count = line_count(l);
    // Measuring the last line creates the table if need be, so asking for the count already
    // switches the change events on. An empty log gives 0 and creates none.
    return count > 0 ? clamped(line_end(l, count - 1)) : 0;
}

// Only lines in view have a place on screen. A line feed sits just after its line's last character.
QRect TrafficLogAccessible::characterRect(int offset) const
{
    const TrafficLog &l = *log();
    const qsizetype index = line_of(offset);
    if (index >= line_count(l))
        return {};
    const QRect line = l.line_rect(index);
    if (line.isEmpty())
        return {};
    const QStringList rows = l.rows(index);
    const int row_height = line.height() / int(rows.size());
    qint64 column = offset - line_start(l, index);
    int row = 0;
    // Walks down the wrapped rows but never leaves the last one. With rows of 10, 10 and 4
    // characters, column 13 becomes row 1, column 3, and the line feed at column 24 becomes row 2,
    // column 4.
    while (row + 1 < rows.size() && column >= rows.at(row).size()) {
        column -= rows.at(row).size();
        ++row;
    }
    const QFontMetricsF metrics(l.font());
    const QString &shown = rows.at(row);
    const qreal x = line.left() + metrics.horizontalAdvance(shown.left(column));
    // The line feed has no character in the row to measure, so it gets a width of 1.
    const qreal width = column < shown.size() ? metrics.horizontalAdvance(shown.at(column)) : 1;
    const QRectF rect(x, line.top() + row * row_height, width, row_height);
    return {l.viewport()->mapToGlobal(rect.topLeft().toPoint()), rect.size().toSize()};
}

int TrafficLogAccessible::offsetAtPoint(const QPoint &point) const
{
    const TrafficLog &l = *log();
    const QPoint pos = l.viewport()->mapFromGlobal(point);
    const qsizetype index = l.line_at(pos);
    if (index < 0)
        return -1;
    const QRect line = l.line_rect(index);
    const QStringList rows = l.rows(index);
    // The division can leave pixels below the last row: 50 pixels over 3 rows make 16 each, and y
    // 49 would give row 3 without the clamp.
    const int row =
        std::clamp((pos.y() - line.top()) / (line.height() / int(rows.size())), 0, int(rows.size()) - 1);
    qint64 offset = line_start(l, index);
    for (int r = 0; r < row; ++r)
        offset += rows.at(r).size();
    const QFontMetricsF metrics(l.font());
    qreal x = line.left();
    // Stops at the first character whose right edge is beyond the point. A point to the right of
    // the last row ends on the line feed.
    for (const QChar c : rows.at(row)) {
        const qreal advance = metrics.horizontalAdvance(c);
        if (pos.x() < x + advance)
            break;
        x += advance;
        ++offset;
    }
    return clamped(offset);
}

void TrafficLogAccessible::scrollToSubstring(int start_index, int)
{
    const qsizetype count = line_count(*log());
    // Only the start counts, since scrolling works by whole lines. The min covers a start at the
    // end of the text.
    if (count > 0)
        log()->scroll_to_show(std::min(line_of(start_index), count - 1));
}

QString TrafficLogAccessible::attributes(int offset, int *start_offset, int *end_offset) const
{
    // No formatting is reported, so one run without attributes spans the whole text.
    Q_UNUSED(offset);
    *start_offset = 0;
    *end_offset = characterCount();
    return {};
}

} // namespace lc::console
