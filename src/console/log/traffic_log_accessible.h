#pragma once

#include <QAccessible>
#include <QAccessibleWidget>

#include <vector>

namespace lc::console {

class TrafficLog;

// The traffic log as assistive technology reads it: one text of the lines the view has taken in,
// each ending with a line feed, the caret at the end (or at the start of the line the operator
// moved to), the selected lines as the selection. New lines are announced as one insertion per
// display frame, when the view takes them in, never one per line.
//
// Character offsets are counted from a table of line ends built when the text is first read, and
// changes are told only from then on: a reader that never read the text holds no copy to keep up
// to date. A window that no assistive tool reads pays nothing; one that does pays once per line.
class TrafficLogAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit TrafficLogAccessible(TrafficLog *log);

    // Makes the log's interface this one; the log calls it before anything can ask.
    static void install();
    // What the log tells assistive technology; each returns at once while nobody read the text.
    static void lines_shown(TrafficLog &log, qsizetype shown_before);
    static void line_replaced(TrafficLog &log, qsizetype index, const QString &old_text);
    static QString text_before_clearing(TrafficLog &log);
    static void cleared(TrafficLog &log, const QString &removed);
    static void cursor_moved(TrafficLog &log);

    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    void selection(int selection_index, int *start_offset, int *end_offset) const override;
    int selectionCount() const override;
    void addSelection(int start_offset, int end_offset) override;
    void removeSelection(int selection_index) override;
    void setSelection(int selection_index, int start_offset, int end_offset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int start_offset, int end_offset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int *start_offset,
                             int *end_offset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int *start_offset,
                            int *end_offset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int *start_offset,
                         int *end_offset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int start_index, int end_index) override;
    QString attributes(int offset, int *start_offset, int *end_offset) const override;

private:
    enum class Side { Before, At, After };

    static TrafficLogAccessible *of(TrafficLog &log);
    TrafficLog *log() const;
    // The table of line ends lives in the log, which forgets what its changes make wrong even
    // while nothing listens; these read and extend it.
    static qsizetype line_count(const TrafficLog &log);
    static void index_to(const TrafficLog &log, qsizetype lines);
    static qint64 line_start(const TrafficLog &log, qsizetype index);
    static qint64 line_end(const TrafficLog &log, qsizetype index);   // after its line feed
    static QString line_text(const TrafficLog &log, qsizetype index); // with its line feed
    // The line an offset falls in; line_count() at the very end.
    qsizetype line_of(qint64 offset) const;
    QString text_by(Side side, int offset, QAccessible::TextBoundaryType boundary, int *start_offset,
                    int *end_offset) const;
    void select_lines(qsizetype first, qsizetype last);
};

} // namespace lc::console
