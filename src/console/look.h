#pragma once

#include <QFont>

class QWidget;

// Fonts and sizes of the window. Sizes of buttons, entries and selectors are given in characters
// of the widget's own font, as operators know them from the layout tables.
namespace lc::console {

QFont ui_font(int point_size, bool bold = false);   // "Microsoft YaHei" with CJK fallbacks
QFont mono_font(int point_size, bool bold = false); // "Consolas" with monospace fallbacks

enum class WidthKind { Button, Entry, Combo };
void set_width_chars(QWidget *widget, int chars, WidthKind kind);

// Background colour with white text, as the connect button shows its state.
void set_button_colour(QWidget *button, const char *background);

} // namespace lc::console
