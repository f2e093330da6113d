/*
 * Builds a notebook of per-channel tabs, a fan tab and a system tab, each page when it is first
 * opened. The builders register, for each control that shows a reply, a function keyed by function
 * code and channel. Reports come through a ReportBatch to _show_report, which shows them on the
 * current page and otherwise keeps them in _unshown until _open_page brings that page up. The
 * other way, a button's handler takes the row's texts and passes frames to the CommandSender;
 * sending does not itself change what the controls show.
 */
#include "console/panels/advanced_panel.h"

#include "console/app/guarded_slot.h"
#include "console/look/cached_backdrop.h"
#include "console/look/look.h"
#include "console/panels/command_sender.h"
#include "console/panels/number_field.h"
#include "console/panels/panel_texts.h"
#include "console/panels/read_only_combo.h"
#include "console/panels/report_batch.h"
#include "link/controller_state.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace lc::console {

using namespace lc::link;
namespace txt = panel_texts;

namespace {

constexpr int TAB_MARGIN_PX = 6;
constexpr int ROW_BUTTON_CHARS = 5;
// These texts are also the fields that are sent: _apply_trigger and _apply_io pass the selected
// text on unchanged, and show_choice finds a reply by comparing texts. They must therefore keep
// the form value_field gives.
const QStringList INVERT_CHOICES = {QStringLiteral("0000"), QStringLiteral("0001")};

// A selector shows a reply value either as its zero-filled field (the inversion selectors, which
// also take values outside their two choices) or as the name its code table gives.
enum class SelectorShows { ValueField, ChoiceName };

// The selectors that show a value by its name, with their code tables.
const std::pair<char16_t, const QStringList &> NAMED_SELECTORS[] = {
    {funcs::IO_SOURCE, IO_SRC_NAMES},
    {funcs::BURST_SOURCE, BURST_SRC_NAMES},
    {funcs::EDGE, BURST_EDGE_NAMES},
};

// The functions of a family that its tab's "读取" reads, in table order.
QString reads_of(Group group)
{
    // A function has to belong to the family and be readable by channel, so one that can only be
    // written is left out. The read buttons follow the function table: a readable function added
    // to a family there is asked for without a change here.
    return codes_where(
        [group](const FunctionRow &row) { return row.group == group && (row.access & ChannelRead); });
}

QString one(char16_t func)
{
    // The callers pass the result on as a QStringView. The temporary string lives until the end of
    // that call's full expression, which is long enough for _read_all; a view kept longer would
    // dangle.
    return QString(QChar(func));
}

// Shows a text whether or not it is one of the choices. With the choices "0000" and "0001", a
// field "0002" gives index -1 and goes to show_text, so the operator sees the value that was
// reported.
void show_choice(ReadOnlyCombo *combo, const QString &text)
{
    if (combo->currentText() == text)
        return;
    const int index = combo->findText(text);
    if (index >= 0)
        combo->setCurrentIndex(index);
    else
        combo->show_text(text);
}

} // namespace

// One channel's row of a channel tab: the row label, then each control in the next column, then
// the row's buttons side by side. A control that shows a reply value registers itself for it.
class AdvancedPanel::ChannelRow
{
public:
    // A button of the row. The handler is a member function that takes the channel index, so one
    // list of actions serves every channel.
    struct Action
    {
        QString text;
        int width_chars;
        void (AdvancedPanel::*handler)(int idx);
    };

    // A row object lives only while its tab is being built; the controls it makes belong to the
    // tab. The headings are held by reference and must outlive it, as they do in
    // _build_channel_tab. Grid row 0 holds the headings, so channel index 0 goes to grid row 1 and
    // is shown as number 1.
    ChannelRow(AdvancedPanel *panel, QWidget *tab, const QStringList &headers, int idx)
        : idx(idx), _panel(panel), _tab(tab), _grid(_grid_of(tab)), _headers(headers)
    {
        place(plain_label(txt::ROW_LABEL.arg(idx + 1).arg(channel_letter(idx)), tab));
    }

