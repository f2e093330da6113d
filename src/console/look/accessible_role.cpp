#include "console/look/accessible_role.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace lc::console {

namespace {

// The role a widget plays; every widget without it keeps Qt's own interface.
const char ROLE_PROPERTY[] = "lc_accessible_role";

class RoleAccessible : public QAccessibleWidget
{
public:
    using QAccessibleWidget::QAccessibleWidget;
};

QAccessibleInterface *make_role_interface(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    const QVariant role = widget->property(ROLE_PROPERTY);
    return role.isValid() ? new RoleAccessible(widget, QAccessible::Role(role.toInt())) : nullptr;
}

} // namespace

void set_accessible_role(QWidget *widget, QAccessible::Role role)
{
    static const bool installed = [] {
        QAccessible::installFactory(make_role_interface);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(ROLE_PROPERTY, int(role));
    // An interface Qt made before the role was given (setting a name asks for one) would keep
    // the old role; dropping it lets the next request come here.
    QAccessibleInterface *held = QAccessible::queryAccessibleInterface(widget);
    if (held && (!dynamic_cast<RoleAccessible *>(held) || held->role() != role))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(held));
}

} // namespace lc::console
