#include "console/app/controller_session.h"
#include "console/app/frame_clock.h"
#include "console/app/light_controller_app.h"
#include "console/log/traffic_log.h"
#include "current_trend_probe.h"
#include "display_time.h"
#include "find_button.h"
#include "link/parameter_set.h"
#include "link/protocol.h"
#include "link/serial_comm.h"
#include "pty_pair.h"
#include "recording_dialogs.h"
#include "simulated_controller.h"
#include "stderr_capture.h"
#include "window_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <ctime>
#include <functional>

using namespace lc::console;
using namespace Qt::StringLiterals;

namespace {

constexpr int SEED = 20261216;
constexpr int REPLY_WAIT_MS = 5000;

// Frames the simulator receives from now on, until `count` have come or the wait is over.
QStringList wait_for_frames(SimulatedController &sim, qsizetype count)
{
    QStringList received;
    QDeadlineTimer deadline(REPLY_WAIT_MS);
    while (received.size() < count && !deadline.hasExpired()) {
        QTest::qWait(10);
        received += sim.new_frames();
    }
    return received;
}

// The replies a stretch of the traffic log shows: its RX pieces joined, without the simulator's
// line noise, which never holds an upper-case letter or a digit ("ab", "LA01", "00" -> "LA0100").
// Noise inside a piece can hold line ends, but never "[": a line that starts with one is a new log
// line, any other continues the piece before it.
QString replies_in(const QString &log)
{
    const QString rx = u"[RX] "_s;
    QString replies;
    bool received = false;
    const QStringList lines = log.split(u'\n');
    for (const QString &line : lines) {
        if (line.startsWith(u'['))
            received = line.startsWith(rx);
        if (!received)
            continue;
        const QStringView text =
            line.startsWith(rx) ? QStringView(line).sliced(rx.size()) : QStringView(line);
        for (const QChar c : text) {
            if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
                replies += c;
        }
    }
    return replies;
}

QStringList each_channel(const QString &name)
{
    QStringList names;
    for (int ch = 1; ch <= lc::link::CHANNEL_COUNT; ++ch)
        names << u"CH%1 "_s.arg(ch) + name;
    return names;
}

// The window as an operator drives it: controls found by the names screen readers announce,
// values put in without sending, and the replies logged since the current row began.
class WindowDriver
{
public:
    WindowDriver(LightControllerApp &app, DisplayTime &time, RecordingDialogs &dialogs)
        : dialogs(dialogs), _app(app), _time(time)
    {
    }

    // Controls show a value that keeps changing at a readable rate: after the reads already here
    // are taken, the display's time moves on until the controls show every reply that came.
    void show_display() const
    {
        QCoreApplication::processEvents();
        _time.pass(*_app.findChild<FrameClock *>());
    }

    template <typename Widget> Widget *named(const QString &name) const
    {
        return find_named<Widget>(&_app, name);
    }

    // A group box, or a page of the advanced notebook, by its title; a page is opened first.
    QWidget *area(const QString &title) const
    {
        const auto frames = _app.findChildren<QGroupBox *>();
        for (QGroupBox *frame : frames) {
            if (frame->title() == title)
                return frame;
        }
        const auto notebooks = _app.findChildren<QTabWidget *>();
        for (QTabWidget *notebook : notebooks) {
            for (int page = 0; page < notebook->count(); ++page) {
                if (notebook->tabText(page) == title) {
                    notebook->setCurrentIndex(page); // opened, as the operator does to reach it
                    return notebook->widget(page);
                }
            }
        }
        qFatal("no area \"%s\"", qPrintable(title));
    }

    // "连接" or "断开", as the connect button reads.
    QString connect_button() const
    {
        const auto buttons = area(u"串口配置"_s)->findChildren<QPushButton *>();
        for (QPushButton *button : buttons) {
            if (button->text() == u"连接"_s || button->text() == u"断开"_s)
                return button->text();
        }
        return {};
    }

    void click(const QString &area_title, const QString &text, int n = 0) const
    {
        find_button(area(area_title), text, n)->click();
    }

    // Puts a value in a control without sending it: typed into an entry, chosen in a selector,
    // moved to on a scale, or shown by a read-out as before its first reply.
    void enter(const QString &name, const QString &value) const
    {
        QWidget *control = named<QWidget>(name);
        if (auto *entry = qobject_cast<QLineEdit *>(control))
            entry->setText(value);
        else if (auto *selector = qobject_cast<QComboBox *>(control))
            selector->setCurrentIndex(selector->findText(value));
        else if (auto *scale = qobject_cast<QSlider *>(control))
            scale->setValue(value.toInt());
        else if (auto *label = qobject_cast<QLabel *>(control))
            label->setText(value);
        else
            qFatal("cannot enter a value in a %s", control->metaObject()->className());
    }

    // Picks an entry of a selector as the operator does, which sends.
    void pick(const QString &name, const QString &entry) const
    {
        auto *selector = named<QComboBox>(name);
        const int index = selector->findText(entry);
        selector->setCurrentIndex(index);
        emit selector->activated(index);
    }

    void type_command(const QString &frame) const
    {
        auto *entry = named<QLineEdit>(u"手动命令"_s);
        entry->setText(frame);
        QTest::keyClick(entry, Qt::Key_Return);
    }

    // What the named controls show, separated by spaces; a switch shows "on" or "off".
    QString shows(const QStringList &names) const
    {
        QStringList shown;
        for (const QString &name : names) {
            const QWidget *control = named<QWidget>(name);
            if (auto *entry = qobject_cast<const QLineEdit *>(control))
                shown << entry->text();
            else if (auto *selector = qobject_cast<const QComboBox *>(control))
                shown << selector->currentText();
            else if (auto *scale = qobject_cast<const QSlider *>(control))
                shown << QString::number(scale->value());
            else if (auto *label = qobject_cast<const QLabel *>(control))
                shown << label->text();
            else if (auto *box = qobject_cast<const QCheckBox *>(control))
                shown << (box->isChecked() ? u"on"_s : u"off"_s);
            else
                qFatal("no text shown by a %s", control->metaObject()->className());
        }
        return shown.join(u' ');
    }