    // The initial text stays until a reply for this function and channel is shown. Pressing apply
    // before that sends the initial text, since the handlers read whatever the entry holds.
    QLineEdit *entry(QChar func, const QString &initial, int width_chars)
    {
        auto *entry = new QLineEdit(initial, _tab);
        entry->setFont(mono_font(10));
        set_width_chars(entry, width_chars, WidthKind::Entry);
        shows(func, entry, [entry](qint64 value) { show_if_changed(entry, QString::number(value)); });
        place(entry);
        return entry;
    }

    // The function registered for replies outlives this call and the row, so it captures the combo
    // pointer and its own copy of the choices.
    ReadOnlyCombo *selector(QChar func, const QStringList &choices, const QString &initial, int width_chars,
                            SelectorShows how)
    {
        auto *combo = new ReadOnlyCombo(choices, width_chars, _tab);
        show_choice(combo, initial);
        if (how == SelectorShows::ValueField)
            shows(func, combo, [combo](qint64 value) { show_choice(combo, value_field(value)); });
        else
            shows(func, combo, [combo, choices](qint64 value) {
                // A value without a name in the table leaves the selection as it is.
                if (const std::optional<QString> name = name_for(choices, value))
                    show_choice(combo, *name);
            });
        place(combo);
        return combo;
    }

    // Shows NOT_READ_VALUE until the first reply. The size is fixed for four digits in the bold
    // font that readout_label has just set, so replies up to that width do not disturb the grid.
    QLabel *value_label(QChar func, const char *colour)
    {
        QLabel *label = readout_label(txt::NOT_READ_VALUE, mono_font(10, true), colour, _tab);
        fix_size_for(label, {QStringLiteral("0000")});
        shows(func, label, [label](qint64 value) { show_if_changed(label, QString::number(value)); });
        place(label);
        return label;
    }

    // Call it after the row's controls: the buttons take the next free column together, in one
    // nested layout.
    void actions(std::initializer_list<Action> actions)
    {
        auto *box = new QHBoxLayout;
        for (const Action &action : actions) {
            const auto handler = action.handler;
            // The press comes long after the row object is gone, so the panel, the handler and the
            // index are copied into the lambda instead of capturing this.
            QPushButton *button =
                _panel->_button(_tab, action.text, action.width_chars,
                                [panel = _panel, handler, idx = idx] { (panel->*handler)(idx); });
            button->setAccessibleName(txt::CHANNEL_NAME.arg(idx + 1) + action.text);
            box->addWidget(button);
        }
        _grid->addLayout(box, idx + 1, _column++);
    }

    const int idx;

private:
    // Registers the control under this row's channel for incoming values. Because these controls
    // change often, each also gets a cached backdrop.
    void shows(QChar func, QWidget *control, ShowValue show)
    {
        _panel->_shows(_tab, func, idx, std::move(show));
        CachedBackdrop::keep_for(control);
    }
    // Each control is named for its channel and column ("CH2 去抖(ms)"), for screen readers and
    // test automation alike; unnamed, it would announce the title of the frame around it.
    void place(QWidget *widget)
    {
        // Column 0 is the row label, whose own text already says which channel it is. Every later
        // control needs a heading at its column, so a tab must list at least as many headings as
        // its rows place controls.
        if (_column > 0) {
            const QString name = txt::CHANNEL_NAME.arg(idx + 1) + _headers.at(_column);
            if (auto *label = qobject_cast<QLabel *>(widget))
                name_readout(label, name);
            else
                widget->setAccessibleName(name);
        }
        _grid->addWidget(widget, idx + 1, _column++);
    }

    AdvancedPanel *_panel;
    QWidget *_tab;
    QGridLayout *_grid;
    const QStringList &_headers;
    int _column = 0;
};

