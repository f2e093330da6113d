#pragma once

#include <QFont>

class QLabel;
class QLineEdit;
class QString;
class QWidget;

// How the window looks, in one place: colours, fonts, sizes and the label helpers. Sizes of
// buttons, entries and selectors are given in characters of the widget's own font, as operators
// know them from the layout tables.
namespace lc::console {

namespace colours {
inline constexpr const char *GREEN = "#4CAF50";   // connect button, fan running, output level
inline constexpr const char *RED = "#F44336";     // disconnect button, invalid factor
inline constexpr const char *BLUE = "#2196F3";    // brightness number, current above zero
inline constexpr const char *GREY = "#9E9E9E";    // fan stopped, current at zero or not read
inline constexpr const char *NOTE = "#757575";    // notes and the sample read-outs
inline constexpr const char *ORANGE = "#FF9800";  // values not known yet, trigger level
inline constexpr const char *DIFFERS = "#FFE0B2"; // rows where a parameter file and the controller differ
inline constexpr const char *LOG_BACKGROUND = "#1E1E1E";
inline constexpr const char *LOG_TEXT = "#D4D4D4";
// The current trend's line of each channel: four hues far apart that read well on white.
inline constexpr const char *CHANNEL_TRACES[] = {"#1F77B4", "#FF7F0E", "#2CA02C", "#9467BD"};
// The trend's grid, axes and their texts: greys light enough to keep the channels' lines in front.
inline constexpr const char *PLOT_GRID = "#E2E2E2";
inline constexpr const char *PLOT_AXIS = "#D6D6D6";
inline constexpr const char *PLOT_TEXT = "#404044";
} // namespace colours

QFont ui_font(int point_size, bool bold = false);   // "Microsoft YaHei" with CJK fallbacks
QFont mono_font(int point_size, bool bold = false); // "Consolas" with monospace fallbacks
QFont latin_mono_font(int point_size);              // the same, a Latin face before the CJK one

enum class WidthKind { Button, Entry, Combo };
void set_width_chars(QWidget *widget, int chars, WidthKind kind);

// Caps the margins and spacing of every layout under root: the style's defaults, summed over
// the nested frames, would push the log's newest lines and the last button rows below the fold of
// a window at its default size.
void compact_layouts(QWidget *root);

// Background colour with white text, as the connect button shows its state.
void set_button_colour(QWidget *button, const char *background);
void set_text_colour(QWidget *widget, const char *colour);

// A label that never reads its text as markup, with an optional font and colour.
QLabel *plain_label(const QString &text, QWidget *parent);
QLabel *plain_label(const QString &text, const QFont &font, const char *colour, QWidget *parent);
// The same for a read-out whose value changes several times a second: drawn from looked-up glyphs
// where it can be (GlyphLabel).
QLabel *readout_label(const QString &text, const QFont &font, const char *colour, QWidget *parent);

// Names a read-out (a label that shows a reading or a state) for assistive technology: the name
// says what it is, and its text stays readable beside the name. Update its text through
// show_if_changed, which tells assistive technology of the change.
void name_readout(QLabel *label, const QString &name);

// Gives a value read-out the fixed size of the widest text it shows: a new value then repaints
// the label alone instead of asking the whole window for a new layout.
void fix_size_for(QLabel *label, const QStringList &widest_texts);

// Replies often repeat what a control already shows (a polled value that did not change); leaving
// the control alone then spares a relayout and a repaint.
void show_if_changed(QLabel *label, const QString &text);
void show_if_changed(QLineEdit *entry, const QString &text);

} // namespace lc::console