    // The parameter-set comparison, one "channel parameter controller file result" entry a row.
    QString comparison() const
    {
        const auto *table = named<QTableWidget>(u"参数对比"_s);
        QStringList rows;
        for (int r = 0; r < table->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < table->columnCount(); ++c)
                cells << table->item(r, c)->text();
            rows << cells.join(u' ');
        }
        return rows.join(u"; "_s);
    }

    QString message() const { return message_text(_app); }

    void begin_row() { _mark = log_text(_app).size(); }
    QString log_since_row() const { return log_text(_app).mid(_mark); }
    QString replies() const { return replies_in(log_since_row()); }

    // Sends the frames and returns once the controls show their replies. The controller answers in
    // order, so the channel count asked last arrives after all of them, and only it reads "Z0004".
    bool settle(const QStringList &frames) const
    {
        const qsizetype from = log_text(_app).size();
        for (const QString &frame : frames + QStringList{u"SZ#"_s})
            session_of(_app).send_cmd(frame);
        if (!QTest::qWaitFor([&] { return replies_in(log_text(_app).mid(from)).contains(u"Z0004"_s); },
                             REPLY_WAIT_MS))
            return false;
        show_display();
        return true;
    }

    RecordingDialogs &dialogs;

private:
    LightControllerApp &_app;
    DisplayTime &_time;
    qsizetype _mark = 0;
};

using Step = std::function<void(WindowDriver &)>;
using Shown = std::function<QString(const WindowDriver &)>;

Step steps(const QList<Step> &all)
{
    return [all](WindowDriver &w) {
        for (const Step &step : all)
            step(w);
    };
}

Step click(const QString &area, const QString &text, int n = 0)
{
    return [=](WindowDriver &w) { w.click(area, text, n); };
}

// Clicks the button or switch with this accessible name.
Step press(const QString &name)
{
    return [=](WindowDriver &w) { w.named<QAbstractButton>(name)->click(); };
}

Step pick(const QString &name, const QString &entry)
{
    return [=](WindowDriver &w) { w.pick(name, entry); };
}

Step type_command(const QString &frame)
{
    return [=](WindowDriver &w) { w.type_command(frame); };
}

Step enter(const QList<std::pair<QString, QString>> &values)
{
    return [=](WindowDriver &w) {
        for (const auto &[name, value] : values)
            w.enter(name, value);
    };
}

Step enter(const QStringList &names, const QString &value)
{
    return [=](WindowDriver &w) {
        for (const QString &name : names)
            w.enter(name, value);
    };
}

Shown controls(const QStringList &names)
{
    return [=](const WindowDriver &w) { return w.shows(names); };
}

// The replies since the row began, then the controls: for a reply that no control shows, or one
// that must leave the controls as the operator's action left them.
Shown replies_and(const QStringList &names = {})
{
    return [=](const WindowDriver &w) {
        return names.isEmpty() ? w.replies() : w.replies() + u" | "_s + w.shows(names);
    };
}

// The simulator's current samples wander a few millivolts around the value the brightness gives;
// to the nearest ten they are steady. A cell not read yet shows its text.
Shown samples(const QStringList &names)
{
    return [=](const WindowDriver &w) {
        QStringList shown;
        for (const QString &name : names) {
            const QString text = w.shows({name}); // "采样 1102 mV"
            bool number = false;
            const int mv = text.section(u' ', 1, 1).toInt(&number);
            shown << (number ? QString::number((mv + 5) / 10 * 10) : text);
        }
        return shown.join(u' ');
    };
}

// The status-bar message, after what the other function shows.
Shown with_message(const Shown &shown)
{
    return [=](const WindowDriver &w) { return shown(w) + u" | "_s + w.message(); };
}

Shown comparison()
{
    return [](const WindowDriver &w) { return w.comparison(); };
}

// Where the parameter rows keep their files: a folder with Chinese characters and blanks.
QString parameter_path(const QString &name)
{
    static const QTemporaryDir dir(QDir::temp().filePath(u"参数 集 XXXXXX"_s));
    return dir.filePath(name);
}

// A parameter file for the load and write rows: channel A's brightness, and a debounce the
// controller clamps to 1000.
QString small_parameter_file()
{
    const QString path = parameter_path(u"工位 1.json"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(R"({"format": "light-controller-parameters", "version": 1, "channel_count": 4,
 "saved_at": "2026-12-16T10:00:00+08:00", "note": "", "fan": "on",
 "channels": {"A": {"brightness": 10, "debounce_ms": 5000}}})");
    return path;
}

Step answer_open_dialog(const std::function<QString()> &path)
{
    return [=](WindowDriver &w) { w.dialogs.open_file_answer = path(); };
}

const QStringList READ_EVERYTHING = {u"SZ#"_s,     u"SLABCD#"_s, u"SWABCD#"_s, u"STABCD#"_s, u"SGABCD#"_s,
                                     u"SHABCD#"_s, u"SIABCD#"_s, u"SJABCD#"_s, u"SKABCD#"_s, u"SMABCD#"_s,
                                     u"SNABCD#"_s, u"SOABCD#"_s, u"SPABCD#"_s, u"SRABCD#"_s, u"SVABCD#"_s,
                                     u"SYABCD#"_s, u"SF#"_s};
// A load shows only the rows that differ (the fan agrees).
const QString FILE_ROWS_BEFORE_WRITE = u"CH1(A) 亮度 (brightness) 20 10 不同; "
                                       u"CH1(A) 去抖(ms) (debounce_ms) 1 5000 不同"_s;