// The pages are added empty and in tab order, and only the first is built here. The report batch
// comes last and is given this panel as its final argument; its callback may meet pages that are
// not built yet, which _show_report allows for.
AdvancedPanel::AdvancedPanel(CommandSender &sender, ControllerState &state, FrameClock &clock,
                             QWidget *parent)
    : QTabWidget(parent), _sender(sender)
{
    _add_page(txt::TAB_TRIGGER, &AdvancedPanel::_build_trigger_tab);
    _add_page(txt::TAB_IO, &AdvancedPanel::_build_io_tab);
    _add_page(txt::TAB_TIMER, &AdvancedPanel::_build_timer_tab);
    _add_page(txt::TAB_BURST, &AdvancedPanel::_build_burst_tab);
    _add_page(txt::TAB_FAN, &AdvancedPanel::_build_fan_tab);
    _add_page(txt::TAB_SYSTEM, &AdvancedPanel::_build_system_tab);
    setCurrentIndex(0);
    // Called directly because currentChanged is not connected yet. Connecting afterwards also
    // keeps the signal that the first addTab emits from building a page while the others are still
    // being added.
    _open_page(0);
    connect(this, &QTabWidget::currentChanged, this, guarded([this](int index) { _open_page(index); }));
    // Every function a page shows: those its family reads.
    auto *reports = new ReportBatch(
        state, clock, codes_where([](const FunctionRow &row) {
            // The filter is the same as in reads_of but over all families, so what the read
            // buttons ask for is also listened to.
            return row.group != Group::None && (row.access & ChannelRead);
        }),
        QString(QChar(funcs::FAN)),
        [this](QChar func, int channel, qint64 value) { _show_report(func, channel, value); }, this);
    // The same tables feed the selectors, so the batch and the selectors agree on which values
    // have a name.
    for (const auto &[func, names] : NAMED_SELECTORS)
        reports->shows_only_named(func, names);
}

// Makes the page with its empty grid and keeps the builder for _open_page. Every page must get its
// grid here, because _grid_of casts the page's layout to one.
void AdvancedPanel::_add_page(const QString &title, void (AdvancedPanel::*build)(QWidget *page))
{
    auto *page = new QWidget(this);
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(TAB_MARGIN_PX, TAB_MARGIN_PX, TAB_MARGIN_PX, TAB_MARGIN_PX);
    addTab(page, title);
    // Appended together with the tab, so that a tab index is also an index into _pages. Tabs added
    // by an owner have to come after these.
    _pages.append({page, build});
}

// Builds the page on its first visit, then hands it the values that arrived while it was not in
// front. The build has to come first, since it is what registers the functions that show those
// values.
void AdvancedPanel::_open_page(int index)
{
    if (index < 0 || index >= _pages.size()) // a page added by the owner
        return;
    Page &page = _pages[index];
    if (!page.built) {
        // Set before the builder runs, so a second call during the build would not create the
        // controls twice.
        page.built = true;
        (this->*page.build)(page.widget);
    }
    // Values of other pages, and those with no control registered yet, stay for a later visit.
    // erase returns the next entry, so the loop advances the iterator only when it keeps one.
    for (auto it = _unshown.begin(); it != _unshown.end();) {
        const auto target = _targets.constFind(it.key());
        if (target != _targets.cend() && target->page == page.widget) {
            target->show(it.value());
            it = _unshown.erase(it);
        } else {
            ++it;
        }
    }
}

// A value is shown at once only if its control exists and its page is in front. For example, a
// level reply that arrives while the I/O tab is open waits in _unshown, and is shown when the
// trigger tab is opened again. That spares work on hidden controls.
void AdvancedPanel::_show_report(QChar func, int channel, qint64 value)
{
    const auto target = _targets.constFind({func, channel});
    if (target != _targets.cend() && target->page == currentWidget())
        target->show(value);
    else
        _unshown.insert({func, channel}, value);
}

// The page is stored with the function because both _show_report and _open_page decide by it
// whether the control can be seen. The key is the function and channel; a global function uses
// ReportBatch::GLOBAL as its channel.
void AdvancedPanel::_shows(QWidget *page, QChar func, int channel, ShowValue show)
{
    _targets.insert({func, channel}, {page, std::move(show)});
}

