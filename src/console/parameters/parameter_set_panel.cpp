/*
 * Lets the operator read a controller's parameters, save them to a file, load a file, compare it
 * with the controller and write it. The buttons check what they need and start the transfer, which
 * answers through its progress and finished signals; those handlers free the buttons again and
 * refresh the table and the status line. Comparison rows are kept apart from the table, so the
 * filter check box can refill it without comparing again. The widgets are made when the panel is
 * first shown, and the loaded file stays until another one is accepted.
 */
#include "console/parameters/parameter_set_panel.h"

#include "console/app/dialogs.h"
#include "console/app/guarded_slot.h"
#include "console/app/texts.h"
#include "console/look/look.h"
#include "console/panels/command_sender.h"
#include "console/panels/panel_texts.h"
#include "link/controller_state.h"
#include "link/link_texts.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace lc::console {

namespace {

namespace txt = panel_texts;

// Columns of the comparison table, in the order of its headers.
enum Column { CHANNEL_COLUMN, PARAMETER_COLUMN, CONTROLLER_COLUMN, FILE_COLUMN, RESULT_COLUMN };

// What the notebook calls each function the tab reads or writes, so that its texts speak of the
// parameters the operator knows rather than of frames.
QString function_name(QChar func)
{
    // Gives an empty string for an unknown function or one without an operator name; the callers
    // below test for that and fall back to the frame or the reply.
    const link::FunctionRow *row = link::function_row(func);
    return row && row->operator_name ? *row->operator_name : QString();
}

// The file's member name beside the name the notebook gives the parameter.
QString parameter_label(const QString &key)
{
    const std::vector<link::FunctionRow> &fields = link::parameter_fields();
    const auto field = std::find_if(fields.cbegin(), fields.cend(),
                                    [&key](const link::FunctionRow &f) { return f.name() == key; });
    // A key that matches no field still yields a label, with nothing before the bracketed key.
    const QString name = field == fields.cend() ? QString() : function_name(field->func());
    return name + QStringLiteral(" (") + key + QLatin1Char(')');
}

// The parameters that frames left unanswered ask for, each named once with its frames, in the
// order asked: the name says what is missing, the frame what to try by hand.
QString silent_parameters(const QStringList &frames)
{
    // The list keeps the order in which names first appear, which the hash would lose. Two frames
    // of one function thus end up as one entry with both frames behind the name.
    QStringList names;
    QHash<QString, QStringList> frames_of;
    for (const QString &frame : frames) {
        // The function is the second character of a frame, so a shorter frame has none and falls
        // under the empty name together with frames of unknown functions.
        const QString name = frame.size() > 1 ? function_name(frame.at(1)) : QString();
        if (!names.contains(name))
            names.append(name);
        frames_of[name].append(frame);
    }
    QStringList named;
    for (const QString &name : std::as_const(names)) {
        const QString asked = frames_of.value(name).join(QLatin1Char(' '));
        // A frame of no known function is named by itself.
        named.append(name.isEmpty() ? asked : texts::PARAMETER_FRAMES.arg(name, asked));
    }
    return texts::SILENT_PARAMETERS.arg(named.join(texts::NAME_SEPARATOR));
}

// The functions the controller refused, each with its error reply as received: "输出反转 KAXXXX".
QString refused_parameters(const QList<link::ErrorReply> &errors)
{
    QStringList named;
    for (const link::ErrorReply &error : errors) {
        const QString name = function_name(error.func);
        named.append(name.isEmpty() ? error.text : name + QLatin1Char(' ') + error.text);
    }
    return texts::REFUSED_PARAMETERS.arg(named.join(texts::NAME_SEPARATOR));
}

// Why a transfer ended early, as the operator reads it: a lost port in our words, since the
// system's reason is often in another language and names the library's error.
QString stop_reason(link::TransferEnd end, const QString &reason)
{
    return end == link::TransferEnd::PortLost ? texts::PORT_LOST : reason;
}

// The system's own reason, for the detail line of a box; nothing where the reason is ours.
std::optional<QString> system_reason(link::TransferEnd end, const QString &reason)
{
    if (end != link::TransferEnd::PortLost)
        return std::nullopt;
    return texts::SYSTEM_REASON.arg(reason);
}

// No channel means the fan row. Channels count from 0 inside and from 1 on screen, so channel 0 is
// shown as 1 with its letter.
QString channel_text(std::optional<int> channel)
{
    if (!channel)
        return texts::FAN_ROW;
    return txt::ROW_LABEL.arg(*channel + 1).arg(link::channel_letter(*channel));
}

QString frame_list(const QStringList &frames)
{
    return frames.isEmpty() ? texts::NO_FRAMES : frames.join(QLatin1Char(' '));
}

QString problem_lines(const QList<link::Problem> &problems)
{
    QStringList lines;
    // A problem that belongs to no single field is given by its reason alone, without a leading
    // colon.
    for (const link::Problem &problem : problems)
        lines.append(problem.field.isEmpty() ? problem.reason
                                             : problem.field + QStringLiteral(": ") + problem.reason);
    return lines.join(QLatin1Char('\n'));
}

// The rows serve both a comparison and a check after writing: a differing row is a difference in
// the first and a mismatch in the second.
qsizetype count_differing(const QList<link::Difference> &rows)
{
    return std::count_if(rows.cbegin(), rows.cend(), [](const link::Difference &row) { return row.differs; });
}

} // namespace

