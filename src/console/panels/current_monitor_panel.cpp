#include "console/panels/current_monitor_panel.h"

#include "console/app/guarded_slot.h"
#include "console/look/cached_backdrop.h"
#include "console/look/look.h"
#include "console/panels/command_sender.h"
#include "console/panels/panel_texts.h"
#include "console/panels/report_batch.h"
#include "console/panels/selector_accessible.h"
#include "console/trend/current_trend_chart.h"
#include "link/controller_state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace lc::console {

using namespace lc::link;
namespace txt = panel_texts;

namespace {

// The refresh intervals an operator picks; the first is the default.
struct RateChoice
{
    const char *text;
    int ms;
};

constexpr RateChoice RATE_CHOICES[] = {
    {"1 s", CurrentMonitorPanel::AUTO_MS}, {"500 ms", 500}, {"200 ms", 200}};

} // namespace

CurrentMonitorPanel::CurrentMonitorPanel(CommandSender &sender, ControllerState &state, FrameClock &clock,
                                         Dialogs &dialogs, QWidget *parent)
    : QGroupBox(txt::MONITOR_TITLE, parent), _sender(sender), _clock(clock), _dialogs(dialogs)
{
    _auto_job.setSingleShot(true);
    _auto_job.setInterval(AUTO_MS);
    // A coarse timer drifts by up to 5 % of its interval; samples are meant to be a second apart.
    _auto_job.setTimerType(Qt::PreciseTimer);
    connect(&_auto_job, &QTimer::timeout, this, guarded(this, &CurrentMonitorPanel::_tick));
    new ReportBatch(
        state, clock, QString(QChar(funcs::CURRENT)), {},
        [this](QChar, int channel, qint64 mv) { set_mv(channel, mv); }, this);
    // The history takes every reply as it comes, one sample each; the read-outs show only the last
    // reading of a frame.
    connect(&state, &ControllerState::channels_reported, this,
            guarded([this](QChar func, const ChannelReports &readings, bool continued) {
                if (func == funcs::CURRENT)
                    _record(readings, continued);
            }));

    auto *column = new QVBoxLayout(this);
    auto *cell_row = new QHBoxLayout;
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
    auto *cell = new QGroupBox(txt::CELL_TITLE.arg(idx + 1).arg(channel_letter(idx)), this);
    // Unnamed, a frame inside a frame announces the outer one's title: all four would be the panel.
    cell->setAccessibleName(cell->title());
    auto *column = new QVBoxLayout(cell);
    column->setSpacing(2);
    Cell &widgets = cells[idx];
    const QString channel = txt::CHANNEL_NAME.arg(idx + 1);
    widgets.ma = readout_label(txt::NO_CURRENT, mono_font(22, true), colours::GREY, cell);
    name_readout(widgets.ma, channel + txt::CURRENT_NAME);
    // Room for a full-scale reading times a factor of a thousand.
    fix_size_for(widgets.ma, {QStringLiteral("0000000.0") + txt::MA_SUFFIX, txt::FACTOR_INVALID});
    widgets.mv = plain_label(txt::NOT_SAMPLED, mono_font(9), colours::NOTE, cell);
    name_readout(widgets.mv, channel + txt::SAMPLE_NAME);
    fix_size_for(widgets.mv, {txt::SAMPLED_MV.arg(QStringLiteral("00000000")), txt::NOT_SAMPLED});
    CachedBackdrop::keep_for(widgets.ma);
    CachedBackdrop::keep_for(widgets.mv);
    auto *read = new QPushButton(txt::READ, cell);
    read->setAccessibleName(channel + txt::READ_CURRENT_NAME);
    set_width_chars(read, 6, WidthKind::Button);
    connect(read, &QPushButton::clicked, this, guarded([this, idx] { _read_one(idx); }));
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
    QComboBox *combo_rate = _build_rate_selector(bar);
    QLabel *factor_label = plain_label(txt::FACTOR_LABEL, ui_font(9), nullptr, bar);
    var_k = new QLineEdit(txt::DEFAULT_FACTOR, bar);
    var_k->setAccessibleName(txt::FACTOR_NAME);
    // Read as a number when typed, not on every reading that takes it.
    const auto read_factor = [this](const QString &text) {
        bool valid = false;
        const double factor = text.trimmed().toDouble(&valid);
        _typed_factor = valid ? std::optional(factor) : std::nullopt;
    };
    read_factor(var_k->text());
    connect(var_k, &QLineEdit::textChanged, this, guarded(read_factor));
    var_k->setFont(mono_font(10));
    set_width_chars(var_k, 8, WidthKind::Entry);
    auto *btn_recompute = new QPushButton(txt::RECOMPUTE, bar);
    set_width_chars(btn_recompute, 6, WidthKind::Button);
    btn_trend = new QToolButton(bar);
    btn_trend->setText(txt::TREND);
    btn_trend->setAccessibleName(txt::TREND);
    btn_trend->setFont(ui_font(9));
    btn_trend->setCheckable(true);
    btn_trend->setArrowType(Qt::RightArrow);
    btn_trend->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    for (QWidget *widget : {static_cast<QWidget *>(btn_all), static_cast<QWidget *>(var_auto),
                            static_cast<QWidget *>(combo_rate), static_cast<QWidget *>(factor_label),
                            static_cast<QWidget *>(var_k), static_cast<QWidget *>(btn_recompute)})
        row->addWidget(widget);
    row->addStretch(1);
    row->addWidget(btn_trend);

    connect(btn_all, &QPushButton::clicked, this, guarded(this, &CurrentMonitorPanel::_read_all));
    // toggled, not clicked: a screen reader ticks the box through its toggle action, which does not
    // click it. An untick of our own (stop_auto, a port gone) only stops what is stopped already.
    connect(var_auto, &QCheckBox::toggled, this, guarded(this, &CurrentMonitorPanel::_toggle_auto));
    // However the refresh starts or stops, the trend learns how far apart its samples should be.
    connect(var_auto, &QCheckBox::toggled, this, guarded(this, &CurrentMonitorPanel::_note_gap));
    connect(btn_recompute, &QPushButton::clicked, this, guarded(this, &CurrentMonitorPanel::_refresh_all));
    // toggled, not clicked: a screen reader's toggle action turns the button without clicking it.
    connect(btn_trend, &QToolButton::toggled, this, guarded(this, &CurrentMonitorPanel::_toggle_trend));
    return bar;
}