QGridLayout *AdvancedPanel::_grid_of(QWidget *page)
{
    return static_cast<QGridLayout *>(page->layout());
}

// Lays out the headings in row 0 and the channels in rows 1 to CHANNEL_COUNT, calling build_row
// once for each channel. The headings and the controls that build_row places must be in the same
// order, since both the column and the accessible name are taken from the position.
void AdvancedPanel::_build_channel_tab(QWidget *tab, const QStringList &headers,
                                       const std::function<void(ChannelRow &row)> &build_row)
{
    QGridLayout *grid = _grid_of(tab);
    for (int column = 0; column < headers.size(); ++column) {
        grid->addWidget(plain_label(headers.at(column), ui_font(9, true), nullptr, tab), 0, column);
    }
    for (int idx = 0; idx < CHANNEL_COUNT; ++idx) {
        ChannelRow row(this, tab, headers, idx);
        build_row(row);
    }
    // Keeps the rows at the top left however large the notebook grows.
    grid->setColumnStretch(static_cast<int>(headers.size()), 1);
    // Row CHANNEL_COUNT + 1 is left free for a line of buttons, as the trigger tab uses it; the
    // stretch goes to the row below.
    grid->setRowStretch(CHANNEL_COUNT + 2, 1);
}

void AdvancedPanel::_build_trigger_tab(QWidget *tab)
{
    _build_channel_tab(tab,
                       {txt::HEAD_CHANNEL, txt::HEAD_DEBOUNCE, txt::HEAD_TRIGGER_DELAY,
                        txt::HEAD_LEVEL_INVERT, txt::HEAD_LEVEL, txt::HEAD_ACTIONS},
                       [this](ChannelRow &row) {
                           // The items of a braced list are evaluated from left to right, so the
                           // controls take columns 1, 2, 3 and 4 in the order written. That order
                           // has to match both the headings above and the fields of the row's
                           // struct.
                           trig_widgets[row.idx] = {
                               row.entry(funcs::DEBOUNCE, QStringLiteral("1"), 8),
                               row.entry(funcs::TRIGGER_DELAY, QStringLiteral("0"), 8),
                               row.selector(funcs::TRIGGER_INVERT, INVERT_CHOICES, INVERT_CHOICES.at(0), 6,
                                            SelectorShows::ValueField),
                               row.value_label(funcs::LEVEL, colours::ORANGE),
                           };
                           row.actions({{txt::APPLY, ROW_BUTTON_CHARS, &AdvancedPanel::_apply_trigger},
                                        {txt::READ, ROW_BUTTON_CHARS, &AdvancedPanel::_read_trigger}});
                       });
    auto *bulk = new QHBoxLayout;
    bulk->addStretch(1);
    bulk->addWidget(_button(tab, txt::READ_ALL_TRIGGER, 16, [this] { _read_all_trigger(); }));
    bulk->addWidget(_button(tab, txt::READ_ALL_LEVELS, 14, [this] { _read_all_levels(); }));
    bulk->addStretch(1);
    // Placed in the row under the last channel and spanning all 6 columns of headings, with a
    // stretch at either end to centre the two buttons.
    _grid_of(tab)->addLayout(bulk, CHANNEL_COUNT + 1, 0, 1, 6);
}

void AdvancedPanel::_build_io_tab(QWidget *tab)
{
    _build_channel_tab(tab,
                       {txt::HEAD_CHANNEL, txt::HEAD_OUTPUT_INVERT, txt::HEAD_IO_SOURCE, txt::HEAD_OUTPUT,
                        txt::HEAD_ACTIONS},
                       [this](ChannelRow &row) {
                           // The inversion selector shows the numeric field, while the source
                           // selector shows a name; _apply_io therefore converts only the source
                           // back to a value.
                           io_widgets[row.idx] = {
                               row.selector(funcs::OUTPUT_INVERT, INVERT_CHOICES, INVERT_CHOICES.at(0), 6,
                                            SelectorShows::ValueField),
                               row.selector(funcs::IO_SOURCE, IO_SRC_NAMES, IO_SRC_NAMES.at(0), 8,
                                            SelectorShows::ChoiceName),
                               row.value_label(funcs::OUTPUT, colours::GREEN),
                           };
                           row.actions({{txt::APPLY, ROW_BUTTON_CHARS, &AdvancedPanel::_apply_io},
                                        {txt::READ, ROW_BUTTON_CHARS, &AdvancedPanel::_read_io}});
                       });
}