// The current trend's newest reading as its read-out shows it ("2026-12-16 10:00:00.250   CH1 0.0 mA
// ..."), then where its four lines end, each to the nearest ten like the samples.
Shown trend_readings()
{
    return [](const WindowDriver &w) {
        auto *chart = w.area(u"通道电流监测 (SQ)"_s)->findChild<CurrentTrendChart *>();
        if (!chart)
            return u"trend never opened"_s;
        const auto to_ten = [](double value) { return QString::number(qRound(value / 10) * 10); };
        QStringList read_out;
        const QStringList parts = find_named<QLabel>(chart, u"趋势读数"_s)->text().split(u"   "_s);
        for (const QString &part : parts.mid(1)) // "CH1 0.0 mA"
            read_out << to_ten(part.section(u' ', 1, 1).toDouble());
        QStringList line_ends;
        for (int ch = 0; ch < lc::link::CHANNEL_COUNT; ++ch) {
            const QList<QPointF> points = CurrentTrendProbe::points(*chart, ch);
            line_ends << (points.isEmpty() ? u"-"_s : to_ten(points.back().y()));
        }
        return read_out.join(u' ') + u" | lines end at "_s + line_ends.join(u' ');
    };
}

const QStringList BRIGHTNESS = each_channel(u"亮度值"_s);
const QStringList SWITCHES = each_channel(u"开启"_s);
const QStringList MODES = each_channel(u"模式"_s);

// Lights the channels at brightness 0, 85, 170 and 255, which sample about 0, 1100, 2200 and
// 3300 mV, after a reading taken with all of them at 0.
const QStringList CURRENTS_FROM_ZERO = {u"SWA0000B0000C0000D0000#"_s, u"SMA0000B0000C0000D0000#"_s,
                                        u"SLA0000B0000C0000D0000#"_s, u"SQABCD#"_s,
                                        u"SLA0000B0085C0170D0255#"_s};

// One control of the window. The frames in `prepare` put the controller in a known state and their
// replies are in before the row begins; `unsent` then changes controls without sending, so that
// what they show differs from what the row expects. The operator acts, the controller must receive
// `frames`, and once its replies are in the window shows `expected`.
struct Row
{
    const char *name;
    QStringList prepare = {};
    Step unsent = {};
    Step act;
    QStringList frames;
    Shown shown;
    QString expected;
    int boxes = 0; // message boxes the action shows
};

