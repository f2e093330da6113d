#include "console/log/traffic_log.h"

#include "console/app/frame_clock.h"
#include "console/app/guarded_slot.h"
#include "console/log/traffic_log_accessible.h"
#include "console/look/cached_backdrop.h"
#include "console/look/look.h"
#include "console/look/steady_scroll_bar.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <limits>

namespace lc::console {

// Around the text, as a text document leaves it.
static constexpr int MARGIN = 4;
// The pace at which the view follows the mouse dragged past its edge.
static constexpr int DRAG_SCROLL_MS = 50;

TrafficLog::TrafficLog(FrameClock &clock, QWidget *parent) : QAbstractScrollArea(parent), _clock(clock)
{
    TrafficLogAccessible::install();
    QFont font = latin_mono_font(9);
    // Rows are cut by adding up single advances; without kerning they add up to what is drawn.
    font.setKerning(false);
    setFont(font); // takes the font's measures, unless it is the font the log already had
    if (!_glyph_row)
        take_font();
    setFocusPolicy(Qt::StrongFocus);
    // The paint covers every pixel itself; a background filled first would be drawn twice.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);          // lines wrap instead
    setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical, this)); // its range grows every frame
    // A bar that came and went would change the width, hence the rows, hence the need for the bar.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalScrollBar()->setSingleStep(1);
    CachedBackdrop::keep_for(verticalScrollBar()); // it moves with every batch of lines
    setMinimumHeight(_row_height * 14 + 2 * frameWidth() + 2 * MARGIN);
    connect(&clock, &FrameClock::ticked, this, guarded([this] {
        // Other parts tick the clock too; the log keeps to its frame.
        if (!_unshown)
            return;
        if (const qint64 due = FrameClock::frame_end(_flushed_ms); _clock.now_ms() < due)
            return _clock.run_until(due);
        flush_pending();
    }));
    _drag_timer.setInterval(DRAG_SCROLL_MS);
    connect(&_drag_timer, &QTimer::timeout, this, guarded(this, &TrafficLog::drag_scroll));
}

void TrafficLog::take_font()
{
    const QFontMetricsF metrics(font());
    for (char32_t c = 0; c < _ascii_advance.size(); ++c)
        _ascii_advance[c] = metrics.horizontalAdvance(QChar(char16_t(c)));
    _advance.clear();
    _row_height = QFontMetrics(font()).lineSpacing();
    _glyph_row.emplace(font());
}

qreal TrafficLog::advance(char32_t c) const
{
    auto known = _advance.constFind(c);
    if (known == _advance.cend())
        known = _advance.insert(c, QFontMetricsF(font()).horizontalAdvance(QString::fromUcs4(&c, 1)));
    return *known;
}

// Cuts at the character where the width runs out, so "[RX] " stays with the reply it tags (a
// word wrap would leave the tag alone on its row). Every row holds at least one character.
TrafficLog::RowStarts TrafficLog::wrap(QStringView text) const
{
    const qreal width = viewport()->width() - 2 * MARGIN;
    RowStarts starts{0};
    qreal x = 0;
    for (qsizetype at = 0; at < text.size();) {
        char32_t c = text[at].unicode();
        qsizetype units = 1;
        if (QChar::isHighSurrogate(c) && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[at], text[at + 1]);
            units = 2;
        }
        const qreal a = c < _ascii_advance.size() ? _ascii_advance[c] : advance(c);
        if (x + a > width && at > starts.back()) {
            starts.append(at);
            x = 0;
        }
        x += a;
        at += units;
    }
    return starts;
}

int TrafficLog::line_height(qsizetype index) const
{
    return int(wrap(_lines.line(index)).size()) * _row_height;
}

int TrafficLog::text_height() const
{
    return viewport()->height() - 2 * MARGIN;
}

qsizetype TrafficLog::first_fitting(qsizetype last) const
{
    qsizetype first = last;
    for (int room = text_height() - line_height(last); first > 0; --first) {
        room -= line_height(first - 1);
        if (room < 0)
            break;
    }
    return first;
}

bool TrafficLog::at_end() const
{
    const QScrollBar *bar = verticalScrollBar();
    return bar->value() == bar->maximum();
}

bool TrafficLog::bottom_aligned() const
{
    return at_end() && verticalScrollBar()->value() > 0;
}

