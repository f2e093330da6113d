/*
 * Shows each channel's sense voltage and the current computed from it, with requests and readings
 * kept apart. The buttons and the timer only send Q reads; a reading comes back through the
 * ReportBatch callback to set_mv, which stores it and redraws that channel's cell. The stored
 * voltages let a new factor be applied without another read. Auto refresh is a chain of single
 * steps, each scheduling the next after its send succeeds, and the tick box is the state that
 * keeps the chain going.
 */
#include "console/current_monitor_panel.h"

#include "console/command_sender.h"
#include "console/guarded_slot.h"
#include "console/look.h"
#include "console/panel_texts.h"
#include "console/report_batch.h"
#include "link/controller_state.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lc::console {

using namespace lc::link;
namespace txt = panel_texts;

CurrentMonitorPanel::CurrentMonitorPanel(CommandSender &sender, ControllerState &state, QWidget *parent)
    : QGroupBox(txt::MONITOR_TITLE, parent), _sender(sender)
{
    // Single-shot because _tick restarts it only after a successful send; a repeating timer would
    // keep firing after a failed one.
    _auto_job.setSingleShot(true);
    _auto_job.setInterval(AUTO_MS);
    // A coarse timer drifts by up to 5 % of its interval; samples are meant to be a second apart.
    _auto_job.setTimerType(Qt::PreciseTimer);
    connect(&_auto_job, &QTimer::timeout, this, guarded(this, &CurrentMonitorPanel::_tick));
    new ReportBatch(
        state, QStringLiteral("Q"), {}, [this](QChar, int channel, qint64 mv) { set_mv(channel, mv); }, this);

    auto *column = new QVBoxLayout(this);
    auto *cell_row = new QHBoxLayout;
    // This fills cells, whose label pointers are null until then; _refresh uses them without a
    // check.
    for (int idx = 0; idx < CHANNEL_COUNT; ++idx)
        cell_row->addWidget(_build_cell(idx), 1);
    column->addLayout(cell_row);
    column->addWidget(_build_bar());
    QLabel *note = plain_label(txt::MONITOR_NOTE, ui_font(8), colours::NOTE, this);
    note->setWordWrap(true);
    column->addWidget(note);
}

QWidget *CurrentMonitorPanel::_build_cell(int idx)
{
    // idx counts from 0 and the titles from 1: idx 0 is shown as channel 1, with the letter
    // channel_letter(0).
    auto *cell = new QGroupBox(txt::CELL_TITLE.arg(idx + 1).arg(channel_letter(idx)), this);
    auto *column = new QVBoxLayout(cell);
    column->setSpacing(2);
    Cell &widgets = cells[idx];
    const QString channel = txt::CHANNEL_NAME.arg(idx + 1);
    widgets.ma = plain_label(txt::NO_CURRENT, mono_font(22, true), colours::GREY, cell);
    widgets.ma->setAccessibleName(channel + txt::CURRENT_NAME);
    // Room for a full-scale reading times a factor of a thousand.
    fix_size_for(widgets.ma, {QStringLiteral("0000000.0") + txt::MA_SUFFIX, txt::FACTOR_INVALID});
    widgets.mv = plain_label(txt::NOT_SAMPLED, mono_font(9), colours::NOTE, cell);
    widgets.mv->setAccessibleName(channel + txt::SAMPLE_NAME);
    // These are the two kinds of text the label shows: the placeholder until the first reading,
    // then a reading, here eight digits long.
    fix_size_for(widgets.mv, {txt::SAMPLED_MV.arg(QStringLiteral("00000000")), txt::NOT_SAMPLED});
    auto *read = new QPushButton(txt::READ, cell);
    read->setAccessibleName(channel + txt::READ_CURRENT_NAME);
    set_width_chars(read, 6, WidthKind::Button);
    // idx is captured by value, as the click comes long after this function has returned.
    connect(read, &QPushButton::clicked, this, guarded([this, idx] { _read_one(idx); }));
    // The casts give the braced list one element type; the loop cannot deduce one from different
    // pointer types.
    for (QWidget *widget : {static_cast<QWidget *>(widgets.ma), static_cast<QWidget *>(widgets.mv),
                            static_cast<QWidget *>(read)})
        column->addWidget(widget, 0, Qt::AlignLeft);
    return cell;
}