const std::vector<Row> &rows()
{
    // clang-format off
    static const std::vector<Row> table = {
        // Quick operations, the manual command and the global mode.
        {.name = "channel count",
         .act = click(u"快捷操作"_s, u"读取通道数"_s),
         .frames = {u"SZ#"_s},
         .shown = replies_and(),
         .expected = u"Z0004"_s},
        {.name = "manual global mode fills selector",
         .prepare = {u"ST0000#"_s},
         .act = type_command(u"ST0001#"_s),
         .frames = {u"ST0001#"_s},
         .shown = controls({u"全局模式"_s}),
         .expected = u"触发"_s},
        {.name = "global mode pick sets every channel",
         .prepare = {u"ST0000#"_s},
         .act = pick(u"全局模式"_s, u"频闪"_s),
         .frames = {u"ST0002#"_s},
         .shown = controls(MODES),
         .expected = u"频闪 频闪 频闪 频闪"_s},
        {.name = "mixed modes keep selector",
         .prepare = {u"ST0002#"_s},
         .act = type_command(u"STA0000B0001C0002D0000#"_s),
         .frames = {u"STA0000B0001C0002D0000#"_s},
         .shown = controls(QStringList{u"全局模式"_s} + MODES),
         .expected = u"频闪 常亮 触发 频闪 常亮"_s},
        {.name = "read all modes",
         .prepare = {u"STA0001B0002C0000D0001#"_s},
         .unsent = enter(MODES, u"常亮"_s),
         .act = click(u"快捷操作"_s, u"读取全部模式"_s),
         .frames = {u"STABCD#"_s},
         .shown = controls(MODES),
         .expected = u"触发 频闪 常亮 触发"_s},
        {.name = "all off",
         .prepare = {u"SWA0000B0000C0000D0000#"_s},
         .act = click(u"快捷操作"_s, u"全部关闭"_s),
         .frames = {u"SWA0001B0001C0001D0001#"_s},
         .shown = controls(SWITCHES),
         .expected = u"off off off off"_s},
        {.name = "all on",
         .prepare = {u"SWA0001B0001C0001D0001#"_s},
         .act = click(u"快捷操作"_s, u"全部开启"_s),
         .frames = {u"SWA0000B0000C0000D0000#"_s},
         .shown = controls(SWITCHES),
         .expected = u"on on on on"_s},
        {.name = "all 128",
         .prepare = {u"SLA0000B0000C0000D0000#"_s},
         .act = click(u"快捷操作"_s, u"全部亮度128"_s),
         .frames = {u"SLA0128B0128C0128D0128#"_s},
         .shown = controls(BRIGHTNESS),
         .expected = u"128 128 128 128"_s},
        {.name = "all 255",
         .prepare = {u"SLA0000B0000C0000D0000#"_s},
         .act = click(u"快捷操作"_s, u"全部亮度255"_s),
         .frames = {u"SLA0255B0255C0255D0255#"_s},
         .shown = controls(BRIGHTNESS),
         .expected = u"255 255 255 255"_s},
        {.name = "all 0",
         .prepare = {u"SLA0255B0255C0255D0255#"_s},
         .act = click(u"快捷操作"_s, u"全部亮度0"_s),
         .frames = {u"SLA0000B0000C0000D0000#"_s},
         .shown = controls(BRIGHTNESS),
         .expected = u"0 0 0 0"_s},
        {.name = "read all brightness",
         .prepare = {u"SLA0010B0020C0030D0040#"_s},
         .unsent = enter(each_channel(u"亮度"_s), u"0"_s),
         .act = click(u"快捷操作"_s, u"读取全部亮度"_s),
         .frames = {u"SLABCD#"_s},
         .shown = controls(BRIGHTNESS),
         .expected = u"10 20 30 40"_s},

        // Channel panels.
        // The operator moves the scale again before the reply: the reply puts back what was sent.
        {.name = "ch1 set brightness",
         .prepare = {u"SLA0000#"_s},
         .act = steps({enter({{u"CH1 亮度"_s, u"100"_s}}), press(u"CH1 设置亮度"_s),
                       enter({{u"CH1 亮度"_s, u"50"_s}})}),
         .frames = {u"SLA0100#"_s},
         .shown = controls({u"CH1 亮度"_s, u"CH1 亮度值"_s}),
         .expected = u"100 100"_s},
        {.name = "ch2 brightness from a typed frame",
         .prepare = {u"SLB0000#"_s},
         .act = type_command(u"SLB0200#"_s),
         .frames = {u"SLB0200#"_s},
         .shown = controls({u"CH2 亮度"_s, u"CH2 亮度值"_s}),
         .expected = u"200 200"_s},
        // The controller carries out the groups before a refused one and answers "LA0050BXXXX".
        {.name = "ch2 brightness above range refused",
         .prepare = {u"SLA0000B0077C0010#"_s},
         .act = type_command(u"SLA0050B0300C0060#"_s),
         .frames = {u"SLA0050B0300C0060#"_s},
         .shown = replies_and(BRIGHTNESS.first(3)),
         .expected = u"LA0050BXXXX | 50 77 10"_s},
        {.name = "ch3 switch off",
         .prepare = {u"SWC0000#"_s},
         .act = press(u"CH3 开启"_s),
         .frames = {u"SWC0001#"_s},
         .shown = replies_and({u"CH3 开启"_s}),
         .expected = u"WC0001 | off"_s},
        {.name = "ch3 switched on by a typed frame",
         .prepare = {u"SWC0001#"_s},
         .act = type_command(u"SWC0000#"_s),
         .frames = {u"SWC0000#"_s},
         .shown = controls({u"CH3 开启"_s}),
         .expected = u"on"_s},
        {.name = "ch2 mode trigger",
         .prepare = {u"STB0000#"_s},
         .act = pick(u"CH2 模式"_s, u"触发"_s),
         .frames = {u"STB0001#"_s},
         .shown = replies_and({u"CH2 模式"_s}),
         .expected = u"TB0001 | 触发"_s},

        // Trigger tab.
        {.name = "trigger set ch1 clamps debounce",
         .prepare = {u"SGA0001#"_s, u"SHA0000#"_s, u"SIA0000#"_s},
         .act = steps({enter({{u"CH1 去抖(ms)"_s, u" 5000 "_s}, {u"CH1 延时(ms)"_s, u"20"_s},
                              {u"CH1 电平反转"_s, u"0001"_s}}),
                       click(u"触发设置"_s, u"设置"_s, 0)}),
         .frames = {u"SGA5000#"_s, u"SHA0020#"_s, u"SIA0001#"_s},
         .shown = controls({u"CH1 去抖(ms)"_s, u"CH1 延时(ms)"_s, u"CH1 电平反转"_s}),
         .expected = u"1000 20 0001"_s},
        // The level follows the inversion: read at 0, it is 1 once the inversion is set.
        {.name = "trigger read ch2",
         .prepare = {u"SIB0000#"_s, u"SJB#"_s, u"SGB0300#"_s, u"SHB0040#"_s, u"SIB0001#"_s},
         .unsent = enter({{u"CH2 去抖(ms)"_s, u"1"_s}, {u"CH2 延时(ms)"_s, u"0"_s}, {u"CH2 电平反转"_s, u"0000"_s}}),
         .act = click(u"触发设置"_s, u"读取"_s, 1),
         .frames = {u"SGB#"_s, u"SHB#"_s, u"SIB#"_s, u"SJB#"_s},
         .shown = controls({u"CH2 去抖(ms)"_s, u"CH2 延时(ms)"_s, u"CH2 电平反转"_s, u"CH2 当前电平"_s}),
         .expected = u"300 40 0001 1"_s},
        {.name = "trigger read all",
         .prepare = {u"SHA0011B0012C0013D0014#"_s},
         .unsent = enter(each_channel(u"延时(ms)"_s), u"0"_s),
         .act = click(u"触发设置"_s, u"读取全部触发参数"_s),
         .frames = {u"SGABCD#"_s, u"SHABCD#"_s, u"SIABCD#"_s, u"SJABCD#"_s},
         .shown = controls(each_channel(u"延时(ms)"_s)),
         .expected = u"11 12 13 14"_s},
        {.name = "trigger read all levels",
         .prepare = {u"SIA0000B0001C0000D0001#"_s, u"SJABCD#"_s, u"SIA0001B0000C0001D0000#"_s},
         .act = click(u"触发设置"_s, u"读取全部电平"_s),
         .frames = {u"SJABCD#"_s},
         .shown = controls(each_channel(u"当前电平"_s)),
         .expected = u"1 0 1 0"_s},

        // IO tab.
        // The operator changes the row back before the replies: they put back what was sent.
        {.name = "io set ch2",
         .prepare = {u"SKB0000#"_s, u"SMB0001#"_s},
         .act = steps({enter({{u"CH2 输出反转"_s, u"0001"_s}, {u"CH2 信号源"_s, u"timer"_s}}),
                       click(u"IO设置"_s, u"设置"_s, 1),
                       enter({{u"CH2 输出反转"_s, u"0000"_s}, {u"CH2 信号源"_s, u"in"_s}})}),
         .frames = {u"SKB0001#"_s, u"SMB0002#"_s},
         .shown = controls({u"CH2 输出反转"_s, u"CH2 信号源"_s}),
         .expected = u"0001 timer"_s},
        // The output is read high with the source "on", then the source is switched off.
        {.name = "io read ch2",
         .prepare = {u"SWB0000#"_s, u"SMB0000#"_s, u"SNB#"_s, u"SKB0001#"_s, u"SMB0003#"_s},
         .unsent = enter({{u"CH2 输出反转"_s, u"0000"_s}, {u"CH2 信号源"_s, u"in"_s}}),
         .act = click(u"IO设置"_s, u"读取"_s, 1),
         .frames = {u"SKB#"_s, u"SMB#"_s, u"SNB#"_s},
         .shown = controls({u"CH2 输出反转"_s, u"CH2 信号源"_s, u"CH2 输出电平"_s}),
         .expected = u"0001 off 0"_s},

        // Timer tab: eight-digit values, and the 120 ms hold for values that could still grow.
        {.name = "timer set ch1 clamps on-time",
         .prepare = {u"SOA1000#"_s, u"SPA0000#"_s},
         .act = steps({enter({{u"CH1 持续时间(us)"_s, u"40000000"_s}, {u"CH1 延迟时间(us)"_s, u"600"_s}}),
                       click(u"定时设置"_s, u"设置"_s, 0)}),
         .frames = {u"SOA30000000#"_s, u"SPA0600#"_s},
         .shown = controls({u"CH1 持续时间(us)"_s, u"CH1 延迟时间(us)"_s}),
         .expected = u"30000000 600"_s},
        {.name = "timer read ch1",
         .prepare = {u"SOA0700#"_s, u"SPA0800#"_s},
         .unsent = enter({u"CH1 持续时间(us)"_s, u"CH1 延迟时间(us)"_s}, u"1"_s),
         .act = click(u"定时设置"_s, u"读取"_s, 0),
         .frames = {u"SOA#"_s, u"SPA#"_s},
         .shown = controls({u"CH1 持续时间(us)"_s, u"CH1 延迟时间(us)"_s}),
         .expected = u"700 800"_s},

        // Burst tab.
        {.name = "burst set ch2 clamps count",
         .prepare = {u"SRB0005#"_s, u"SVB0001#"_s, u"SYB0000#"_s},
         .act = steps({enter({{u"CH2 计数值"_s, u"0"_s}, {u"CH2 触发源"_s, u"software"_s},
                              {u"CH2 触发边沿"_s, u"下降沿"_s}}),
                       click(u"Burst设置"_s, u"设置"_s, 1)}),
         .frames = {u"SRB0000#"_s, u"SVB0000#"_s, u"SYB0001#"_s},
         .shown = controls({u"CH2 计数值"_s, u"CH2 触发源"_s, u"CH2 触发边沿"_s}),
         .expected = u"1 software 下降沿"_s},
        // "XD0001" follows an L reply; read as more of it, it would show as brightness 1.
        {.name = "burst soft trigger ch4",
         .prepare = {u"SLD0077#"_s},
         .act = click(u"Burst设置"_s, u"软触发"_s, 3),
         .frames = {u"SXD0001#"_s},
         .shown = replies_and({u"CH4 亮度值"_s}),
         .expected = u"XD0001 | 77"_s},

        // Fan tab.
        {.name = "fan off",
         .prepare = {u"SF0001#"_s},
         .act = click(u"风扇"_s, u"关"_s),
         .frames = {u"SF0000#"_s},
         .shown = controls({u"风扇状态"_s}),
         .expected = u"已停止"_s},
        {.name = "fan on",
         .prepare = {u"SF0000#"_s},
         .act = click(u"风扇"_s, u"开"_s),
         .frames = {u"SF0001#"_s},
         .shown = controls({u"风扇状态"_s}),
         .expected = u"运行中"_s},
        {.name = "fan read",
         .prepare = {u"SF0001#"_s},
         .unsent = enter({{u"风扇状态"_s, u"未知"_s}}),
         .act = click(u"风扇"_s, u"读取状态"_s),
         .frames = {u"SF#"_s},
         .shown = controls({u"风扇状态"_s}),
         .expected = u"运行中"_s},

        // System tab.
        {.name = "system channel count",
         .act = click(u"系统管理"_s, u"读取通道数量 (SZ)"_s),
         .frames = {u"SZ#"_s},
         .shown = replies_and(),
         .expected = u"Z0004"_s},
        {.name = "system save",
         .act = click(u"系统管理"_s, u"保存参数 (SU0000)"_s),
         .frames = {u"SU0000#"_s},
         .shown = replies_and(),
         .expected = u"U0000"_s},
        {.name = "system restore factory values",
         .act = click(u"系统管理"_s, u"恢复默认 (SU0001)"_s),
         .frames = {u"SU0001#"_s},
         .shown = replies_and(),
         .expected = u"U0001"_s},
        {.name = "system read all brightness",
         .prepare = {u"SLA0001B0002C0003D0004#"_s},
         .unsent = enter(each_channel(u"亮度"_s), u"0"_s),
         .act = click(u"系统管理"_s, u"读取全部亮度"_s),
         .frames = {u"SLABCD#"_s},
         .shown = controls(BRIGHTNESS),
         .expected = u"1 2 3 4"_s},
        {.name = "system read all debounce",
         .prepare = {u"SGA0010B0020C0030D0040#"_s},
         .unsent = enter(each_channel(u"去抖(ms)"_s), u"1"_s),
         .act = click(u"系统管理"_s, u"读取全部去抖"_s),
         .frames = {u"SGABCD#"_s},
         .shown = controls(each_channel(u"去抖(ms)"_s)),
         .expected = u"10 20 30 40"_s},
        {.name = "system read all delays",
         .prepare = {u"SHA0005B0006C0007D0008#"_s},
         .unsent = enter(each_channel(u"延时(ms)"_s), u"0"_s),
         .act = click(u"系统管理"_s, u"读取全部延时"_s),
         .frames = {u"SHABCD#"_s},
         .shown = controls(each_channel(u"延时(ms)"_s)),
         .expected = u"5 6 7 8"_s},
        // Every output is read high with the source "on", then two sources are switched off.
        {.name = "system read all io",
         .prepare = {u"SWA0000B0000C0000D0000#"_s, u"SMA0000B0000C0000D0000#"_s, u"SNABCD#"_s,
                     u"SMA0003B0000C0003D0000#"_s},
         .act = click(u"系统管理"_s, u"读取全部IO"_s),
         .frames = {u"SNABCD#"_s},
         .shown = controls(each_channel(u"输出电平"_s)),
         .expected = u"0 1 0 1"_s},
        {.name = "system read all timers",
         .prepare = {u"SPA0100B0200C0300D0400#"_s},
         .unsent = enter(each_channel(u"延迟时间(us)"_s), u"1"_s),
         .act = click(u"系统管理"_s, u"读取全部定时"_s),
         .frames = {u"SPABCD#"_s},
         .shown = controls(each_channel(u"延迟时间(us)"_s)),
         .expected = u"100 200 300 400"_s},

        // Current monitor: a lit channel samples in step with its brightness, full scale at 255.
        {.name = "current read ch1",
         .prepare = {u"SWA0001#"_s, u"SQA#"_s, u"SWA0000#"_s, u"SMA0000#"_s, u"SLA0255#"_s},
         .act = press(u"CH1 读取电流"_s),
         .frames = {u"SQA#"_s},
         .shown = samples({u"CH1 采样(mV)"_s}),
         .expected = u"3300"_s},
        {.name = "current read all",
         .prepare = CURRENTS_FROM_ZERO,
         .act = click(u"通道电流监测 (SQ)"_s, u"读取全部电流"_s),
         .frames = {u"SQABCD#"_s},
         .shown = samples(each_channel(u"采样(mV)"_s)),
         .expected = u"0 1100 2200 3300"_s},
        // The refresh polls past the log: a TX line every second would bury the traffic.
        {.name = "current auto refresh sends without a TX line",
         .prepare = CURRENTS_FROM_ZERO,
         .act = press(u"自动刷新(1s)"_s),
         .frames = {u"SQABCD#"_s, u"SQABCD#"_s},
         .shown = [](const WindowDriver &w) {
             return samples(each_channel(u"采样(mV)"_s))(w) + u" | TX lines: "_s +
                    QString::number(w.log_since_row().count(u"[TX] "_s));
         },
         .expected = u"0 1100 2200 3300 | TX lines: 0"_s},
        // The trend draws every reading the refresh brings in, here five a second.
        {.name = "current trend follows a fast auto refresh",
         .prepare = CURRENTS_FROM_ZERO,
         .act = steps({press(u"电流趋势"_s), pick(u"刷新间隔"_s, u"200 ms"_s), press(u"自动刷新(200ms)"_s)}),
         .frames = {u"SQABCD#"_s, u"SQABCD#"_s, u"SQABCD#"_s},
         .shown = trend_readings(),
         .expected = u"0 1100 2200 3300 | lines end at 0 1100 2200 3300"_s},
        // The parameter-set tab.
        {.name = "read all parameters fills every control",
         .prepare = {u"SLA0011B0022C0033D0044#"_s, u"SGB0123#"_s, u"SF0001#"_s},
         .unsent = enter({{u"CH1 亮度"_s, u"0"_s}, {u"CH2 去抖(ms)"_s, u"9"_s}}),
         .act = click(u"参数集"_s, u"读取全部参数"_s),
         .frames = READ_EVERYTHING,
         .shown = with_message(controls(BRIGHTNESS + QStringList{u"CH2 去抖(ms)"_s})),
         .expected = u"11 22 33 44 123 | 已读取 62 项"_s},
        {.name = "save parameters writes what the controller reported",
         .prepare = {u"SLA0011B0022C0033D0044#"_s, u"SYABCD#"_s},
         .unsent = [](WindowDriver &w) { w.dialogs.save_answer = parameter_path(u"保存 的 参数.json"_s); },
         .act = click(u"参数集"_s, u"保存参数…"_s),
         .frames = {},
         .shown = with_message([](const WindowDriver &) {
             const lc::link::ParseResult saved = lc::link::load_parameter_set(parameter_path(u"保存 的 参数.json"_s));
             if (!saved.file)
                 return u"no file"_s;
             return QString::number(saved.file->set.channels[3].value(u'L')) + u' ' +
                    QString::number(saved.file->set.channels[3].value(u'Y'));
         }),
         .expected = u"44 0 | 参数已保存: "_s + parameter_path(u"保存 的 参数.json"_s)},
        {.name = "load parameters compares with the controller",
         .prepare = {u"SLA0020#"_s, u"SGA0001#"_s, u"SF0001#"_s},
         .unsent = answer_open_dialog(small_parameter_file),
         .act = click(u"参数集"_s, u"载入参数…"_s),
         .frames = {},
         .shown = with_message(comparison()),
         .expected = FILE_ROWS_BEFORE_WRITE + u" | 已载入 3 项, 2 项与控制器不同"_s},
        {.name = "write parameters sends differences, verifies and saves",
         .prepare = {u"SLA0020#"_s, u"SGA0001#"_s, u"SF0001#"_s},
         .unsent = steps({answer_open_dialog(small_parameter_file), click(u"参数集"_s, u"载入参数…"_s),
                          press(u"写入后保存"_s)}),
         .act = click(u"参数集"_s, u"写入控制器"_s),
         .frames = QStringList{u"SLA0010#"_s, u"SGA5000#"_s} + READ_EVERYTHING + QStringList{u"SU0000#"_s},
         .shown = with_message(comparison()),
         .expected = u"CH1(A) 去抖(ms) (debounce_ms) 1000 5000 不一致 | "
                     u"已写入 2 帧; 核对: 2 项一致, 1 项不一致; 已保存"_s},
        {.name = "load refuses a bad parameter file and sends nothing",
         .unsent = answer_open_dialog([] {
             const QString path = parameter_path(u"坏 文件.json"_s);
             QFile file(path);
             if (!file.open(QIODevice::WriteOnly))
                 qFatal("cannot write %s", qPrintable(path));
             file.write(R"({"format": "light-controller-parameters", "version": 1, "channel_count": 4,
 "channels": {"A": {"brightness": 300, "colour": "red"}}})");
             return path;
         }),
         .act = click(u"参数集"_s, u"载入参数…"_s),
         .frames = {},
         .shown = [](const WindowDriver &w) { return w.dialogs.boxes.isEmpty() ? QString() : w.dialogs.boxes.constLast().text; },
         .expected = u"参数文件被拒绝, 没有发送任何内容:\n"_s + parameter_path(u"坏 文件.json"_s) +
                     u"\nchannels.A.brightness: 超出范围 0–255\nchannels.A.colour: 未知字段"_s,
         .boxes = 1},
    };
    // clang-format on
    return table;
}