ParameterSetPanel::ParameterSetPanel(CommandSender &sender, link::ControllerState &state,
                                     link::ParameterTransfer &transfer, Dialogs &dialogs, QWidget *parent)
    : QWidget(parent), _sender(sender), _state(state), _dialogs(dialogs), _transfer(transfer)
{
    // Connected for the panel's whole life, not per transfer, so starting a transfer needs no
    // connecting and a second one is not answered twice.
    connect(&_transfer, &link::ParameterTransfer::progress, this,
            guarded([this](int done, int total) { _show_progress(done, total); }));
    connect(&_transfer, &link::ParameterTransfer::read_finished, this,
            guarded([this](const link::ReadReport &report) { _read_finished(report); }));
    connect(&_transfer, &link::ParameterTransfer::write_finished, this,
            guarded([this](const link::WriteReport &report) { _write_finished(report); }));
}

void ParameterSetPanel::showEvent(QShowEvent *event)
{
    // Built when the tab is first opened: a table costs the window's start more than all the
    // other tabs of the notebook.
    if (!_table)
        _build();
    QWidget::showEvent(event);
}

void ParameterSetPanel::_build()
{
    auto *column = new QVBoxLayout(this);
    column->addWidget(_build_buttons());
    auto *file_row = new QHBoxLayout;
    lbl_file = plain_label(texts::NO_PARAMETER_FILE, ui_font(9), colours::NOTE, this);
    name_readout(lbl_file, texts::PARAMETER_FILE_NAME);
    // A long path is cut at the half's edge instead of pushing the check box out of it.
    lbl_file->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    file_row->addWidget(lbl_file, 1);
    var_only_differences = new QCheckBox(texts::ONLY_DIFFERENCES, this);
    var_only_differences->setAccessibleName(texts::ONLY_DIFFERENCES);
    var_only_differences->setEnabled(false); // nothing to filter before a file is loaded
    connect(var_only_differences, &QCheckBox::toggled, this, guarded([this](bool) { _fill_table(); }));
    file_row->addWidget(var_only_differences);
    column->addLayout(file_row);
    _table = new QTableWidget(0, int(texts::COMPARISON_HEADERS.size()), this);
    _table->setAccessibleName(texts::COMPARISON_NAME);
    _table->setHorizontalHeaderLabels(texts::COMPARISON_HEADERS);
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _table->setSelectionBehavior(QAbstractItemView::SelectRows);
    _table->verticalHeader()->hide();
    // The row height follows the table's own font, with 6 pixels to spare, so rows grow with a
    // larger font.
    _table->verticalHeader()->setDefaultSectionSize(_table->fontMetrics().height() + 6);
    _size_columns();
    column->addWidget(_table, 1);
    compact_layouts(this);
}

