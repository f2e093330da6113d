/*
 * A drop-down that can display text missing from its list, though the operator can only pick
 * entries.
 */
#include "console/panels/read_only_combo.h"

#include "console/look/look.h"
#include "console/panels/selector_accessible.h"

#include <QLineEdit>

namespace lc::console {

ReadOnlyCombo::ReadOnlyCombo(const QStringList &entries, int width_chars, QWidget *parent) : QComboBox(parent)
{
    SelectorAccessible::serve(this);
    setEditable(true);
    // The line edit exists only once setEditable(true) has run, so that call must come first.
    lineEdit()->setReadOnly(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    addItems(entries);
    set_width_chars(this, width_chars, WidthKind::Combo);
}

void ReadOnlyCombo::show_text(const QString &text)
{
    // Changes the text but not the current index, which may then point at another entry.
    setEditText(text);
}

void ReadOnlyCombo::replace_entries(const QStringList &entries)
{
    // Saved first because clear() also empties the text.
    const QString shown = currentText();
    clear();
    addItems(entries);
    if (entries.isEmpty())
        setEditText(shown);
    else
        setCurrentIndex(0);
}

} // namespace lc::console
