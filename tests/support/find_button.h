#pragma once

#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>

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

// Opens the notebook pages a widget lies on, as the operator does to see or reach it.
inline void open_pages_of(QWidget *widget)
{
    for (QWidget *page = widget; page && page->parentWidget(); page = page->parentWidget()) {
        if (auto *stack = qobject_cast<QStackedWidget *>(page->parentWidget())) {
            if (auto *notebook = qobject_cast<QTabWidget *>(stack->parentWidget()))
                notebook->setCurrentWidget(page);
        }
    }
}

// The widget of this kind with this accessible name ("CH2 去抖(ms)"), the name screen readers
// announce, or null. The notebook page it lies on is opened, so it shows what was reported while
// the page was hidden; a page not built yet is reached by opening the pages in turn.
template <typename Widget> Widget *find_named_or_null(QWidget *area, const QString &name)
{
    const auto search = [area, &name]() -> Widget * {
        const auto widgets = area->findChildren<Widget *>();
        for (Widget *widget : widgets) {
            if (widget->accessibleName() == name) {
                open_pages_of(widget);
                return widget;
            }
        }
        return nullptr;
    };
    if (Widget *widget = search())
        return widget;
    QList<QTabWidget *> notebooks = area->findChildren<QTabWidget *>();
    if (auto *notebook = qobject_cast<QTabWidget *>(area))
        notebooks.prepend(notebook);
    for (QTabWidget *notebook : notebooks) {
        for (int page = 0; page < notebook->count(); ++page) {
            notebook->setCurrentIndex(page);
            if (Widget *widget = search())
                return widget;
        }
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