void AdvancedPanel::_build_timer_tab(QWidget *tab)
{
    _build_channel_tab(tab, {txt::HEAD_CHANNEL, txt::HEAD_DURATION, txt::HEAD_TIMER_DELAY, txt::HEAD_ACTIONS},
                       [this](ChannelRow &row) {
                           // The first entry belongs to ON_TIME and the second to OFF_TIME, the
                           // same pairing that _apply_timer uses when it sends them.
                           timer_widgets[row.idx] = {
                               row.entry(funcs::ON_TIME, QStringLiteral("600"), 12),
                               row.entry(funcs::OFF_TIME, QStringLiteral("600"), 12),
                           };
                           row.actions({{txt::APPLY, ROW_BUTTON_CHARS, &AdvancedPanel::_apply_timer},
                                        {txt::READ, ROW_BUTTON_CHARS, &AdvancedPanel::_read_timer}});
                       });
}

void AdvancedPanel::_build_burst_tab(QWidget *tab)
{
    _build_channel_tab(
        tab, {txt::HEAD_CHANNEL, txt::HEAD_COUNT, txt::HEAD_BURST_SOURCE, txt::HEAD_EDGE, txt::HEAD_ACTIONS},
        [this](ChannelRow &row) {
            // The source starts on the second name of its table and the edge on the first. Both
            // show replies by name, so a number outside the table changes nothing.
            burst_widgets[row.idx] = {
                row.entry(funcs::BURST_COUNT, QStringLiteral("1"), 8),
                row.selector(funcs::BURST_SOURCE, BURST_SRC_NAMES, BURST_SRC_NAMES.at(1), 10,
                             SelectorShows::ChoiceName),
                row.selector(funcs::EDGE, BURST_EDGE_NAMES, BURST_EDGE_NAMES.at(0), 8,
                             SelectorShows::ChoiceName),
            };
            row.actions({{txt::APPLY, ROW_BUTTON_CHARS, &AdvancedPanel::_apply_burst},
                         {txt::SOFT_TRIGGER, 6, &AdvancedPanel::_soft_trigger}});
        });
}

// The buttons only send frames; the state label changes when a fan report arrives, through the
// function registered here. Until then it shows FAN_UNKNOWN in orange.
void AdvancedPanel::_build_fan_tab(QWidget *tab)
{
    QGridLayout *grid = _grid_of(tab);
    auto *row = new QHBoxLayout;
    row->addWidget(plain_label(txt::FAN, ui_font(9, true), nullptr, tab));
    row->addWidget(_button(tab, txt::FAN_ON, 5,
                           [this] { _sender.send_cmd(frame_global_write(funcs::FAN, fan_value(true))); }));
    row->addWidget(_button(tab, txt::FAN_OFF, 5,
                           [this] { _sender.send_cmd(frame_global_write(funcs::FAN, fan_value(false))); }));
    row->addWidget(
        _button(tab, txt::FAN_READ, 9, [this] { _sender.send_cmd(frame_global_read(funcs::FAN)); }));
    lbl_fan = plain_label(txt::FAN_UNKNOWN, mono_font(10, true), colours::ORANGE, tab);
    name_readout(lbl_fan, txt::FAN_STATE_NAME);
    // All three states are measured, so switching between them never changes the label's size.
    fix_size_for(lbl_fan, {txt::FAN_UNKNOWN, txt::FAN_RUNNING, txt::FAN_STOPPED});
    CachedBackdrop::keep_for(lbl_fan);
    _shows(tab, funcs::FAN, ReportBatch::GLOBAL, [this](qint64 value) { _set_fan(value != 0); });
    row->addWidget(lbl_fan);
    row->addStretch(1);
    grid->addLayout(row, 0, 0);
    grid->addWidget(plain_label(txt::FAN_NOTE, ui_font(8), colours::NOTE, tab), 1, 0);
    grid->setRowStretch(2, 1);
}