// A window of its own on a pseudo-terminal the test plays the controller on.
struct WindowOnPty
{
    PtyPair device;
    RecordingDialogs dialogs;
    DisplayTime time;
    LightControllerApp app{std::make_unique<lc::link::SerialComm>(), dialogs, nullptr, time.now()};
};

} // namespace

// The real window, offscreen, against the controller simulator cutting its replies into random
// pieces with noise between them: each control sends its frames, and the replies fill the controls.
class WindowAgainstSimulatorTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void everyControl_data();
    void everyControl();
    void manyReplies_logStaysAtItsEnd();
    void whiteSpaceAtPieceEdge_reachesReassembler_data();
    void whiteSpaceAtPieceEdge_reachesReassembler();
    void simulatorKilled_portFallsQuietAndWindowKeepsConnectionUntilDisconnect();
    void portBackUnderItsName_windowOpensItAgainUntilDisconnect();
    void cleanupTestCase();

private:
    void connect_to_simulator();
    QString seed() const { return u" (simulator seed %1)"_s.arg(sim->seed()); }

    std::unique_ptr<SimulatedController> sim;
    RecordingDialogs dialogs;
    DisplayTime time;
    std::unique_ptr<LightControllerApp> app;
    std::unique_ptr<WindowDriver> window;
};

