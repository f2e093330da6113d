#include "console/look.h"

#include <QFontMetrics>
#include <QWidget>

namespace lc::console {

static QFont font_of(const QStringList &families, int point_size, bool bold)
{
    QFont font;
    font.setFamilies(families);
    font.setPointSize(point_size);
    font.setBold(bold);
    return font;
}

QFont ui_font(int point_size, bool bold)
{
    return font_of({QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC"),
                    QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("sans-serif")},
                   point_size, bold);
}

QFont mono_font(int point_size, bool bold)
{
    // Where Consolas is missing, the CJK monospace face draws Latin at exactly half the width of a
    // CJK character, which keeps mixed columns aligned.
    return font_of({QStringLiteral("Consolas"), QStringLiteral("Noto Sans Mono CJK SC"),
                    QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")},
                   point_size, bold);
}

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

void set_button_colour(QWidget *button, const char *background)
{
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: white; padding: 3px 8px; }")
            .arg(QLatin1String(background)));
}

} // namespace lc::console
