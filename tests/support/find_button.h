#pragma once

#include <QPushButton>

// The n-th button with this text in an area, in the order the area created them (top to bottom
// for the rows of a panel). A missing button is a fault of the test itself, so it ends the run.
inline QPushButton *find_button(QWidget *area, const QString &text, int n = 0)
{
    int seen = 0;
    const auto buttons = area->findChildren<QPushButton *>();
    for (QPushButton *b : buttons) {
        if (b->text() == text && seen++ == n)
            return b;
    }
    qFatal("no button \"%s\" number %d", qPrintable(text), n);
}

// The widget of this kind with this accessible name ("CH2 去抖(ms)"), the name screen readers
// announce, or null.
template <typename Widget> Widget *find_named_or_null(QWidget *area, const QString &name)
{
    const auto widgets = area->findChildren<Widget *>();
    for (Widget *widget : widgets) {
        if (widget->accessibleName() == name)
            return widget;
    }
    return nullptr;
}

// The same for a control a test relies on: the test fails when the control loses its name.
template <typename Widget> Widget *find_named(QWidget *area, const QString &name)
{
    if (Widget *widget = find_named_or_null<Widget>(area, name))
        return widget;
    qFatal("no %s named \"%s\"", Widget::staticMetaObject.className(), qPrintable(name));
}
