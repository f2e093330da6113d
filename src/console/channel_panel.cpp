/*
 * Builds the box for one light channel and carries its traffic in both directions. A click on the
 * switch, a choice of mode or a press of the brightness button becomes a frame for this channel's
 * letter and goes out through the window's send_cmd. Values reported by the controller come in
 * through the set_ methods, which change the controls without sending. The slider is the exception
 * among the controls: moving it changes just the number beside it. The parent needs a grid layout
 * before a panel is built.
 */
#include "console/channel_panel.h"

#include "console/light_controller_app.h"
#include "console/look.h"
#include "console/panel_look.h"
#include "console/panel_texts.h"
#include "console/read_only_combo.h"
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

namespace {
constexpr int SCALE_LENGTH_PX = 110;
constexpr const char *BRIGHTNESS_COLOUR = "#2196F3";
} // namespace

ChannelPanel::ChannelPanel(QWidget *parent, int ch_idx, LightControllerApp *app)
    : QGroupBox(panel_texts::CHANNEL_TITLE.arg(ch_idx + 1).arg(channel_letter(ch_idx)), parent), ch(ch_idx),
      letter(channel_letter(ch_idx)), app(app)
{
    auto *grid = new QGridLayout(this);

    var_on = new QCheckBox(panel_texts::SWITCH_ON, this);
    var_on->setFont(ui_font(9, true));
    // A starting display only: setChecked does not emit clicked, so no switch command goes out.
    var_on->setChecked(true);
    grid->addWidget(var_on, 0, 0, 1, 3);

    grid->addWidget(new QLabel(panel_texts::BRIGHTNESS, this), 1, 0, Qt::AlignRight);
    var_bri = new QSlider(Qt::Horizontal, this);
    var_bri->setRange(0, BRIGHTNESS_MAX);
    var_bri->setMinimumWidth(SCALE_LENGTH_PX);
    grid->addWidget(var_bri, 1, 1);
    // Written to match the slider's starting value of 0, as valueChanged is emitted only once the
    // value moves.
    lbl_bri = new QLabel(QStringLiteral("0"), this);
    lbl_bri->setTextFormat(Qt::PlainText);
    // Set before the label's fixed size is measured below, since the text width and the size hint
    // both depend on the font.
    lbl_bri->setFont(mono_font(12, true));
    set_text_colour(lbl_bri, BRIGHTNESS_COLOUR);
    // A fixed size with room for "255": the scale does not jump as the number grows, and a new
    // number repaints the label alone instead of asking the whole window for a new layout.
    lbl_bri->setFixedSize(lbl_bri->fontMetrics().horizontalAdvance(QStringLiteral("000")),
                          lbl_bri->sizeHint().height());
    grid->addWidget(lbl_bri, 1, 2);

    auto *row = new QHBoxLayout;
    btn_bri = new QPushButton(panel_texts::SET_BRIGHTNESS, this);
    set_width_chars(btn_bri, 8, WidthKind::Button);
    row->addWidget(btn_bri);
    row->addWidget(new QLabel(panel_texts::MODE, this));
    combo_mode = new ReadOnlyCombo(MODE_LIST, 6, this);
    row->addWidget(combo_mode);
    row->addStretch(1);
    grid->addLayout(row, 2, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    // clicked and activated come from the operator only, so showing a reply never echoes a command.
    connect(var_on, &QCheckBox::clicked, this, &ChannelPanel::_on_toggle);
    connect(var_bri, &QSlider::valueChanged, this, &ChannelPanel::_on_bri_change);
    connect(btn_bri, &QPushButton::clicked, this, &ChannelPanel::_send_brightness);
    connect(combo_mode, &QComboBox::activated, this, &ChannelPanel::_on_mode_change);

    // The cast is unchecked, so the parent's layout must exist and be a QGridLayout.
    auto *parent_grid = static_cast<QGridLayout *>(parent->layout());
    parent_grid->addWidget(this, 0, ch);
    parent_grid->setColumnStretch(ch, 1);
}

void ChannelPanel::set_brightness(qint64 value)
{
    // Clamped while still 64 bits wide: 300 shows as 255 and -5 as 0, and a number too large for
    // int is limited before the cast could change it.
    var_bri->setValue(static_cast<int>(std::clamp<qint64>(value, 0, BRIGHTNESS_MAX)));
}

void ChannelPanel::set_on(bool on)
{
    var_on->setChecked(on);
}

void ChannelPanel::set_mode(qint64 value)
{
    // The name comes from MODE_NAMES but is looked up among the entries of MODE_LIST, so both must
    // spell a mode alike; findText gives -1 for a name that is not listed.
    if (const std::optional<QString> name = name_for(MODE_NAMES, value))
        combo_mode->setCurrentIndex(combo_mode->findText(*name));
}

void ChannelPanel::_on_toggle()
{
    // Qt changes the box before it emits clicked, so isChecked is already the state the operator
    // asked for.
    app->send_cmd(frame_channel_write(u'W', letter, switch_value(var_on->isChecked())));
}

// Runs for a drag and for set_brightness alike, so sending from here would echo the controller's
// own reports back to it.
void ChannelPanel::_on_bri_change(int value)
{
    show_if_changed(lbl_bri, QString::number(value));
}

void ChannelPanel::_send_brightness()
{
    app->send_cmd(frame_channel_write(u'L', letter, value_field(var_bri->value())));
}

// activated is emitted even when the current entry is chosen again, so the operator can resend a
// mode without switching away first.
void ChannelPanel::_on_mode_change()
{
    app->send_cmd(frame_channel_write(u'T', letter, mode_value(combo_mode->currentText())));
}

} // namespace lc::console