// The bar's value is the line at the top. At its maximum the newest line sits at the bottom
// instead, with the line above it cut at the top edge as needed.
std::vector<TrafficLog::ShownLine> TrafficLog::shown_lines() const
{
    std::vector<ShownLine> shown;
    if (bottom_aligned()) {
        int top = viewport()->height() - MARGIN;
        for (qsizetype index = _shown_count - 1; index >= 0 && top > 0; --index) {
            ShownLine line{index, 0, _lines.line(index), {}};
            line.rows = wrap(line.text);
            top -= int(line.rows.size()) * _row_height;
            line.top = top;
            shown.push_back(std::move(line));
        }
        std::reverse(shown.begin(), shown.end());
        return shown;
    }
    for (qsizetype index = verticalScrollBar()->value(), top = MARGIN;
         index < _shown_count && top < viewport()->height(); ++index) {
        ShownLine line{index, int(top), _lines.line(index), {}};
        line.rows = wrap(line.text);
        top += line.rows.size() * _row_height;
        shown.push_back(std::move(line));
    }
    return shown;
}

void TrafficLog::update_scroll_range()
{
    QScrollBar *bar = verticalScrollBar();
    const qsizetype last_top = _shown_count > 0 ? first_fitting(_shown_count - 1) : 0;
    bar->setRange(0, int(std::min<qsizetype>(last_top, std::numeric_limits<int>::max())));
    bar->setPageStep(std::max(1, text_height() / _row_height));
}

void TrafficLog::scroll_to_end()
{
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(bar->maximum());
}

void TrafficLog::scroll_to_show(qsizetype index)
{
    QScrollBar *bar = verticalScrollBar();
    if (index <= bar->value()) {
        bar->setValue(int(index));
        return;
    }
    const QRect shown = line_rect(index);
    if (!shown.isEmpty() && shown.bottom() < viewport()->height() - MARGIN)
        return;
    bar->setValue(int(first_fitting(index)));
}

void TrafficLog::append_text(const QString &text)
{
    _lines.append(text);
    _unshown = true;
    _clock.run();
}

void TrafficLog::flush_pending()
{
    if (!_unshown)
        return;
    _unshown = false;
    _flushed_ms = _clock.now_ms();
    const qsizetype shown_before = _shown_count;
    const bool was_bottom_aligned = bottom_aligned();
    _shown_count = _lines.size();
    TrafficLogAccessible::lines_shown(*this, shown_before);
    _moving_by_batch = true;
    update_scroll_range();
    const bool follow = !_dragging && !_editor;
    if (follow)
        scroll_to_end();
    _moving_by_batch = false;
    place_editor(); // the line under the editor moves when the view stops being bottom-aligned
    // Following the end, the lines in view move up by the height of the new ones: moving the
    // pixels leaves only the new lines to draw, where drawing every line in view would cost the
    // most of all the window does at the link's full rate.
    if (follow && was_bottom_aligned && bottom_aligned()) {
        int shift = 0;
        for (qsizetype index = shown_before; index < _shown_count && shift < viewport()->height(); ++index)
            shift += line_height(index);
        if (shift < viewport()->height()) {
            // The bottom margin stays where it is: moved along, it would cover the top of the
            // first new line, which a face with tight line spacing draws into.
            viewport()->scroll(0, -shift, QRect(0, 0, viewport()->width(), viewport()->height() - MARGIN));
            return;
        }
    }
    viewport()->update();
}

QString TrafficLog::full_text() const
{
    return _lines.snapshot().text();
}

void TrafficLog::clear_all()
{
    close_editor(false);
    const QString removed = TrafficLogAccessible::text_before_clearing(*this);
    _unshown = false;
    _lines.clear();
    _shown_count = 0;
    _anchor = _current = -1;
    TrafficLogAccessible::cleared(*this, removed);
    update_scroll_range();
    viewport()->update();
}

qsizetype TrafficLog::line_at(QPoint pos) const
{
    for (const ShownLine &line : shown_lines()) {
        if (pos.y() >= line.top && pos.y() < line.top + line.rows.size() * _row_height)
            return line.index;
    }
    return -1;
}

QRect TrafficLog::line_rect(qsizetype index) const
{
    for (const ShownLine &line : shown_lines()) {
        if (line.index == index)
            return {MARGIN, line.top, viewport()->width() - 2 * MARGIN, int(line.rows.size()) * _row_height};
    }
    return {};
}

template <typename Starts> static QStringList split_rows(const QString &text, const Starts &starts)
{
    QStringList rows;
    for (qsizetype row = 0; row < starts.size(); ++row) {
        const qsizetype end = row + 1 < starts.size() ? starts[row + 1] : text.size();
        rows << text.mid(starts[row], end - starts[row]);
    }
    return rows;
}

QStringList TrafficLog::rows(qsizetype index) const
{
    const QString text = _lines.line(index);
    return split_rows(text, wrap(text));
}

