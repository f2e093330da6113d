#pragma once

#include <QComboBox>

namespace lc::console {

// A selector the operator can only pick from, which can still show a text that is none of its
// entries (a reply value such as "0002", or a port name after the list emptied). Always read
// currentText(): currentIndex does not follow a shown text that is no entry. Screen readers meet
// it through SelectorAccessible.
class ReadOnlyCombo : public QComboBox
{
    Q_OBJECT

public:
    ReadOnlyCombo(const QStringList &entries, int width_chars, QWidget *parent = nullptr);

    // Shows the text without counting as the operator's pick (no activated signal).
    void show_text(const QString &text);
    // Replaces the entries; the shown text stays unless there is an entry to select.
    void replace_entries(const QStringList &entries);
};

} // namespace lc::console
