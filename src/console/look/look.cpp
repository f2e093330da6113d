/*
 * Makes the fonts, sizes, colours and labels that the rest of the console builds its controls
 * from. The label makers all end in styled or set plain text themselves, and differ in whether the
 * label is a QLabel or a GlyphLabel. Several helpers measure the widget's font at the moment of
 * the call, so the font has to be set before them. The show_if_changed pair is the way to update a
 * text afterwards without needless work.
 */
#include "console/look/look.h"

#include "console/look/glyph_label.h"
#include "console/panels/readout_accessible.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace lc::console {

// Qt tries the families in list order, so the order of a list decides which face is used where
// several are installed.
static QFont font_of(const QStringList &families, int point_size, bool bold)
{
    QFont font;
    font.setFamilies(families);
    font.setPointSize(point_size);
    font.setBold(bold);
    return font;
}

static const QStringList &ui_font_families()
{
    static const QStringList families = {QStringLiteral("Microsoft YaHei"),
                                         QStringLiteral("Noto Sans CJK SC"),
                                         QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("sans-serif")};
    return families;
}

static const QStringList &mono_font_families()
{
    // Where Consolas is missing, the CJK monospace face draws Latin at exactly half the width of a
    // CJK character, which keeps mixed columns aligned.
    static const QStringList families = {QStringLiteral("Consolas"), QStringLiteral("Noto Sans Mono CJK SC"),
                                         QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")};
    return families;
}

QFont ui_font(int point_size, bool bold)
{
    return font_of(ui_font_families(), point_size, bold);
}

QFont mono_font(int point_size, bool bold)
{
    return font_of(mono_font_families(), point_size, bold);
}

QFont latin_mono_font(int point_size)
{
    // The CJK monospace face costs about four times as much to draw as a Latin one (measured on
    // the traffic log under X11: 1.2 ms against 0.3 ms for fifteen rows); for text that is almost
    // all ASCII the alignment it buys is not worth that. Chinese falls back to a CJK face.
    static const QStringList families = {QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono"),
                                         QStringLiteral("Noto Sans Mono CJK SC"),
                                         QStringLiteral("monospace")};
    return font_of(families, point_size, false);
}

// Measures the digit 0 in the widget's present font; a later font change does not adjust the
// width. With a digit 7 pixels wide, 8 characters make 56, so an entry is fixed at 66 and a
// selector at 86. A button gets 70 only as a minimum, so a longer caption can still widen it.
void set_width_chars(QWidget *widget, int chars, WidthKind kind)
{
    // Padding for the frame, and for a selector its arrow.
    constexpr int BUTTON_PAD = 14, ENTRY_PAD = 10, COMBO_PAD = 30;
    const int text = QFontMetrics(widget->font()).horizontalAdvance(QLatin1Char('0')) * chars;
    switch (kind) {
    case WidthKind::Button:
        widget->setMinimumWidth(text + BUTTON_PAD);
        break;
    case WidthKind::Entry:
        widget->setFixedWidth(text + ENTRY_PAD);
        break;
    case WidthKind::Combo:
        widget->setFixedWidth(text + COMBO_PAD);
        break;
    }
}

// Reaches the layouts that exist under root at the time of the call. Values are only ever lowered,
// apart from a negative spacing: a margin of 9 becomes 4, while a margin of 2 stays 2.
void compact_layouts(QWidget *root)
{
    constexpr int MARGIN_PX = 4, SPACING_PX = 4;
    const auto layouts = root->findChildren<QLayout *>();
    for (QLayout *layout : layouts) {
        const QMargins m = layout->contentsMargins();
        layout->setContentsMargins(qMin(m.left(), MARGIN_PX), qMin(m.top(), MARGIN_PX),
                                   qMin(m.right(), MARGIN_PX), qMin(m.bottom(), MARGIN_PX));
        // A negative spacing means "as the style says", which is wider than ours.
        const auto capped = [](int spacing) {
            return spacing < 0 || spacing > SPACING_PX ? SPACING_PX : spacing;
        };
        // A grid keeps two spacings, and its spacing() gives -1 when they differ, so each is
        // capped by itself.
        if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
            grid->setHorizontalSpacing(capped(grid->horizontalSpacing()));
            grid->setVerticalSpacing(capped(grid->verticalSpacing()));
        } else {
            layout->setSpacing(capped(layout->spacing()));
        }
    }
}

void set_button_colour(QWidget *button, const char *background)
{
    // This replaces any style sheet the button had, so each call must carry the padding and text
    // colour too.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: white; padding: 3px 8px; }")
            .arg(QLatin1String(background)));
}

void set_text_colour(QWidget *widget, const char *colour)
{
    QPalette palette = widget->palette();
    // Without a colour group, setColor sets the role for all groups, so a disabled widget keeps
    // this colour as well.
    palette.setColor(QPalette::WindowText, QColor(QLatin1String(colour)));
    widget->setPalette(palette);
}

QLabel *plain_label(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

static QLabel *styled(QLabel *label, const QFont &font, const char *colour)
{
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    if (colour)
        set_text_colour(label, colour);
    return label;
}

QLabel *plain_label(const QString &text, const QFont &font, const char *colour, QWidget *parent)
{
    return styled(new QLabel(text, parent), font, colour);
}

QLabel *readout_label(const QString &text, const QFont &font, const char *colour, QWidget *parent)
{
    return styled(new GlyphLabel(text, parent), font, colour);
}

// Needs the label's final font and margins, since both are measured here. A widest text of 28
// pixels with a margin() of 2 and no contents margins gives a width of 32. The height comes from
// the size hint.
void fix_size_for(QLabel *label, const QStringList &widest_texts)
{
    const QFontMetrics metrics = label->fontMetrics();
    int width = 0;
    for (const QString &text : widest_texts)
        width = qMax(width, metrics.horizontalAdvance(text));
    const QMargins margins = label->contentsMargins();
    label->setFixedSize(width + margins.left() + margins.right() + 2 * label->margin(),
                        label->sizeHint().height());
}

void name_readout(QLabel *label, const QString &name)
{
    ReadoutAccessible::name(label, name);
}

void show_if_changed(QLabel *label, const QString &text)
{
    if (label->text() == text)
        return;
    // Taken before setText, because the accessibility notice needs the text that is being
    // replaced.
    const QString old_text = label->text();
    label->setText(text);
    ReadoutAccessible::text_changed(label, old_text);
}

// Setting an equal text would also move the cursor to the end and clear a selection while someone
// is editing.
void show_if_changed(QLineEdit *entry, const QString &text)
{
    if (entry->text() != text)
        entry->setText(text);
}

} // namespace lc::console