QString TrafficLog::selected_text() const
{
    if (_anchor < 0)
        return {};
    const qsizetype first = std::min(_anchor, _current);
    QString text;
    for (qsizetype index = first; index <= std::max(_anchor, _current); ++index) {
        if (index > first)
            text += QLatin1Char('\n');
        text += _lines.line(index);
    }
    return text;
}

void TrafficLog::select_all()
{
    if (_shown_count == 0)
        return;
    _anchor = 0;
    _current = _shown_count - 1;
    viewport()->update();
    TrafficLogAccessible::cursor_moved(*this);
}

void TrafficLog::copy() const
{
    if (_anchor >= 0)
        QGuiApplication::clipboard()->setText(selected_text());
}

void TrafficLog::move_current(qsizetype to, bool extend)
{
    if (!extend || _anchor < 0)
        _anchor = to;
    _current = to;
    scroll_to_show(to);
    viewport()->update();
    TrafficLogAccessible::cursor_moved(*this);
}

// Above the first line shown picks that line, below the last the last one, so a drag past the
// edge keeps extending the selection.
void TrafficLog::select_at(QPoint pos, bool extend)
{
    const std::vector<ShownLine> shown = shown_lines();
    if (shown.empty())
        return;
    const auto below = std::find_if(shown.cbegin(), shown.cend(), [&](const ShownLine &line) {
        return pos.y() < line.top + line.rows.size() * _row_height;
    });
    move_current(below == shown.cend() ? shown.back().index : below->index, extend);
}

void TrafficLog::drag_scroll()
{
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(bar->value() + (_drag_pos.y() < 0 ? -1 : 1));
    select_at(_drag_pos, true);
}

void TrafficLog::edit_line(qsizetype index)
{
    close_editor(true);
    if (index < 0 || index >= _shown_count)
        return;
    move_current(index, false);
    _edited = index;
    _editor = new QLineEdit(_lines.line(index), viewport());
    _editor->setFrame(false);
    QPalette colours = _editor->palette();
    colours.setColor(QPalette::Base, QColor(colours::LOG_BACKGROUND));
    colours.setColor(QPalette::Text, Qt::white);
    _editor->setPalette(colours);
    _editor->installEventFilter(this);
    connect(_editor, &QLineEdit::editingFinished, this, guarded([this] { close_editor(true); }));
    place_editor();
    _editor->show();
    _editor->setFocus();
}

void TrafficLog::place_editor()
{
    if (!_editor)
        return;
    const QRect line = line_rect(_edited);
    const int height = std::max(_row_height, _editor->sizeHint().height());
    // Out of view, the editor waits above the viewport, where the viewport clips it.
    _editor->setGeometry(line.isEmpty() ? QRect(0, -height, viewport()->width(), height)
                                        : QRect(line.left(), line.top(), line.width(), height));
}

void TrafficLog::close_editor(bool keep)
{
    if (!_editor)
        return;
    // Cleared first: hiding the editor takes its focus, which finishes its editing once more.
    QLineEdit *editor = _editor;
    _editor = nullptr;
    if (keep && editor->text() != _lines.line(_edited)) {
        const QString old_text = _lines.line(_edited);
        _lines.replace(_edited, editor->text());
        TrafficLogAccessible::line_replaced(*this, _edited, old_text);
    }
    if (editor->hasFocus())
        setFocus();
    editor->hide();
    editor->deleteLater();
    _edited = -1;
    viewport()->update();
}

bool TrafficLog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _editor && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        close_editor(false);
        return true;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void TrafficLog::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QRect dirty = event->rect();
    painter.fillRect(dirty, QColor(colours::LOG_BACKGROUND));
    const qsizetype first_selected = std::min(_anchor, _current);
    const qsizetype last_selected = std::max(_anchor, _current);
    const int ascent = QFontMetrics(font()).ascent();
    for (const ShownLine &line : shown_lines()) {
        const int height = int(line.rows.size()) * _row_height;
        if (line.top + height <= dirty.top() || line.top > dirty.bottom())
            continue;
        const bool selected =
            first_selected >= 0 && line.index >= first_selected && line.index <= last_selected;
        if (selected)
            painter.fillRect(0, line.top, viewport()->width(), height, palette().highlight());
        painter.setPen(selected ? palette().color(QPalette::HighlightedText) : QColor(colours::LOG_TEXT));
        int baseline = line.top + ascent;
        for (const QString &row : split_rows(line.text, line.rows)) {
            _glyph_row->draw(painter, QPointF(MARGIN, baseline), row);
            baseline += _row_height;
        }
        if (line.index == _current && hasFocus())
            painter.fillRect(1, line.top, 2, height, Qt::white);
    }
}

