#pragma once

#include "console/log/log_lines.h"
#include "console/look/glyph_row.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QVarLengthArray>

#include <array>
#include <limits>
#include <optional>
#include <vector>

class QLineEdit;

namespace lc::console {

class FrameClock;

// The traffic log: a view over a compact line store, so that a shift's millions of lines cost
// tens of bytes each and an append costs the same at any length. Only the lines in view are ever
// decoded and wrapped; the scroll bar counts lines, not pixels. Appends reach the store at once
// and the view once per display frame, on the same tick as the controls: one scroll-range update,
// one scroll to the end and one repaint per batch, since at the link's rate a repaint per line
// would cost more than everything else the window does. Nothing is ever dropped: the log has no
// length limit.
//
// The operator selects whole lines (mouse, Shift with the arrow and page keys, Ctrl+A) and copies
// them (Ctrl+C or the context menu). A double-click or F2 edits a line in place; the edit is what
// is shown, copied and saved from then on. While a line is edited or the mouse button is held in
// the log, batches do not move the view, so the operator does not lose the line under the hand.
//
// Assistive technology reads the lines as one text (see TrafficLogAccessible).
class TrafficLog : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit TrafficLog(FrameClock &clock, QWidget *parent = nullptr);

    void append_text(const QString &text);
    // Brings what was appended into view; called on each tick of the frame clock.
    void flush_pending();
    QString full_text() const;
    void clear_all();
    qsizetype line_count() const { return _lines.size(); }
    const LogLines &lines() const { return _lines; }

    // The line under a point of the viewport, or -1 where there is none.
    qsizetype line_at(QPoint pos) const;
    // Where a line is shown in the viewport; empty when it is out of view.
    QRect line_rect(qsizetype index) const;
    // The line as it is shown, row by row.
    QStringList rows(qsizetype index) const;
    // The selected lines, one per text line.
    QString selected_text() const;
    void select_all();
    void copy() const;
    void edit_line(qsizetype index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TrafficLogAccessible;

    // Where each row of a line begins, in characters.
    using RowStarts = QVarLengthArray<qsizetype, 4>;
    struct ShownLine
    {
        qsizetype index;
        int top;
        QString text;
        RowStarts rows;
    };

    void take_font();
    // The advance of a character beyond ASCII, measured once.
    qreal advance(char32_t c) const;
    RowStarts wrap(QStringView text) const;
    int line_height(qsizetype index) const;
    int text_height() const;
    // The first line from which the lines down to last fit in the view (last itself at least).
    qsizetype first_fitting(qsizetype last) const;
    std::vector<ShownLine> shown_lines() const;
    void update_scroll_range();
    void scroll_to_end();
    void scroll_to_show(qsizetype index);
    bool at_end() const;
    // At the end of a log longer than the view, the newest line sits at the bottom.
    bool bottom_aligned() const;
    void move_current(qsizetype to, bool extend);
    void select_at(QPoint pos, bool extend);
    void drag_scroll();
    void place_editor();
    void close_editor(bool keep);

    LogLines _lines;
    bool _unshown = false;
    qsizetype _shown_count = 0; // the lines the view has taken in: those up to the last batch
    bool _moving_by_batch = false;

    std::array<qreal, 128> _ascii_advance{};
    std::optional<GlyphRow> _glyph_row; // the rows' face, for drawing without a layout
    mutable QHash<char32_t, qreal> _advance;
    int _row_height = 1;

    qsizetype _anchor = -1; // the selection runs from _anchor to _current, both included
    qsizetype _current = -1;
    bool _dragging = false;
    QPoint _drag_pos;
    QTimer _drag_timer;
    FrameClock &_clock;
    qint64 _flushed_ms = std::numeric_limits<qint64>::min() / 2; // when lines were last taken in

    QPointer<QLineEdit> _editor;
    qsizetype _edited = -1;

    // Where each line ends in the text assistive technology reads; none until one reads it.
    mutable std::optional<std::vector<qint64>> _accessible_ends;
};

} // namespace lc::console
