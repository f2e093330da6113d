/*
 * Builds one channel's controls and joins them to two separate paths. An operator's action runs
 * from a widget signal through a guarded slot, which frames a command from what the widget shows
 * at that moment and hands it to the sender. A reported value comes back through a ReportBatch to
 * _on_reported, which picks the setter that shows it and sends nothing. Moving the slider only
 * updates the readout; its value goes out when the button beside the mode selector is pressed.
 */
#include "console/panels/channel_panel.h"

#include "console/app/guarded_slot.h"
#include "console/look/cached_backdrop.h"
#include "console/look/look.h"
#include "console/panels/command_sender.h"
#include "console/panels/panel_texts.h"
#include "console/panels/read_only_combo.h"
#include "console/panels/report_batch.h"
#include "link/controller_state.h"
#include "link/protocol.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <algorithm>

namespace lc::console {

using namespace lc::link;
namespace txt = panel_texts;

namespace {
constexpr int SCALE_LENGTH_PX = 110;
} // namespace

// ch_idx counts from 0 while the title counts from 1, so index 0 is titled as channel 1. The
// sender is kept by reference and must outlive the panel; the widgets are its children and are
// deleted with it.
ChannelPanel::ChannelPanel(int ch_idx, CommandSender &sender, ControllerState &state, FrameClock &clock,
                           QWidget *parent)
    : QGroupBox(txt::CHANNEL_TITLE.arg(ch_idx + 1).arg(channel_letter(ch_idx)), parent), ch(ch_idx),
      letter(channel_letter(ch_idx)), _sender(sender), var_on(new QCheckBox(txt::SWITCH_ON, this)),
      var_bri(new QSlider(Qt::Horizontal, this)),
      lbl_bri(readout_label(QStringLiteral("0"), mono_font(12, true), colours::BLUE, this)),
      combo_mode(new ReadOnlyCombo(MODE_LIST, 6, this))
{
    // Unnamed, a frame inside a frame announces the outer one's title: all four would be the same.
    setAccessibleName(title());
    const QString channel = txt::CHANNEL_NAME.arg(ch + 1);
    var_on->setAccessibleName(channel + txt::SWITCH_ON);
    var_bri->setAccessibleName(channel + txt::BRIGHTNESS_NAME);
    name_readout(lbl_bri, channel + txt::BRIGHTNESS_VALUE_NAME);
    combo_mode->setAccessibleName(channel + txt::MODE_NAME);
    const QList<QWidget *> shows_reports = {var_on, var_bri, lbl_bri, combo_mode};
    for (QWidget *control : shows_reports)
        CachedBackdrop::keep_for(control);

    auto *grid = new QGridLayout(this);
    var_on->setFont(ui_font(9, true));
    // Shown as on until a report or a click changes it. setChecked does not emit clicked, so this
    // start value is not sent.
    var_on->setChecked(true);
    grid->addWidget(var_on, 0, 0, 1, 3);

    grid->addWidget(plain_label(txt::BRIGHTNESS, this), 1, 0, Qt::AlignRight);
    var_bri->setRange(0, BRIGHTNESS_MAX);
    var_bri->setMinimumWidth(SCALE_LENGTH_PX);
    grid->addWidget(var_bri, 1, 1);
    // Room for "255": the scale does not jump as the number grows.
    fix_size_for(lbl_bri, {QStringLiteral("000")});
    grid->addWidget(lbl_bri, 1, 2);

    auto *row = new QHBoxLayout;
    auto *btn_bri = new QPushButton(txt::SET_BRIGHTNESS, this);
    btn_bri->setAccessibleName(channel + txt::SET_BRIGHTNESS);
    set_width_chars(btn_bri, 8, WidthKind::Button);
    row->addWidget(btn_bri);
    // The label names its selector, so a screen reader hears it beside the selector's text.
    QLabel *mode_label = plain_label(txt::MODE, this);
    mode_label->setBuddy(combo_mode);
    row->addWidget(mode_label);
    row->addWidget(combo_mode);
    row->addStretch(1);
    grid->addLayout(row, 2, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    // clicked and activated come from the operator only, so showing a reply never echoes a command.
    connect(var_on, &QCheckBox::clicked, this, guarded(this, &ChannelPanel::_on_toggle));
    // valueChanged also fires when code moves the slider, so a reported brightness reaches the
    // readout the same way as a drag. For that reason it must not be tied to sending.
    connect(var_bri, &QSlider::valueChanged, this, &ChannelPanel::_on_bri_change);
    connect(btn_bri, &QPushButton::clicked, this, guarded(this, &ChannelPanel::_send_brightness));
    connect(combo_mode, &QComboBox::activated, this, guarded(this, &ChannelPanel::_on_mode_change));
    auto *reports = new ReportBatch(
        state, clock, QString(QChar(funcs::BRIGHTNESS)) + QChar(funcs::SWITCH) + QChar(funcs::MODE), {},
        [this](QChar func, int, qint64 value) { _on_reported(func, value); }, this, ch);
    // Reported numbers without a name are dropped in the batch, so they cannot displace a mode the
    // selector can show.
    reports->shows_only_named(funcs::MODE, MODE_NAMES);
}

void ChannelPanel::set_brightness(qint64 value)
{
    // Clamped while still 64 bits wide, so 300 shows as 255 and -5 as 0; narrowing first could
    // turn a huge number into a plausible small one. A value shown here replaces a slider position
    // the operator has not sent yet.
    var_bri->setValue(static_cast<int>(std::clamp<qint64>(value, 0, BRIGHTNESS_MAX)));
}

void ChannelPanel::set_on(bool on)
{
    var_on->setChecked(on);
}

void ChannelPanel::set_mode(qint64 value)
{
    // Goes from number to name to index, so the selector's entries need not be in the order of the
    // mode numbers.
    if (const std::optional<QString> name = name_for(MODE_NAMES, value))
        combo_mode->setCurrentIndex(combo_mode->findText(*name));
}

void ChannelPanel::_on_reported(QChar func, qint64 value)
{
    switch (func.unicode()) {
    case funcs::BRIGHTNESS:
        set_brightness(value);
        break;
    case funcs::SWITCH:
        set_on(value == 0); // the switch is on at 0000
        break;
    case funcs::MODE:
        set_mode(value);
        break;
    default:
        break;
    }
}

void ChannelPanel::_on_toggle()
{
    // clicked arrives after the box has changed, so isChecked is already the state the operator
    // asked for.
    _sender.send_cmd(frame_channel_write(funcs::SWITCH, letter, switch_value(var_on->isChecked())));
}

void ChannelPanel::_on_bri_change(int value)
{
    show_if_changed(lbl_bri, QString::number(value));
}

void ChannelPanel::_send_brightness()
{
    _sender.send_cmd(frame_channel_write(funcs::BRIGHTNESS, letter, value_field(var_bri->value())));
}

void ChannelPanel::_on_mode_change()
{
    // activated also fires when the current entry is picked again, which sends the same mode once
    // more.
    _sender.send_cmd(frame_channel_write(funcs::MODE, letter, mode_value(combo_mode->currentText())));
}

} // namespace lc::console