void ParameterSetPanel::_size_columns()
{
    // Each short column holds its header and every text it can show, with room on both sides:
    // sized to its contents, an empty table squeezed the headers against each other. Fixed
    // widths also keep the columns still when rows come and go; the parameter's name takes
    // what is left.
    QStringList channels{texts::FAN_ROW};
    for (int channel = 0; channel < link::CHANNEL_COUNT; ++channel)
        channels.append(channel_text(channel));
    QStringList values{link::texts::NOT_READ};
    for (const link::FunctionRow &field : link::parameter_fields()) {
        // A number is measured at its maximum, taken as its widest text.
        if (field.kind == link::ValueKind::Number)
            values.append(link::value_text(field, field.max));
        // Measures at least the values 0 and 1, also for a field without names. With four names it
        // measures 0 to 3; with none, 0 and 1.
        for (qsizetype value = 0; value < std::max<qsizetype>(field.value_names().size(), 2); ++value)
            values.append(link::value_text(field, value));
    }
    const QStringList results{texts::ROW_SAME, texts::ROW_DIFFERS, texts::ROW_VERIFIED, texts::ROW_MISMATCH};
    QHeaderView *header = _table->horizontalHeader();
    // Header and cells are measured each in their own font, and the widest text decides. Both
    // value columns get the same list, since either can show any of those texts.
    const auto width_of = [this, header](int column, const QStringList &shown) {
        int width = header->fontMetrics().horizontalAdvance(texts::COMPARISON_HEADERS.at(column));
        for (const QString &text : shown)
            width = std::max(width, _table->fontMetrics().horizontalAdvance(text));
        return width + 2 * _table->fontMetrics().height(); // room on both sides, as a button has
    };
    // Stretching the last section would give the spare width to the result column; it belongs to
    // the parameter column. The mode for all columns has to be set before that column's own, or it
    // would overwrite the stretch.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(PARAMETER_COLUMN, QHeaderView::Stretch);
    header->resizeSection(CHANNEL_COLUMN, width_of(CHANNEL_COLUMN, channels));
    header->resizeSection(CONTROLLER_COLUMN, width_of(CONTROLLER_COLUMN, values));
    header->resizeSection(FILE_COLUMN, width_of(FILE_COLUMN, values));
    header->resizeSection(RESULT_COLUMN, width_of(RESULT_COLUMN, results));
}

QWidget *ParameterSetPanel::_build_buttons()
{
    auto *row_widget = new QWidget(this);
    auto *row = new QHBoxLayout(row_widget);
    row->setContentsMargins(0, 0, 0, 0);
    // Makes one button, ties it to its action and lists it in _buttons, which is how _set_busy
    // reaches it. A button added by another way would stay enabled during a transfer.
    const auto add = [&](const QString &text, void (ParameterSetPanel::*action)()) {
        auto *button = new QPushButton(text, row_widget);
        connect(button, &QPushButton::clicked, this, guarded(this, action));
        row->addWidget(button);
        _buttons.append(button);
        return button;
    };
    add(texts::READ_ALL_PARAMETERS, &ParameterSetPanel::_read_all);
    add(texts::SAVE_PARAMETERS, &ParameterSetPanel::_save);
    add(texts::LOAD_PARAMETERS, &ParameterSetPanel::_load);
    add(texts::WRITE_PARAMETERS, &ParameterSetPanel::_write);
    // Not among the listed buttons, so it can be ticked during a transfer. Its state is read when
    // a write starts, so a later tick counts for the next write.
    var_save_after = new QCheckBox(texts::SAVE_AFTER_WRITE, row_widget);
    var_save_after->setAccessibleName(texts::SAVE_AFTER_WRITE);
    row->addWidget(var_save_after);
    row->addStretch(1);
    return row_widget;
}

void ParameterSetPanel::connection_closed()
{
    // Ends the transfer with our own wording as the reason, since the port was closed rather than
    // lost.
    _transfer.stop(texts::PORT_CLOSED);
}

void ParameterSetPanel::_read_all()
{
    if (!_check_connected())
        return;
    // Busy state and progress text are set before the transfer starts: should it signal within the
    // call, the text is already right, and a finish is not followed by buttons being disabled for
    // good.
    _set_busy(true);
    _progress_text = texts::READING_PROGRESS;
    _transfer.read_all();
}

void ParameterSetPanel::_save()
{
    // Saves what the state holds now, without asking the controller, so it needs no connection. A
    // set equal to an empty one has nothing worth a file.
    const link::ParameterSet set = link::from_state(_state);
    if (set == link::ParameterSet{}) {
        _dialogs.warning(this, texts::SAVE_PARAMETERS_TITLE, texts::NOTHING_TO_SAVE);
        return;
    }
    const QString path =
        _dialogs.save_file_name(this, texts::SAVE_PARAMETERS_TITLE, texts::PROPOSED_PARAMETER_FILE,
                                texts::PARAMETER_FILTERS, texts::PARAMETER_SUFFIX);
    if (path.isEmpty())
        return;
    // The returned optional carries the failure's text; an empty one means the file was written.
    if (const std::optional<QString> failure = link::save_parameter_set(
            path, set, link::file_channel_count(_state), QString(), QDateTime::currentDateTime())) {
        _dialogs.error(this, texts::SAVE_FAILED_TITLE,
                       texts::SAVE_FAILED + QLatin1Char('\n') + path + QLatin1Char('\n') + *failure);
        return;
    }
    emit status_message(texts::PARAMETERS_SAVED.arg(path));
}

