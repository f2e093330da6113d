#pragma once

#include <QObject>

class QGroupBox;
class QLineEdit;
class QWidget;

namespace lc::console {

class LightControllerApp;
class ReadOnlyCombo;

// The quick-operation row and the manual command row. Both only send through the window's
// send_cmd; the global mode selector follows replies through set_gmode without sending.
class CommandBar : public QObject
{
    Q_OBJECT

public:
    CommandBar(QWidget *content, LightControllerApp *app);

    QGroupBox *quick_frame() const { return _quick_frame; }
    QGroupBox *manual_frame() const { return _manual_frame; }

    void read_all_brightness();
    void read_all_modes();
    void _on_gmode_change();
    void _send_manual();

    // var_gmode: the name the global mode selector shows.
    QString var_gmode() const;
    void set_gmode(const QString &mode_name);

    ReadOnlyCombo *combo_gmode = nullptr;
    QLineEdit *entry_cmd = nullptr;

private:
    void _build_quick_row();
    void _build_manual_row();

    LightControllerApp *app;
    QGroupBox *_quick_frame;
    QGroupBox *_manual_frame;
};

} // namespace lc::console