void WindowAgainstSimulatorTest::initTestCase()
{
    qInfo("simulator seed %d", SEED);
    sim = std::make_unique<SimulatedController>(
        QStringList{u"--chunks"_s, u"random"_s, u"--noise"_s, u"0.2"_s}, SEED);
    app = std::make_unique<LightControllerApp>(std::make_unique<lc::link::SerialComm>(), dialogs, nullptr,
                                               time.now());
    app->show();
    window = std::make_unique<WindowDriver>(*app, time, dialogs);
    connect_to_simulator();
}

// Connects and waits for the reply to the channel count the window asks for, so that no reply is
// still on its way when the first row begins.
void WindowAgainstSimulatorTest::connect_to_simulator()
{
    QVERIFY(sim->started());
    window->begin_row();
    app->connect_port(sim->port());
    QVERIFY2(dialogs.boxes.isEmpty(), qPrintable(dialogs.boxes.value(0).text));
    QCOMPARE(wait_for_frames(*sim, 1), QStringList{u"SZ#"_s});
    QTRY_VERIFY2_WITH_TIMEOUT(window->replies() == u"Z0004"_s, qPrintable(window->log_since_row() + seed()),
                              REPLY_WAIT_MS);
}

void WindowAgainstSimulatorTest::cleanup()
{
    // A row may leave the auto refresh running, at another pace; the next would receive its frames.
    window->named<QComboBox>(u"刷新间隔"_s)->setCurrentText(u"1 s"_s);
    auto *auto_refresh = window->named<QCheckBox>(u"自动刷新(1s)"_s);
    if (auto_refresh->isChecked())
        auto_refresh->click();
    // Later rows expect the window as it starts, with the trend closed.
    auto *trend = window->named<QToolButton>(u"电流趋势"_s);
    if (trend->isChecked())
        trend->click();
}