void ParameterSetPanel::_load()
{
    const QString path =
        _dialogs.open_file_name(this, texts::LOAD_PARAMETERS_TITLE, texts::PARAMETER_FILTERS);
    if (path.isEmpty())
        return;
    link::ParseResult result = link::load_parameter_set(path);
    // A controller whose channel count is not known yet is checked again before writing.
    if (const std::optional<qint64> count = _state.global_value(link::funcs::CHANNEL_COUNT);
        result.file && count)
        result.problems +=
            link::problems_against_controller(result.file->set, result.file->channel_count, count);
    // The checks come before _file is replaced, so a refused file leaves the earlier one, its
    // shown path and its rows in place. Past this point the result is taken to hold a file, which
    // relies on the loader naming a problem whenever it returns none.
    if (!result.problems.isEmpty()) {
        _dialogs.warning(this, texts::LOAD_PARAMETERS_TITLE,
                         texts::FILE_REFUSED + QLatin1Char('\n') + path + QLatin1Char('\n') +
                             problem_lines(result.problems));
        return;
    }
    _file = std::move(result.file);
    show_if_changed(lbl_file, texts::PARAMETER_FILE_SHOWN.arg(path));
    lbl_file->setToolTip(path);
    const QList<link::Difference> rows = link::compare(_file->set, _state);
    _show_rows(rows, false);
    // The first number is all compared rows and the second those that differ: fifty rows with
    // three differences give 50 and 3.
    emit status_message(texts::PARAMETERS_LOADED.arg(rows.size()).arg(count_differing(rows)));
}

void ParameterSetPanel::_write()
{
    if (!_file) {
        _dialogs.warning(this, texts::WRITE_PARAMETERS, texts::NO_FILE_LOADED);
        return;
    }
    if (!_check_connected())
        return;
    // Checked again although loading did so: the channel count may have been unknown then, or
    // another controller may have reported since. This happens before the buttons are disabled, so
    // a refusal leaves them usable.
    const QList<link::Problem> problems = link::problems_against_controller(
        _file->set, _file->channel_count, _state.global_value(link::funcs::CHANNEL_COUNT));
    if (!problems.isEmpty()) {
        _dialogs.warning(this, texts::WRITE_PARAMETERS,
                         texts::FILE_REFUSED + QLatin1Char('\n') + problem_lines(problems));
        return;
    }
    _set_busy(true);
    _progress_text = texts::WRITING_PROGRESS;
    _transfer.write(_file->set, var_save_after->isChecked());
}

// Warns by itself when there is no connection, so callers just return on false.
bool ParameterSetPanel::_check_connected()
{
    if (_sender.is_connected())
        return true;
    _dialogs.warning(this, texts::WARNING_TITLE, texts::NOT_CONNECTED);
    return false;
}

void ParameterSetPanel::_show_progress(int done, int total)
{
    // The text set at the start of the transfer takes the steps done first and the total second.
    emit status_message(_progress_text.arg(done).arg(total));
}

void ParameterSetPanel::_read_finished(const link::ReadReport &report)
{
    _set_busy(false);
    // Without a file there is nothing to compare, and the table stays as it is. With one, the rows
    // are compared afresh, also after a read that stopped early, as some values may have arrived.
    if (_file)
        _show_rows(link::compare(_file->set, _state), false);
    // The message grows by parts: the number of values read, then the refused parameters, the
    // unanswered ones and the reason for stopping, where there are such.
    QString text = texts::READ_DONE.arg(report.values_read);
    if (!report.refused.isEmpty())
        text += refused_parameters(report.refused);
    if (!report.silent.isEmpty())
        text += silent_parameters(report.silent);
    if (report.failure)
        text += texts::READ_STOPPED.arg(stop_reason(report.end, *report.failure));
    emit status_message(text);
}