QComboBox *CurrentMonitorPanel::_build_rate_selector(QWidget *bar)
{
    auto *combo = new QComboBox(bar);
    SelectorAccessible::serve(combo);
    combo->setAccessibleName(txt::REFRESH_RATE_NAME);
    combo->setFont(ui_font(9));
    for (const RateChoice &choice : RATE_CHOICES)
        combo->addItem(QString::fromLatin1(choice.text), choice.ms);
    // A new interval restarts a pending step, so the next reading comes at the new pace.
    connect(combo, &QComboBox::currentIndexChanged, this, guarded([this, combo] {
                const int ms = combo->currentData().toInt();
                _auto_job.setInterval(ms);
                // The box names the period it refreshes at; the default keeps its usual text.
                const QString text = ms == AUTO_MS ? txt::AUTO_REFRESH : txt::AUTO_REFRESH_MS.arg(ms);
                var_auto->setText(text);
                var_auto->setAccessibleName(text);
                _note_gap();
            }));
    return combo;
}

void CurrentMonitorPanel::set_mv(int idx, qint64 mv)
{
    if (idx < 0 || idx >= CHANNEL_COUNT)
        return;
    current_mv[idx] = mv;
    _refresh(idx);
}

void CurrentMonitorPanel::stop_auto()
{
    var_auto->setChecked(false);
    _stop();
}

void CurrentMonitorPanel::_read_one(int idx)
{
    _sender.send_cmd(frame_channel_read(funcs::CURRENT, channel_letter(idx)));
}

void CurrentMonitorPanel::_read_all()
{
    _sender.send_cmd(frame_channel_read(funcs::CURRENT, ALL_CHANNELS));
}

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
    if (!_sender.send_unlogged(frame_channel_read(funcs::CURRENT, ALL_CHANNELS))) {
        var_auto->setChecked(false);
        return;
    }
    _auto_job.start();
}

void CurrentMonitorPanel::_stop()
{
    _auto_job.stop();
}

// Samples further apart than three refresh periods (or than a few seconds between readings by
// hand) are not joined in the trend: the readings stopped for a while.
void CurrentMonitorPanel::_note_gap()
{
    const qint64 gap_ms =
        var_auto->isChecked() ? 3 * qint64(_auto_job.interval()) : CurrentHistory::MANUAL_GAP_MS;
    _history.set_gap(gap_ms, QDateTime::currentMSecsSinceEpoch());
    if (_trend)
        _trend->history_changed();
}

void CurrentMonitorPanel::_refresh(int idx)
{
    const qint64 mv = *current_mv[idx];
    const Cell &cell = cells[idx];
    show_if_changed(cell.mv, txt::SAMPLED_MV.arg(mv));
    const std::optional<double> factor = _factor();
    if (!factor) {
        show_if_changed(cell.ma, txt::FACTOR_INVALID);
        set_text_colour(cell.ma, colours::RED);
        return;
    }
    show_if_changed(cell.ma, QString::number(double(mv) * *factor, 'f', 1) + txt::MA_SUFFIX);
    // The colour follows the raw reading: a zero factor on a live channel still shows it live.
    set_text_colour(cell.ma, mv > 0 ? colours::BLUE : colours::GREY);
}

void CurrentMonitorPanel::_refresh_all()
{
    for (int idx = 0; idx < CHANNEL_COUNT; ++idx) {
        if (current_mv[idx])
            _refresh(idx);
    }
    _apply_factor();
}

void CurrentMonitorPanel::_record(const ChannelReports &readings, bool continued)
{
    _apply_factor();
    _history.add(readings, QDateTime::currentMSecsSinceEpoch(), continued);
    if (_trend)
        _trend->history_changed();
}

// The trend takes the factor when the read-outs do, on a reading or "重算": it re-scales the whole
// history, so the chart and the export always agree with the cells.
void CurrentMonitorPanel::_apply_factor()
{
    const std::optional<double> factor = _factor();
    if (factor == _history.factor())
        return;
    _history.set_factor(factor);
    if (_trend)
        _trend->history_changed();
}

int CurrentMonitorPanel::trend_height() const
{
    return _trend ? _trend->minimumHeight() : 0;
}

void CurrentMonitorPanel::set_trend_height(int px)
{
    if (_trend)
        _trend->setFixedHeight(std::max(px, _trend->minimumSizeHint().height()));
}

void CurrentMonitorPanel::_toggle_trend()
{
    const bool open = btn_trend->isChecked();
    btn_trend->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    if (open && !_trend) {
        // Built when first opened: a window that never shows the chart starts and runs without it.
        _trend = new CurrentTrendChart(_history, _clock, _dialogs, this);
        compact_layouts(_trend);
        layout()->addWidget(_trend);
    }
    if (_trend)
        _trend->setVisible(open);
    emit trend_toggled(open);
}

} // namespace lc::console
