#pragma once

#include <QAccessibleWidget>

class QComboBox;

namespace lc::console {

// What assistive technology meets in a selector of the console. On Linux a screen reader takes a
// combo box's name to be the text it shows and looks for what it sets in its labels and its
// description, so the accessible name given to a selector ("CH1 电平反转") would never be heard:
// the four inversion selectors in a row would all read "0000". There the name travels as the
// description too, read from the name each time it is asked for, so it cannot fall behind; where
// the name is what a screen reader says first, the description stays the one given. The line edit
// that shows a read-only selector's text is how it draws, not something the operator can type
// into: it stays out of the tree, so no unnamed entry appears inside each selector.
class SelectorAccessible : public QAccessibleWidget
{
public:
    explicit SelectorAccessible(QComboBox *combo);

    // Makes the selector's interface this one, also when Qt made its own while the combo box was
    // being built.
    static void serve(QComboBox *combo);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

    QStringList actionNames() const override;
    void doAction(const QString &action_name) override;

private:
    QComboBox *combo() const;
};

} // namespace lc::console
