#pragma once

#include <QAccessible>
#include <QAccessibleWidget>

class QLabel;

namespace lc::console {

// What assistive technology reads of a value read-out (a label that shows a reading or a state):
// its accessible name says what it is ("CH2 电流(mA)"), and what it shows stays readable as its
// value and through the text interface. A label's name is its text unless one is given; a given
// name alone would hide the changing text from a screen reader and from a test tool.
class ReadoutAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit ReadoutAccessible(QLabel *label);

    // Names the label and makes it a read-out.
    static void name(QLabel *label, const QString &name);
    // Tells assistive technology that a read-out now shows another text.
    static void text_changed(QLabel *label, const QString &old_text);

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
    QLabel *label() const;
    // Where the text begins in the label, in label coordinates.
    QPointF text_origin() const;
};

} // namespace lc::console
