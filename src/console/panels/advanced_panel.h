#pragma once

#include "link/protocol.h"

#include <QHash>
#include <QList>
#include <QTabWidget>

#include <array>
#include <functional>
#include <utility>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lc::link {
class ControllerState;
}

namespace lc::console {

class CommandSender;
class FrameClock;
class ReadOnlyCombo;

// The notebook of per-channel trigger, IO, timer and burst parameters, the fan and the system
// commands. Buttons send through the sender, one command at a time in a fixed order; the controls
// show what the controller reported, as the state passes it on, and never send.
//
// A page is built when it is first opened, and only the open page's controls take reported values
// as they come: a page that opens shows the last value reported for each of its controls while it
// was hidden, and keeps what it showed (or what the operator typed) where nothing was reported.
class AdvancedPanel : public QTabWidget
{
    Q_OBJECT

public:
    AdvancedPanel(CommandSender &sender, link::ControllerState &state, FrameClock &clock,
                  QWidget *parent = nullptr);

signals:
    // "读取全部亮度" of the system tab reads what the command bar's button of that name reads.
    void read_all_brightness_requested();

private:
    // A bad number field throws NumberFieldError: the commands before it stay sent.
    void _apply_trigger(int idx);
    void _read_trigger(int idx);
    void _read_all_trigger();
    void _read_all_levels();
    void _apply_io(int idx);
    void _read_io(int idx);
    void _apply_timer(int idx);
    void _read_timer(int idx);
    void _apply_burst(int idx);
    void _soft_trigger(int idx);

    struct TriggerRow
    {
        QLineEdit *debounce;
        QLineEdit *delay;
        ReadOnlyCombo *invert;
        QLabel *level;
    };
    struct IoRow
    {
        ReadOnlyCombo *invert;
        ReadOnlyCombo *source;
        QLabel *output;
    };
    struct TimerRow
    {
        QLineEdit *duration;
        QLineEdit *delay;
    };
    struct BurstRow
    {
        QLineEdit *count;
        ReadOnlyCombo *source;
        ReadOnlyCombo *edge;
    };

    class ChannelRow;
    using ShowValue = std::function<void(qint64 value)>;
    using Control = std::pair<QChar, int>; // a function and its channel (GLOBAL for the controller)

    struct Page
    {
        QWidget *widget;
        void (AdvancedPanel::*build)(QWidget *page);
        bool built = false;
    };
    struct Target
    {
        QWidget *page;
        ShowValue show;
    };

    void _add_page(const QString &title, void (AdvancedPanel::*build)(QWidget *page));
    void _open_page(int index);
    // Shows a reported value in its control, or keeps it for when the control's page opens; a
    // function no control shows changes nothing. Values a selector cannot name never come here:
    // the report batch drops them, so they cannot displace a kept one.
    void _show_report(QChar func, int channel, qint64 value);
    void _shows(QWidget *page, QChar func, int channel, ShowValue show);

    static QGridLayout *_grid_of(QWidget *page); // every page lays its controls out on a grid
    void _build_channel_tab(QWidget *page, const QStringList &headers,
                            const std::function<void(ChannelRow &row)> &build_row);
    void _build_trigger_tab(QWidget *page);
    void _build_io_tab(QWidget *page);
    void _build_timer_tab(QWidget *page);
    void _build_burst_tab(QWidget *page);
    void _build_fan_tab(QWidget *page);
    void _build_system_tab(QWidget *page);
    void _set_fan(bool on);
    QPushButton *_button(QWidget *parent, const QString &text, int width_chars, std::function<void()> action);

    void _send_value(QChar func, int idx, const QString &field);
    void _send_number_field(QChar func, int idx, const QString &entry_text);
    void _read(int idx, QStringView funcs);
    void _read_all(QStringView funcs);

    CommandSender &_sender;
    std::array<TriggerRow, link::CHANNEL_COUNT> trig_widgets{};
    std::array<IoRow, link::CHANNEL_COUNT> io_widgets{};
    std::array<TimerRow, link::CHANNEL_COUNT> timer_widgets{};
    std::array<BurstRow, link::CHANNEL_COUNT> burst_widgets{};
    QLabel *lbl_fan = nullptr;
    QList<Page> _pages;
    QHash<Control, Target> _targets; // the controls of the pages built so far
    QHash<Control, qint64> _unshown; // reported while their page was hidden
};

} // namespace lc::console
