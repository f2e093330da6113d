/*
 * Lays out two rows that send commands for the whole controller: ready-made buttons with a global
 * mode selector, and an entry for a frame typed by hand. The fixed frames are made once, while the
 * row is built, and sent unchanged on each click; the selector and the entry are read only when
 * the operator acts. A reported global mode takes the opposite way, through a ReportBatch and
 * show_global_mode into the selector, without sending anything.
 */
#include "console/panels/command_bar.h"

#include "console/app/guarded_slot.h"
#include "console/app/texts.h"
#include "console/look/cached_backdrop.h"
#include "console/look/look.h"
#include "console/panels/command_sender.h"
#include "console/panels/read_only_combo.h"
#include "console/panels/report_batch.h"
#include "link/controller_state.h"
#include "link/protocol.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lc::console {

using namespace lc::link;

namespace {
constexpr int MODE_GAP_PX = 12;
} // namespace

CommandBar::CommandBar(CommandSender &sender, ControllerState &state, FrameClock &clock, QWidget *parent)
    : QWidget(parent), _sender(sender)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_build_quick_row());
    column->addWidget(_build_manual_row());
    // Comes after the rows because its callback needs combo_gmode, which _build_quick_row creates.
    // The same function code stands for the global mode here and for a channel's mode in
    // ChannelPanel, which passes it in the argument before this one.
    auto *reports = new ReportBatch(
        state, clock, {}, QString(QChar(funcs::MODE)),
        [this](QChar, int, qint64 mode) { show_global_mode(mode); }, this);
    reports->shows_only_named(funcs::MODE, MODE_NAMES);
}

QWidget *CommandBar::_build_quick_row()
{
    auto *frame = new QGroupBox(texts::QUICK_GROUP, this);
    // The inner lambda holds its own copy of the frame text, so a click long after this method has
    // returned still has it. The parameter hides the group box of the same name.
    const auto sender = [this](QString frame) { return [this, frame] { _sender.send_cmd(frame); }; };
    // The labels are references, so each must name a string that lives at least until the loop
    // below ends; a temporary would be gone by then.
    const std::pair<const QString &, std::function<void()>> buttons[] = {
        {texts::ALL_ON, sender(frame_all_write(funcs::SWITCH, switch_value(true)))},
        {texts::ALL_OFF, sender(frame_all_write(funcs::SWITCH, switch_value(false)))},
        {texts::ALL_128, sender(frame_all_write(funcs::BRIGHTNESS, value_field(128)))},
        {texts::ALL_255, sender(frame_all_write(funcs::BRIGHTNESS, value_field(255)))},
        {texts::ALL_0, sender(frame_all_write(funcs::BRIGHTNESS, value_field(0)))},
        {texts::READ_ALL_BRIGHTNESS, [this] { read_all_brightness(); }},
        {texts::READ_ALL_MODES, [this] { read_all_modes(); }},
        {texts::READ_CHANNEL_COUNT, sender(frame_global_read(funcs::CHANNEL_COUNT))},
    };
    auto *grid = new QGridLayout(frame);
    int column = 0;
    for (const auto &[label, action] : buttons) {
        auto *button = new QPushButton(label, frame);
        set_width_chars(button, 14, WidthKind::Button);
        connect(button, &QPushButton::clicked, this, guarded(action));
        grid->addWidget(button, 0, column++);
    }
    grid->addItem(new QSpacerItem(MODE_GAP_PX, 0), 0, column++);
    QLabel *mode_label = plain_label(texts::GLOBAL_MODE, frame);
    grid->addWidget(mode_label, 0, column++);
    combo_gmode = new ReadOnlyCombo(MODE_LIST, 6, frame);
    mode_label->setBuddy(combo_gmode); // heard beside the selector's text
    combo_gmode->setAccessibleName(texts::GLOBAL_MODE_NAME);
    CachedBackdrop::keep_for(combo_gmode); // follows every mode report
    // activated reports the operator's choice and not a change made by code, so showing a reported
    // mode sends no command back.
    connect(combo_gmode, &QComboBox::activated, this, guarded(this, &CommandBar::_on_gmode_change));
    grid->addWidget(combo_gmode, 0, column++);
    // The eight buttons take columns 0 to 7, the gap 8, the label 9 and the selector 10. The empty
    // column 11 takes the spare width, which keeps the row packed to the left.
    grid->setColumnStretch(column, 1);
    return frame;
}

QWidget *CommandBar::_build_manual_row()
{
    auto *frame = new QGroupBox(texts::MANUAL_GROUP, this);
    auto *grid = new QGridLayout(frame);
    grid->addWidget(plain_label(texts::COMMAND_LABEL, frame), 0, 0);
    // Shows a frame to start from: the one that reads every brightness.
    entry_cmd = new QLineEdit(frame_channel_read(funcs::BRIGHTNESS, ALL_CHANNELS), frame);
    entry_cmd->setAccessibleName(texts::COMMAND_NAME);
    entry_cmd->setFont(mono_font(10));
    set_width_chars(entry_cmd, 50, WidthKind::Entry);
    grid->addWidget(entry_cmd, 0, 1);
    auto *send = new QPushButton(texts::SEND, frame);
    set_width_chars(send, 8, WidthKind::Button);
    grid->addWidget(send, 0, 2);
    grid->setColumnStretch(3, 1);
    // Enter and the button share one slot, so both trim the text and skip an empty entry alike.
    connect(entry_cmd, &QLineEdit::returnPressed, this, guarded(this, &CommandBar::_send_manual));
    connect(send, &QPushButton::clicked, this, guarded(this, &CommandBar::_send_manual));
    return frame;
}

void CommandBar::read_all_brightness()
{
    _sender.send_cmd(frame_channel_read(funcs::BRIGHTNESS, ALL_CHANNELS));
}

void CommandBar::read_all_modes()
{
    _sender.send_cmd(frame_channel_read(funcs::MODE, ALL_CHANNELS));
}

void CommandBar::_on_gmode_change()
{
    // The selector already holds the new choice here; its name is turned back into the mode's
    // value for a global frame.
    _sender.send_cmd(frame_global_write(funcs::MODE, mode_value(var_gmode())));
}

void CommandBar::_send_manual()
{
    // Only the outer whitespace goes; the rest is passed on as typed. An entry of nothing but
    // spaces sends nothing, and the text stays in place to be sent again.
    const QString cmd = entry_cmd->text().trimmed();
    if (!cmd.isEmpty())
        _sender.send_cmd(cmd);
}

QString CommandBar::var_gmode() const
{
    return combo_gmode->currentText();
}

void CommandBar::set_gmode(const QString &mode_name)
{
    combo_gmode->show_text(mode_name);
}

void CommandBar::show_global_mode(qint64 mode)
{
    // A number without a name leaves the selector on the mode it last showed.
    if (const std::optional<QString> name = name_for(MODE_NAMES, mode))
        set_gmode(*name);
}

} // namespace lc::console
