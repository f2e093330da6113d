#pragma once

class QLabel;
class QLineEdit;
class QString;
class QWidget;

// Small display helpers the panels share.
namespace lc::console {

void set_text_colour(QWidget *widget, const char *colour);

// A label that never reads its text as markup.
QLabel *plain_label(const QString &text, QWidget *parent);

// Replies often repeat what a control already shows (a polled value that did not change); leaving
// the control alone then spares a relayout and a repaint.
void show_if_changed(QLabel *label, const QString &text);
void show_if_changed(QLineEdit *entry, const QString &text);

} // namespace lc::console