// Stacks groups of buttons, each group in the next free row of the grid. The commands have no
// control on this page to show an answer; replies go to whichever page registered for them.
void AdvancedPanel::_build_system_tab(QWidget *tab)
{
    QGridLayout *grid = _grid_of(tab);
    struct Command
    {
        QString text;
        std::function<void()> action;
    };
    // The frame is copied into the returned action: it is put together once, when the tab is
    // built, and the same text is sent at every press.
    const auto sender = [this](QString frame) { return [this, frame] { _sender.send_cmd(frame); }; };
    const auto add_group = [&](const QString &title, int width_chars, const QList<Command> &commands) {
        auto *group = new QGroupBox(title, tab);
        auto *row = new QHBoxLayout(group);
        row->addStretch(0); // the buttons take the room first, up to their width; these centre them
        for (const Command &command : commands) {
            QPushButton *button = _button(group, command.text, width_chars, command.action);
            // The notebook has half the window: five buttons of 14 characters would be cut off at
            // the smaller window widths, so there they shrink towards their text instead.
            button->setMaximumWidth(button->minimumWidth());
            button->setMinimumWidth(0);
            button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            row->addWidget(button, 1);
        }
        row->addStretch(0);
        grid->addWidget(group, grid->rowCount(), 0);
    };
    add_group(txt::CHANNEL_INFO, 20,
              {{txt::READ_CHANNEL_COUNT, sender(frame_global_read(funcs::CHANNEL_COUNT))}});
    // Both buttons write the same function, STORE, and differ only in the field: 0 to save and 1
    // to restore the defaults.
    add_group(txt::PARAMETERS, 20,
              {{txt::SAVE_PARAMETERS, sender(frame_global_write(funcs::STORE, value_field(0)))},
               {txt::RESTORE_DEFAULTS, sender(frame_global_write(funcs::STORE, value_field(1)))}});
    // Brightness has no controls in this panel, so its button emits a signal for the owner to act
    // on. The others each read one function for all channels at once.
    add_group(txt::READ_EVERYTHING, 14,
              {{txt::READ_ALL_BRIGHTNESS, [this] { emit read_all_brightness_requested(); }},
               {txt::READ_ALL_DEBOUNCE, [this] { _read_all(one(funcs::DEBOUNCE)); }},
               {txt::READ_ALL_DELAY, [this] { _read_all(one(funcs::TRIGGER_DELAY)); }},
               {txt::READ_ALL_IO, [this] { _read_all(one(funcs::OUTPUT)); }},
               {txt::READ_ALL_TIMER, [this] { _read_all(one(funcs::OFF_TIME)); }}});
    // After the groups are in, rowCount is one past the last, so the stretch takes an empty row
    // and keeps the groups at the top.
    grid->setRowStretch(grid->rowCount(), 1);
}

// Every button of the panel is made here, so each gets its width in characters and has its action
// wrapped by guarded before it is connected.
QPushButton *AdvancedPanel::_button(QWidget *parent, const QString &text, int width_chars,
                                    std::function<void()> action)
{
    auto *button = new QPushButton(text, parent);
    set_width_chars(button, width_chars, WidthKind::Button);
    connect(button, &QPushButton::clicked, this, guarded(std::move(action)));
    return button;
}

// The colour is set on every report, not only on a change, because the first one has to replace
// the orange of the unknown state.
void AdvancedPanel::_set_fan(bool on)
{
    show_if_changed(lbl_fan, on ? txt::FAN_RUNNING : txt::FAN_STOPPED);
    set_text_colour(lbl_fan, on ? colours::GREEN : colours::GREY);
}