void TrafficLog::resizeEvent(QResizeEvent *event)
{
    const bool was_at_end = at_end();
    QAbstractScrollArea::resizeEvent(event);
    update_scroll_range();
    if (was_at_end)
        scroll_to_end();
    place_editor();
}

void TrafficLog::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        take_font();
        update_scroll_range();
        viewport()->update();
    }
}

void TrafficLog::scrollContentsBy(int, int)
{
    if (_moving_by_batch)
        return; // the batch redraws what it moved
    viewport()->update();
    place_editor();
}

void TrafficLog::keyPressEvent(QKeyEvent *event)
{
    if (_shown_count == 0)
        return QAbstractScrollArea::keyPressEvent(event);
    const qsizetype last = _shown_count - 1;
    const qsizetype from = _current >= 0 ? _current : last;
    const qsizetype page = verticalScrollBar()->pageStep();
    struct Move
    {
        QKeySequence::StandardKey key;
        qsizetype to;
        bool extend;
    };
    const Move moves[] = {
        {QKeySequence::MoveToPreviousLine, from - 1, false},
        {QKeySequence::SelectPreviousLine, from - 1, true},
        {QKeySequence::MoveToNextLine, from + 1, false},
        {QKeySequence::SelectNextLine, from + 1, true},
        {QKeySequence::MoveToPreviousPage, from - page, false},
        {QKeySequence::SelectPreviousPage, from - page, true},
        {QKeySequence::MoveToNextPage, from + page, false},
        {QKeySequence::SelectNextPage, from + page, true},
        {QKeySequence::MoveToStartOfDocument, 0, false},
        {QKeySequence::SelectStartOfDocument, 0, true},
        {QKeySequence::MoveToEndOfDocument, last, false},
        {QKeySequence::SelectEndOfDocument, last, true},
    };
    for (const Move &move : moves) {
        if (event->matches(move.key))
            return move_current(std::clamp<qsizetype>(move.to, 0, last), move.extend);
    }
    if (event->matches(QKeySequence::SelectAll))
        return select_all();
    if (event->matches(QKeySequence::Copy))
        return guarded(this, &TrafficLog::copy)();
    if (event->key() == Qt::Key_F2 && _current >= 0)
        return edit_line(_current);
    QAbstractScrollArea::keyPressEvent(event);
}

void TrafficLog::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        _dragging = true;
        _drag_pos = pos;
        select_at(pos, event->modifiers().testFlag(Qt::ShiftModifier));
    } else if (event->button() == Qt::RightButton) {
        // A right click on a line outside the selection selects it, so the menu copies what was
        // clicked.
        const qsizetype index = line_at(pos);
        if (index >= 0 && (index < std::min(_anchor, _current) || index > std::max(_anchor, _current)))
            move_current(index, false);
    }
}

void TrafficLog::mouseMoveEvent(QMouseEvent *event)
{
    if (!_dragging)
        return;
    _drag_pos = event->position().toPoint();
    if (_drag_pos.y() < 0 || _drag_pos.y() >= viewport()->height()) {
        if (!_drag_timer.isActive())
            _drag_timer.start();
        return;
    }
    _drag_timer.stop();
    select_at(_drag_pos, true);
}

void TrafficLog::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    _dragging = false;
    _drag_timer.stop();
}

void TrafficLog::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const qsizetype index = line_at(event->position().toPoint());
    if (index >= 0)
        edit_line(index);
}

void TrafficLog::contextMenuEvent(QContextMenuEvent *event)
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Qt's own texts of a text view's menu: the menu reads as the log's always did, and follows
    // Qt's translation when one is installed.
    const auto add = [&](const char *text, QKeySequence::StandardKey key, bool enabled, auto action) {
        QAction *item = menu->addAction(QCoreApplication::translate("QWidgetTextControl", text));
        item->setShortcut(key);
        item->setEnabled(enabled);
        connect(item, &QAction::triggered, this, guarded(this, action));
    };
    add("&Copy", QKeySequence::Copy, _anchor >= 0, &TrafficLog::copy);
    add("Select All", QKeySequence::SelectAll, _shown_count > 0, &TrafficLog::select_all);
    menu->popup(event->globalPos());
}

void TrafficLog::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TrafficLog::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // A release that went elsewhere (a dialog opened during the drag) must not stop the view
    // from following the end for good.
    _dragging = false;
    _drag_timer.stop();
    viewport()->update();
}

} // namespace lc::console
