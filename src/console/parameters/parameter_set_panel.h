#pragma once

#include "link/parameter_set.h"
#include "link/parameter_transfer.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace lc::link {
class ControllerState;
} // namespace lc::link

namespace lc::console {

class CommandSender;
class Dialogs;

// The "参数集" tab: reads every parameter of the controller, saves what it reported to a parameter
// file, loads a file and compares it with the controller, and writes the differences with a
// read-back that marks each parameter verified or not. The reading and writing is the link's
// ParameterTransfer; this part adds the dialogs, the table and the status texts.
class ParameterSetPanel : public QWidget
{
    Q_OBJECT

public:
    // `transfer` reads and writes through the same controller that `sender` reaches and `state`
    // holds the values of.
    ParameterSetPanel(CommandSender &sender, link::ControllerState &state, link::ParameterTransfer &transfer,
                      Dialogs &dialogs, QWidget *parent = nullptr);

    // The port was closed: a transfer in progress stops where it is.
    void connection_closed();

protected:
    void showEvent(QShowEvent *event) override;

signals:
    // Progress and results, for the window's status bar.
    void status_message(const QString &text);

private:
    void _build();
    QWidget *_build_buttons();
    void _size_columns();
    void _read_all();
    void _save();
    void _load();
    void _write();
    bool _check_connected();
    void _show_progress(int done, int total);
    void _read_finished(const link::ReadReport &report);
    void _write_finished(const link::WriteReport &report);
    void _set_busy(bool busy);
    // One row per parameter of the loaded file, differing rows marked; `verified` words the result
    // as a write's read-back. Whenever something differs, only the differences are shown at first.
    void _show_rows(const QList<link::Difference> &rows, bool verified);
    // The rows again, differing ones first, the others only when the operator asks for them.
    void _fill_table();

    CommandSender &_sender;
    link::ControllerState &_state;
    Dialogs &_dialogs;
    link::ParameterTransfer &_transfer;
    std::optional<link::ParameterFile> _file;
    QString _progress_text;
    QList<QPushButton *> _buttons;
    QList<link::Difference> _rows;
    bool _verified = false;
    QCheckBox *var_save_after = nullptr;
    QLabel *lbl_file = nullptr;
    QCheckBox *var_only_differences = nullptr;
    QTableWidget *_table = nullptr;
};

} // namespace lc::console
