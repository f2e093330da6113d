/*
 * Turns button clicks, a mode choice and typed text into command frames and passes them to the
 * window's send_cmd. The constructor makes both group boxes first, since the two build methods
 * parent their widgets and layouts to them. Nothing here waits for an answer: replies change the
 * row only when other code calls set_gmode.
 */
#include "console/command_bar.h"

#include "console/light_controller_app.h"
#include "console/look.h"
#include "console/read_only_combo.h"
#include "console/texts.h"
#include "link/protocol.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace lc::console {

using namespace lc::link;

// Both boxes are children of content, not of this object, so Qt's parent ownership deletes them
// with content.
CommandBar::CommandBar(QWidget *content, LightControllerApp *app)
    : QObject(content), app(app), _quick_frame(new QGroupBox(texts::QUICK_GROUP, content)),
      _manual_frame(new QGroupBox(texts::MANUAL_GROUP, content))
{
    _build_quick_row();
    _build_manual_row();
}

void CommandBar::_build_quick_row()
{
    struct QuickButton
    {
        const QString &label;
        std::function<void()> action;
    };
    // The frame is captured by value: it is composed once, while the row is built, and every click
    // sends that same text.
    auto sender = [this](QString frame) { return [this, frame] { app->send_cmd(frame); }; };
    const QuickButton buttons[] = {
        {texts::ALL_ON, sender(frame_all_write(u'W', switch_value(true)))},
        {texts::ALL_OFF, sender(frame_all_write(u'W', switch_value(false)))},
        {texts::ALL_128, sender(frame_all_write(u'L', value_field(128)))},
        {texts::ALL_255, sender(frame_all_write(u'L', value_field(255)))},
        {texts::ALL_0, sender(frame_all_write(u'L', value_field(0)))},
        {texts::READ_ALL_BRIGHTNESS, [this] { read_all_brightness(); }},
        {texts::READ_ALL_MODES, [this] { read_all_modes(); }},
        {texts::READ_CHANNEL_COUNT, sender(frame_global_read(u'Z'))},
    };
    auto *grid = new QGridLayout(_quick_frame);
    int column = 0;
    for (const QuickButton &b : buttons) {
        auto *button = new QPushButton(b.label, _quick_frame);
        set_width_chars(button, 14, WidthKind::Button);
        // The connection keeps its own copy of the action, so the local buttons array may go out
        // of scope when this method returns.
        connect(button, &QPushButton::clicked, this, b.action);
        grid->addWidget(button, 0, column++);
    }
    grid->addItem(new QSpacerItem(12, 0), 0, column++);
    grid->addWidget(new QLabel(texts::GLOBAL_MODE, _quick_frame), 0, column++);
    combo_gmode = new ReadOnlyCombo(MODE_LIST, 6, _quick_frame);
    // QComboBox emits activated only for a choice by the user, even of the entry already shown.
    // Replies shown through set_gmode therefore send nothing back, and choosing the same mode
    // again sends it again.
    connect(combo_gmode, &QComboBox::activated, this, &CommandBar::_on_gmode_change);
    grid->addWidget(combo_gmode, 0, column++);
    // column is now one past the selector: buttons take 0 to 7, the spacer 8, the label 9, the
    // selector 10. The empty column 11 takes the spare width and keeps the row to the left.
    grid->setColumnStretch(column, 1);
}

void CommandBar::_build_manual_row()
{
    auto *grid = new QGridLayout(_manual_frame);
    grid->addWidget(new QLabel(texts::COMMAND_LABEL, _manual_frame), 0, 0);
    entry_cmd = new QLineEdit(texts::DEFAULT_MANUAL_COMMAND, _manual_frame);
    entry_cmd->setFont(mono_font(10));
    set_width_chars(entry_cmd, 50, WidthKind::Entry);
    grid->addWidget(entry_cmd, 0, 1);
    auto *send = new QPushButton(texts::SEND, _manual_frame);
    set_width_chars(send, 8, WidthKind::Button);
    grid->addWidget(send, 0, 2);
    grid->setColumnStretch(3, 1);
    // Return in the field and the button share one slot, so both trim the text and ignore a blank
    // line alike.
    connect(entry_cmd, &QLineEdit::returnPressed, this, &CommandBar::_send_manual);
    connect(send, &QPushButton::clicked, this, &CommandBar::_send_manual);
}

void CommandBar::read_all_brightness()
{
    app->send_cmd(frame_channel_read(u'L', ALL_CHANNELS));
}

void CommandBar::read_all_modes()
{
    app->send_cmd(frame_channel_read(u'T', ALL_CHANNELS));
}

void CommandBar::_on_gmode_change()
{
    app->send_cmd(frame_global_write(u'T', mode_value(var_gmode())));
}

// Sends the text without checking its form as a frame. The field is not cleared, so the same
// command can be sent again.
void CommandBar::_send_manual()
{
    const QString cmd = entry_cmd->text().trimmed();
    if (!cmd.isEmpty())
        app->send_cmd(cmd);
}

QString CommandBar::var_gmode() const
{
    return combo_gmode->currentText();
}

void CommandBar::set_gmode(const QString &mode_name)
{
    combo_gmode->show_text(mode_name);
}

} // namespace lc::console
