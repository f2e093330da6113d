#pragma once

#include <QAccessible>
#include <QAccessibleWidget>

class QLabel;

namespace lc::notices {

// What assistive technology reads of the notice line: a fixed name that says it is the notice line,
// and the whole notice as its value and text. The label shows a slice that moves on a character at
// each step; read from the label, the name would change with every step and never hold the notice.
class NoticeLineAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit NoticeLineAccessible(QLabel *label);

    // Makes the ticker's label the notice line for assistive technology.
    static void serve(QLabel *label);

    QString text(QAccessible::Text t) const override;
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
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int start_index, int end_index) override;
    QString attributes(int offset, int *start_offset, int *end_offset) const override;

private:
    QString notice() const;
};

} // namespace lc::notices