void WindowAgainstSimulatorTest::everyControl_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(rows().size()); ++i)
        QTest::newRow(rows()[i].name) << i;
}

void WindowAgainstSimulatorTest::everyControl()
{
    QFETCH(int, index);
    const Row &row = rows()[index];
    QVERIFY2(window->settle(row.prepare), qPrintable(u"no replies to "_s + row.prepare.join(u' ') +
                                                     u"; log:\n"_s + log_text(*app).right(800) + seed()));
    if (row.unsent)
        row.unsent(*window);
    sim->new_frames();
    window->begin_row();
    const QString before = row.shown(*window);
    QVERIFY2(before != row.expected, qPrintable(u"shows \""_s + before + u"\" before the action"_s));

    row.act(*window);

    const QStringList received = wait_for_frames(*sim, row.frames.size());
    QVERIFY2(received == row.frames, qPrintable(received.join(u' ') + seed()));
    const auto failure = [&] {
        return u"shows \""_s + row.shown(*window) + u"\"; log since the action:\n"_s +
               window->log_since_row() + seed();
    };
    QTRY_VERIFY2_WITH_TIMEOUT(row.shown(*window) == row.expected, qPrintable(failure()), REPLY_WAIT_MS);
    // A reply that came with the expected ones must not change the controls.
    window->show_display();
    QVERIFY2(row.shown(*window) == row.expected, qPrintable(failure()));
    QCOMPARE(dialogs.boxes.size(), row.boxes);
    dialogs.boxes.clear();
}

void WindowAgainstSimulatorTest::manyReplies_logStaysAtItsEnd()
{
    QVERIFY(window->settle({}));
    window->click(u"通讯日志"_s, u"清空"_s);
    auto *log = window->named<TrafficLog>(u"通讯日志"_s);
    for (int i = 0; i < 40; ++i)
        session_of(*app).send_cmd(u"SLABCD#"_s);
    session_of(*app).send_cmd(u"SZ#"_s);
    QTRY_VERIFY2_WITH_TIMEOUT(replies_in(log_text(*app)).endsWith(u"Z0004"_s),
                              qPrintable(log_text(*app).right(400) + seed()), REPLY_WAIT_MS);

    // The view takes the lines in by batches; the newest line, the end of the channel count's
    // reply, must come into view with the batch that brings it.
    const qsizetype newest = log->line_count() - 1;
    QVERIFY2(log->lines().line(newest).trimmed().endsWith(u'4'), qPrintable(log->lines().line(newest)));
    QTRY_VERIFY2_WITH_TIMEOUT(
        log->viewport()->rect().contains(log->line_rect(newest)) && !log->line_rect(newest).isEmpty(),
        qPrintable(u"line %1 of %2 not in view"_s.arg(newest).arg(log->line_count())), REPLY_WAIT_MS);
    const QScrollBar *bar = log->verticalScrollBar();
    QVERIFY2(bar->maximum() > 0, "too few lines to scroll");
    QCOMPARE(bar->value(), bar->maximum());
}

