#include "console/current_monitor_panel.h"

#include "console/light_controller_app.h"
#include "console/look.h"
#include "console/panel_look.h"
#include "console/panel_texts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lc::console {

using namespace lc::link;
namespace txt = panel_texts;

namespace {
constexpr const char *CURRENT_COLOUR = "#2196F3";
constexpr const char *IDLE_COLOUR = "#9E9E9E";
constexpr const char *INVALID_COLOUR = "#F44336";
constexpr const char *NOTE_COLOUR = "#757575";

QLabel *styled_label(const QString &text, const QFont &font, const char *colour, QWidget *parent)
{
    QLabel *label = plain_label(text, parent);
    label->setFont(font);
    set_text_colour(label, colour);
    return label;
}
} // namespace

CurrentMonitorPanel::CurrentMonitorPanel(QWidget *parent, LightControllerApp *app)
    : QGroupBox(txt::MONITOR_TITLE, parent), app(app)
{
    _auto_job.setSingleShot(true);
    _auto_job.setInterval(AUTO_MS);
    connect(&_auto_job, &QTimer::timeout, this, &CurrentMonitorPanel::_tick);

    auto *column = new QVBoxLayout(this);
    auto *cell_row = new QHBoxLayout;
    for (int idx = 0; idx < CHANNEL_COUNT; ++idx)
        cell_row->addWidget(_build_cell(idx), 1);
    column->addLayout(cell_row);
    column->addWidget(_build_bar());
    QLabel *note = styled_label(txt::MONITOR_NOTE, ui_font(8), NOTE_COLOUR, this);
    note->setWordWrap(true);
    column->addWidget(note);
}

QWidget *CurrentMonitorPanel::_build_cell(int idx)
{
    auto *cell = new QGroupBox(txt::CELL_TITLE.arg(idx + 1).arg(channel_letter(idx)), this);
    auto *column = new QVBoxLayout(cell);
    column->setSpacing(2);
    Cell &widgets = cells[idx];
    widgets.ma = styled_label(txt::NO_CURRENT, mono_font(22, true), IDLE_COLOUR, cell);
    widgets.mv = styled_label(txt::NOT_SAMPLED, mono_font(9), NOTE_COLOUR, cell);
    widgets.read_btn = new QPushButton(txt::READ, cell);
    set_width_chars(widgets.read_btn, 6, WidthKind::Button);
    connect(widgets.read_btn, &QPushButton::clicked, this, [this, idx] { _read_one(idx); });
    for (QWidget *widget : {static_cast<QWidget *>(widgets.ma), static_cast<QWidget *>(widgets.mv),
                            static_cast<QWidget *>(widgets.read_btn)})
        column->addWidget(widget, 0, Qt::AlignLeft);
    return cell;
}

QWidget *CurrentMonitorPanel::_build_bar()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    btn_all = new QPushButton(txt::READ_ALL_CURRENT, bar);
    set_width_chars(btn_all, 14, WidthKind::Button);
    var_auto = new QCheckBox(txt::AUTO_REFRESH, bar);
    var_auto->setFont(ui_font(9));
    auto *factor_label = new QLabel(txt::FACTOR_LABEL, bar);
    factor_label->setFont(ui_font(9));
    var_k = new QLineEdit(txt::DEFAULT_FACTOR, bar);
    var_k->setFont(mono_font(10));
    set_width_chars(var_k, 8, WidthKind::Entry);
    btn_recompute = new QPushButton(txt::RECOMPUTE, bar);
    set_width_chars(btn_recompute, 6, WidthKind::Button);
    for (QWidget *widget : {static_cast<QWidget *>(btn_all), static_cast<QWidget *>(var_auto),
                            static_cast<QWidget *>(factor_label), static_cast<QWidget *>(var_k),
                            static_cast<QWidget *>(btn_recompute)})
        row->addWidget(widget);
    row->addStretch(1);

    connect(btn_all, &QPushButton::clicked, this, &CurrentMonitorPanel::_read_all);
    // clicked is the operator's tick alone; stop_auto unticks without running the handler.
    connect(var_auto, &QCheckBox::clicked, this, &CurrentMonitorPanel::_toggle_auto);
    connect(btn_recompute, &QPushButton::clicked, this, &CurrentMonitorPanel::_refresh_all);
    return bar;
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
    app->send_cmd(frame_channel_read(u'Q', channel_letter(idx)));
}

void CurrentMonitorPanel::_read_all()
{
    app->send_cmd(frame_channel_read(u'Q', ALL_CHANNELS));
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
    if (!app->comm()->is_connected()) {
        var_auto->setChecked(false); // switches itself off instead of warning every second
        return;
    }
    // Past send_cmd: a poll once a second would bury the log in TX lines. A failing write ends the
    // step here, before the next one is scheduled.
    app->comm()->send(frame_channel_read(u'Q', ALL_CHANNELS));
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
        set_text_colour(cell.ma, INVALID_COLOUR);
        return;
    }
    show_if_changed(cell.ma, QString::number(double(mv) * factor, 'f', 1) + txt::MA_SUFFIX);
    // The colour follows the raw reading: a zero factor on a live channel still shows it live.
    set_text_colour(cell.ma, mv > 0 ? CURRENT_COLOUR : IDLE_COLOUR);
}

void CurrentMonitorPanel::_refresh_all()
{
    for (int idx = 0; idx < CHANNEL_COUNT; ++idx) {
        if (current_mv[idx])
            _refresh(idx);
    }
}

} // namespace lc::console
