#pragma once

#include <QAccessible>

class QWidget;

namespace lc::console {

// Tells assistive technology what a plain widget is in the window, where Qt's interface for a
// plain widget would call it a frame or a filler: the frame that holds the status read-outs is the
// status bar a screen reader's "read status bar" looks for, the bar that sizes the trend a
// splitter.
void set_accessible_role(QWidget *widget, QAccessible::Role role);

} // namespace lc::console