// Each handler takes the row's texts first, as they stood at the press: a warning box for a closed
// port runs the event loop, and a reply arriving meanwhile may rewrite the row.
void AdvancedPanel::_apply_trigger(int idx)
{
    const TriggerRow &row = trig_widgets[idx];
    const QString debounce = row.debounce->text();
    const QString delay = row.delay->text();
    const QString invert = row.invert->currentText();
    // Each field goes out as a frame of its own. A number that is turned down leaves out only its
    // own frame; the remaining fields are still sent.
    _send_number_field(funcs::DEBOUNCE, idx, debounce);
    _send_number_field(funcs::TRIGGER_DELAY, idx, delay);
    _send_value(funcs::TRIGGER_INVERT, idx, invert);
}

void AdvancedPanel::_read_trigger(int idx)
{
    // Reads every channel-readable function of the family for this one channel, which may be more
    // than the columns that apply writes.
    _read(idx, reads_of(Group::Trigger));
}

void AdvancedPanel::_read_all_trigger()
{
    _read_all(reads_of(Group::Trigger));
}

void AdvancedPanel::_read_all_levels()
{
    _read_all(one(funcs::LEVEL));
}

void AdvancedPanel::_apply_io(int idx)
{
    const IoRow &row = io_widgets[idx];
    const QString invert = row.invert->currentText();
    const QString source = row.source->currentText();
    _send_value(funcs::OUTPUT_INVERT, idx, invert);
    // The selector holds a name, so it is turned back into the code's field before sending; the
    // inversion text already is the field.
    _send_value(funcs::IO_SOURCE, idx, io_source_value(source));
}

void AdvancedPanel::_read_io(int idx)
{
    _read(idx, reads_of(Group::Io));
}

void AdvancedPanel::_apply_timer(int idx)
{
    const TimerRow &row = timer_widgets[idx];
    const QString duration = row.duration->text();
    const QString delay = row.delay->text();
    _send_number_field(funcs::ON_TIME, idx, duration);
    _send_number_field(funcs::OFF_TIME, idx, delay);
}

void AdvancedPanel::_read_timer(int idx)
{
    _read(idx, reads_of(Group::Timer));
}

void AdvancedPanel::_apply_burst(int idx)
{
    const BurstRow &row = burst_widgets[idx];
    const QString count = row.count->text();
    const QString source = row.source->currentText();
    const QString edge = row.edge->currentText();
    _send_number_field(funcs::BURST_COUNT, idx, count);
    // The source and edge names are looked up in their own tables, so each needs its own
    // conversion.
    _send_value(funcs::BURST_SOURCE, idx, burst_source_value(source));
    _send_value(funcs::EDGE, idx, burst_edge_value(edge));
}

void AdvancedPanel::_soft_trigger(int idx)
{
    // A soft trigger is a channel write of 1; it uses none of the row's fields, so edits not yet
    // applied stay unsent.
    _send_value(funcs::TRIGGER, idx, value_field(1));
}

// The single place where channel writes are framed. The field is sent as given, so callers must
// pass it already in the form the frame needs.
void AdvancedPanel::_send_value(QChar func, int idx, const QString &field)
{
    _sender.send_cmd(frame_channel_write(func, channel_letter(idx), field));
}

void AdvancedPanel::_send_number_field(QChar func, int idx, const QString &entry_text)
{
    // Only the on- and off-times have a bound on this side.
    if (const std::optional<QString> field = number_field(entry_text, WIDE_FUNCS.contains(func)))
        _send_value(func, idx, *field);
}

// Sends one read frame for each function, in the order of the codes given. Nothing is awaited
// here; the answers come back later as reports.
void AdvancedPanel::_read(int idx, QStringView funcs)
{
    for (const QChar func : funcs)
        _sender.send_cmd(frame_channel_read(func, channel_letter(idx)));
}

// Uses ALL_CHANNELS in place of a channel letter, so each function costs one frame instead of one
// for every channel.
void AdvancedPanel::_read_all(QStringView funcs)
{
    for (const QChar func : funcs)
        _sender.send_cmd(frame_channel_read(func, ALL_CHANNELS));
}

} // namespace lc::console