void ParameterSetPanel::_write_finished(const link::WriteReport &report)
{
    _set_busy(false);
    if (report.failure) {
        // After a stopped write the file is compared with what the state knows, and the rows are
        // labelled as a plain comparison, not as verified. A write started from this panel has a
        // loaded file, because _write turns back without one.
        _show_rows(link::compare(_file->set, _state), false);
        const QString text = texts::WRITE_STOPPED.arg(stop_reason(report.end, *report.failure));
        emit status_message(text);
        QStringList lines = {text, texts::WRITTEN_FRAMES.arg(frame_list(report.written)),
                             texts::UNWRITTEN_FRAMES.arg(frame_list(report.unwritten))};
        // Adds the system's wording for a lost port, where the line above it carries ours;
        // otherwise the reason is already in the text.
        if (const std::optional<QString> detail = system_reason(report.end, *report.failure))
            lines.append(*detail);
        _dialogs.error(this, texts::WRITE_STOPPED_TITLE, lines.join(QLatin1Char('\n')));
        return;
    }
    _show_rows(report.verdicts, true);
    const qsizetype mismatched = count_differing(report.verdicts);
    // The first number counts frames written, the other two count parameters. With 50 verdicts of
    // which 2 differ, the message says 48 verified and 2 mismatched.
    QString text =
        texts::WRITE_DONE.arg(report.written.size()).arg(report.verdicts.size() - mismatched).arg(mismatched);
    if (report.saved)
        text += texts::WRITE_SAVED;
    // Refusals can come while writing and again while reading back, so both lists are joined, the
    // writing ones first. The unanswered frames below are treated alike.
    const QList<link::ErrorReply> refused = report.refused + report.read_back.refused;
    if (!refused.isEmpty())
        text += refused_parameters(refused);
    const QStringList silent = report.silent + report.read_back.silent;
    if (!silent.isEmpty())
        text += silent_parameters(silent);
    emit status_message(text);
}

void ParameterSetPanel::_set_busy(bool busy)
{
    for (QPushButton *button : std::as_const(_buttons))
        button->setEnabled(!busy);
}

// Takes over a new result and chooses how the table opens. The verified flag changes just the
// wording of the result column.
void ParameterSetPanel::_show_rows(const QList<link::Difference> &rows, bool verified)
{
    _rows = rows;
    _verified = verified;
    // A few differing rows among fifty would hide in the half-width table: new results open on
    // the differences alone, and the operator asks for the rest.
    const QSignalBlocker quiet(var_only_differences);
    var_only_differences->setEnabled(true);
    // With no difference the filter is switched off, since it would leave the table empty.
    var_only_differences->setChecked(count_differing(rows) > 0);
    // Called outright because the blocked check box sends no toggled signal. It also fills the
    // table when the box keeps its state, and does so once for each result.
    _fill_table();
}

// Rebuilds the table from the kept rows, differing ones first and the others after them unless the
// filter is on. Both groups keep their order: same A, differing B, same C appear as B, A, C.
void ParameterSetPanel::_fill_table()
{
    QList<link::Difference> shown;
    std::copy_if(_rows.cbegin(), _rows.cend(), std::back_inserter(shown),
                 [](const link::Difference &row) { return row.differs; });
    if (!var_only_differences->isChecked())
        std::copy_if(_rows.cbegin(), _rows.cend(), std::back_inserter(shown),
                     [](const link::Difference &row) { return !row.differs; });
    // Shrinking the table deletes the items of the dropped rows; the remaining ones are replaced
    // cell by cell below.
    _table->setRowCount(int(shown.size()));
    for (int r = 0; r < shown.size(); ++r) {
        const link::Difference &row = shown.at(r);
        const QString &result = _verified ? (row.differs ? texts::ROW_MISMATCH : texts::ROW_VERIFIED)
                                          : (row.differs ? texts::ROW_DIFFERS : texts::ROW_SAME);
        // The cells must follow the order of the Column values and of the headers, as the index in
        // this list becomes the table column.
        const QStringList cells{channel_text(row.channel), parameter_label(row.field), row.controller_value,
                                row.file_value, result};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            if (row.differs)
                item->setBackground(QColor(colours::DIFFERS));
            // The table takes ownership of the item and deletes the one it replaces, so nothing
            // has to be freed here.
            _table->setItem(r, c, item);
        }
    }
}

} // namespace lc::console