QWidget *CurrentMonitorPanel::_build_bar()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    auto *btn_all = new QPushButton(txt::READ_ALL_CURRENT, bar);
    set_width_chars(btn_all, 14, WidthKind::Button);
    var_auto = new QCheckBox(txt::AUTO_REFRESH, bar);
    var_auto->setAccessibleName(txt::AUTO_REFRESH);
    var_auto->setFont(ui_font(9));
    QLabel *factor_label = plain_label(txt::FACTOR_LABEL, ui_font(9), nullptr, bar);
    var_k = new QLineEdit(txt::DEFAULT_FACTOR, bar);
    var_k->setAccessibleName(txt::FACTOR_NAME);
    var_k->setFont(mono_font(10));
    set_width_chars(var_k, 8, WidthKind::Entry);
    auto *btn_recompute = new QPushButton(txt::RECOMPUTE, bar);
    set_width_chars(btn_recompute, 6, WidthKind::Button);
    for (QWidget *widget : {static_cast<QWidget *>(btn_all), static_cast<QWidget *>(var_auto),
                            static_cast<QWidget *>(factor_label), static_cast<QWidget *>(var_k),
                            static_cast<QWidget *>(btn_recompute)})
        row->addWidget(widget);
    row->addStretch(1);

    connect(btn_all, &QPushButton::clicked, this, guarded(this, &CurrentMonitorPanel::_read_all));
    // clicked is the operator's tick alone; stop_auto unticks without running the handler.
    connect(var_auto, &QCheckBox::clicked, this, guarded(this, &CurrentMonitorPanel::_toggle_auto));
    // Editing the factor redraws nothing by itself. It takes effect on this click, or for a single
    // channel when its next reading arrives.
    connect(btn_recompute, &QPushButton::clicked, this, &CurrentMonitorPanel::_refresh_all);
    return bar;
}

// An index outside 0 to CHANNEL_COUNT - 1 is dropped silently. The value is stored before the
// redraw because _refresh takes it from current_mv.
void CurrentMonitorPanel::set_mv(int idx, qint64 mv)
{
    if (idx < 0 || idx >= CHANNEL_COUNT)
        return;
    current_mv[idx] = mv;
    _refresh(idx);
}

void CurrentMonitorPanel::stop_auto()
{
    // Unticked before the timer stops, and _tick checks the box too, so a step that still runs
    // sends nothing.
    var_auto->setChecked(false);
    _stop();
}

void CurrentMonitorPanel::_read_one(int idx)
{
    _sender.send_cmd(frame_channel_read(u'Q', channel_letter(idx)));
}

void CurrentMonitorPanel::_read_all()
{
    _sender.send_cmd(frame_channel_read(u'Q', ALL_CHANNELS));
}

// Ticking the box polls at once instead of after AUTO_MS. If no port is open, _tick clears the
// tick again straight away.
void CurrentMonitorPanel::_toggle_auto()
{
    if (var_auto->isChecked())
        _tick();
    else
        _stop();
}

void CurrentMonitorPanel::_tick()
{
    if (!var_auto->isChecked())
        return;
    // Past the gate: a poll once a second would bury the log in TX lines. Without a port the refresh
    // switches itself off instead of warning every second; a failing write ends the step here,
    // before the next one is scheduled.
    if (!_sender.send_unlogged(frame_channel_read(u'Q', ALL_CHANNELS))) {
        var_auto->setChecked(false);
        return;
    }
    // The interval counts from the end of the send: if sending takes 20 ms, the steps lie about
    // 1020 ms apart. Starting a running timer restarts it, so a second chain cannot arise.
    _auto_job.start();
}

void CurrentMonitorPanel::_stop()
{
    _auto_job.stop();
}

void CurrentMonitorPanel::_refresh(int idx)
{
    const qint64 mv = *current_mv[idx];
    const Cell &cell = cells[idx];
    show_if_changed(cell.mv, txt::SAMPLED_MV.arg(mv));
    bool valid = false;
    const double factor = var_k->text().trimmed().toDouble(&valid);
    if (!valid) {
        show_if_changed(cell.ma, txt::FACTOR_INVALID);
        set_text_colour(cell.ma, colours::RED);
        return;
    }
    show_if_changed(cell.ma, QString::number(double(mv) * factor, 'f', 1) + txt::MA_SUFFIX);
    // The colour follows the raw reading: a zero factor on a live channel still shows it live.
    set_text_colour(cell.ma, mv > 0 ? colours::BLUE : colours::GREY);
}

// Channels never read keep their placeholder texts.
void CurrentMonitorPanel::_refresh_all()
{
    for (int idx = 0; idx < CHANNEL_COUNT; ++idx) {
        if (current_mv[idx])
            _refresh(idx);
    }
}

} // namespace lc::console
