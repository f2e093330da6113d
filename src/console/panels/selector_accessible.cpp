#include "console/panels/selector_accessible.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>

namespace lc::console {

namespace {

// Marks the combo boxes the factory serves; every other one keeps Qt's own interface.
const char SELECTOR_PROPERTY[] = "lc_selector";

QAccessibleInterface *make_selector(const QString &, QObject *object)
{
    auto *combo = qobject_cast<QComboBox *>(object);
    if (combo && combo->property(SELECTOR_PROPERTY).toBool())
        return new SelectorAccessible(combo);
    return nullptr;
}

} // namespace

SelectorAccessible::SelectorAccessible(QComboBox *combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

void SelectorAccessible::serve(QComboBox *combo)
{
    static const bool installed = [] {
        QAccessible::installFactory(make_selector);
        return true;
    }();
    Q_UNUSED(installed);
    combo->setProperty(SELECTOR_PROPERTY, true);
    // Qt asks for a combo box's interface as soon as it makes its line edit or gets its first
    // entry, so one made before the mark may already be held; dropping it lets the next request
    // come here.
    QAccessibleInterface *held = QAccessible::queryAccessibleInterface(combo);
    if (held && !dynamic_cast<SelectorAccessible *>(held))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(held));
}

QComboBox *SelectorAccessible::combo() const
{
    return static_cast<QComboBox *>(widget());
}

// The one child is the list that drops down.
int SelectorAccessible::childCount() const
{
    return 1;
}

QAccessibleInterface *SelectorAccessible::child(int index) const
{
    return index == 0 ? QAccessible::queryAccessibleInterface(combo()->view()) : nullptr;
}

int SelectorAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    return child && child->object() == combo()->view() ? 0 : -1;
}

// The list lies in a window of its own; within the selector there is nothing else to point at.
QAccessibleInterface *SelectorAccessible::childAt(int, int) const
{
    return nullptr;
}

QString SelectorAccessible::text(QAccessible::Text t) const
{
    switch (t) {
#ifdef Q_OS_UNIX
    // As Qt's own combo box interface does there: the name is the text shown.
    case QAccessible::Name:
#endif
    case QAccessible::Value:
        return combo()->currentText();
    case QAccessible::Description: {
        const QString given = QAccessibleWidget::text(t);
#ifdef Q_OS_UNIX
        if (given.isEmpty())
            return widget()->accessibleName();
#endif
        return given;
    }
    case QAccessible::Accelerator:
        return QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText);
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessible::State SelectorAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    s.expanded = combo()->view()->isVisible();
    s.editable = combo()->isEditable() && !combo()->lineEdit()->isReadOnly();
    return s;
}

// Qt's own combo box drops the widget's actions; keeping them lets assistive technology move the
// focus to the selector.
QStringList SelectorAccessible::actionNames() const
{
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
}

void SelectorAccessible::doAction(const QString &action_name)
{
    if (action_name != showMenuAction() && action_name != pressAction())
        return QAccessibleWidget::doAction(action_name);
    if (combo()->view()->isVisible())
        combo()->hidePopup();
    else
        combo()->showPopup();
}

} // namespace lc::console