void WindowAgainstSimulatorTest::whiteSpaceAtPieceEdge_reachesReassembler_data()
{
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<QStringList>("controls");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("log");

    // Trimmed, " 10" would complete "D00" and CH4 would show 10.
    QTest::newRow("space before a group's last digits ends the group")
        << QByteArrayList{"LA0100B0080C0255D00", " 10"} << BRIGHTNESS << u"100 80 255 0"_s
        << u"[RX] LA0100B0080C0255D00\n[RX] 10\n"_s;
    // Trimmed, "OA0700" could still grow: held, it would take "12" and show 70012.
    QTest::newRow("line end after a wide value ends the value")
        << QByteArrayList{"OA0700\r\n", "12"} << QStringList{u"CH1 持续时间(us)"_s} << u"700"_s
        << u"[RX] OA0700\n[RX] 12\n"_s;
}

void WindowAgainstSimulatorTest::whiteSpaceAtPieceEdge_reachesReassembler()
{
    QFETCH(QByteArrayList, pieces);
    QFETCH(QStringList, controls);
    QFETCH(QString, expected);
    QFETCH(QString, log);
    WindowOnPty w;
    QVERIFY(w.device.ok());
    w.app.show();
    w.app.connect_port(w.device.slave_path());
    QCOMPARE(w.device.read(REPLY_WAIT_MS, 3), QByteArray("SZ#"));
    WindowDriver driver(w.app, w.time, w.dialogs);
    driver.begin_row();
    QVERIFY(driver.shows(controls) != expected);

    // Each piece is in the log before the next is written, so the window reads them apart.
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        w.device.write(pieces[i]);
        QTRY_COMPARE_WITH_TIMEOUT(driver.log_since_row().count(u"[RX] "_s), i + 1, REPLY_WAIT_MS);
    }

    QCOMPARE(driver.log_since_row(), log);
    driver.show_display();
    QCOMPARE(driver.shows(controls), expected);
    QVERIFY(w.dialogs.boxes.isEmpty());
}

void WindowAgainstSimulatorTest::simulatorKilled_portFallsQuietAndWindowKeepsConnectionUntilDisconnect()
{
    QVERIFY(window->settle({}));
    sim.reset(); // the device goes away mid-session

    // A port whose device went away can report errors without end: left open, it would keep the
    // process busy. A 10 ms timer must keep its pace and the process stay idle.
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(10);
    connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
    ticker.start();
    const std::clock_t cpu_before = std::clock();
    QTest::qWait(300);
    const long cpu_ms = long((std::clock() - cpu_before) * 1000 / CLOCKS_PER_SEC);
    ticker.stop();
    QVERIFY2(ticks >= 20, qPrintable(u"%1 ticks of 10 ms in 300 ms"_s.arg(ticks)));
    QVERIFY2(cpu_ms < 150, qPrintable(u"%1 ms of processor time in 300 ms"_s.arg(cpu_ms)));

    // The connection stays until the operator ends it; the status no longer claims a working port.
    QCOMPARE(window->connect_button(), u"断开"_s);
    QTRY_VERIFY(status_text(*app).startsWith(u"串口已丢失: "_s));
    const QString log_before = log_text(*app);
    {
        StderrCapture err;
        window->type_command(u"SZ#"_s);
        QVERIFY2(err.text().contains(u"Failure in an event handler; the window goes on."_s),
                 qPrintable(err.text()));
        QVERIFY2(err.text().contains(u"串口已不可用"_s), qPrintable(err.text()));
    }
    QCOMPARE(log_text(*app), log_before); // no TX line for a frame that never left
    QCOMPARE(window->connect_button(), u"断开"_s);

    window->click(u"串口配置"_s, u"断开"_s);
    QCOMPARE(window->connect_button(), u"连接"_s);
    QCOMPARE(status_text(*app), u"未连接"_s);
    QVERIFY(dialogs.boxes.isEmpty());

    sim = std::make_unique<SimulatedController>(QStringList{}, SEED + 1);
    connect_to_simulator();
}

void WindowAgainstSimulatorTest::portBackUnderItsName_windowOpensItAgainUntilDisconnect()
{
    const QTemporaryDir dir;
    const QString link = dir.filePath(u"ttyLC"_s);
    const QStringList at_link = {u"--link"_s, link};
    window->click(u"串口配置"_s, u"断开"_s);
    sim = std::make_unique<SimulatedController>(at_link, SEED + 2);
    QVERIFY(sim->started());
    app->connect_port(link);
    QCOMPARE(wait_for_frames(*sim, 1), QStringList{u"SZ#"_s});

    // The adapter is pulled and plugged in again: the same name leads to the port once more.
    sim->kill();
    QTRY_VERIFY(status_text(*app).startsWith(u"串口已丢失: "_s));
    sim = std::make_unique<SimulatedController>(at_link, SEED + 3);
    QTRY_COMPARE_WITH_TIMEOUT(status_text(*app), u"已连接: %1 @ 115200"_s.arg(link), 1500);
    QCOMPARE(log_text(*app).count(u"[已重新连接] %1 @ 115200bps\n"_s.arg(link)), 1);
    window->type_command(u"SLA#"_s);
    QCOMPARE(wait_for_frames(*sim, 1), QStringList{u"SLA#"_s});
    QTRY_VERIFY(log_text(*app).endsWith(u"[RX] LA0255\n"_s));

    // The operator's disconnect ends the looking.
    sim->kill();
    QTRY_VERIFY(status_text(*app).startsWith(u"串口已丢失: "_s));
    window->click(u"串口配置"_s, u"断开"_s);
    sim = std::make_unique<SimulatedController>(at_link, SEED + 4);
    QTest::qWait(1500);
    QCOMPARE(status_text(*app), u"未连接"_s);
    QCOMPARE(window->connect_button(), u"连接"_s);
    QVERIFY(dialogs.boxes.isEmpty());

    sim = std::make_unique<SimulatedController>(QStringList{}, SEED + 5);
    connect_to_simulator();
}

void WindowAgainstSimulatorTest::cleanupTestCase()
{
    window.reset();
    app.reset();
}

QTEST_MAIN(WindowAgainstSimulatorTest)
#include "window_against_simulator_test.moc"
