/*
 * Gives the panels plain-text labels, a text colour set through the palette, and updates that
 * leave a control alone when it already shows the text.
 */
#include "console/panel_look.h"

#include <QLabel>
#include <QLineEdit>

namespace lc::console {

QLabel *plain_label(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void set_text_colour(QWidget *widget, const char *colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, QColor(QLatin1String(colour)));
    widget->setPalette(palette);
}

void show_if_changed(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

// Skipping an equal text also keeps the cursor and selection of an entry.
void show_if_changed(QLineEdit *entry, const QString &text)
{
    if (entry->text() != text)
        entry->setText(text);
}

} // namespace lc::console
