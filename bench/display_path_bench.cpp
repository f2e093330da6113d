// The display path as an operator meets it: the release window on a real X display (Xvfb, started
// here when no DISPLAY is set), its real serial link on a pseudo-terminal, and a feeder process at
// the other end sending the controller's replies back to back in random pieces of 1 to 64 bytes,
// every reply carrying values that differ from the last (brightness, switches, modes, currents,
// debounce, on- and off-times, fan), for --seconds at --rate bytes a second.
//
// Prints the processor time of this process (the window with all its threads; the feeder and the X
// server are processes of their own) as a share of one core, the largest stall of the event loop
// seen by a 20 ms timer, the time from the last byte written to the last value on screen, and
// whether every control ends showing the last value sent for it (on the notebook's hidden pages,
// once they are opened); then how often the window painted and the processor time its paints took.
//
// Goals: at 11 520 bytes/s (115200 baud 8N1) at most 3 % of one core (2 % at best), at 46 080
// bytes/s at most 4 %; the last value on screen within 100 ms; no stall above 50 ms. With
// --rate 0 the port is open and silent until one last reply: idle, at most 0.1 % of one core.
//
//   display_path_bench [--seconds 60] [--rate 11520] [--seed 1]

#include "console/app/light_controller_app.h"
#include "find_button.h"
#include "link/serial_comm.h"
#include "process_cpu.h"
#include "recording_dialogs.h"
#include "window_view.h"
#include "x_server.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int TICK_MS = 20;

struct Options
{
    int seconds = 60;
    double rate = 11520;
    unsigned seed = 1;
};

Options parse(int argc, char **argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--seconds")
            options.seconds = std::atoi(argv[i + 1]);
        else if (name == "--rate")
            options.rate = std::atof(argv[i + 1]);
        else if (name == "--seed")
            options.seed = unsigned(std::atoi(argv[i + 1]));
    }
    return options;
}

qint64 monotonic_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Times the window's repaints: on an update request Qt paints every widget that changed since the
// last, so the requests' count and processor time are what the display frames cost.
class PaintTimingApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (event->type() != QEvent::UpdateRequest)
            return QApplication::notify(receiver, event);
        const double start = process_cpu_seconds();
        const bool handled = QApplication::notify(receiver, event);
        painting_seconds += process_cpu_seconds() - start;
        ++paints;
        return handled;
    }

    qint64 paints = 0;
    double painting_seconds = 0;
};

void write_all(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0)
            std::_Exit(3);
        data += n;
        size -= size_t(n);
    }
}

// The controller side: replies with changing values, and what each control must show at the end.
class Feeder
{
public:
    explicit Feeder(unsigned seed) : _random(seed) {}

    std::string next_reply()
    {
        const auto number = [](int v) { return std::to_string(v); };
        switch (_turn++ % 8) {
        case 0:
        case 4: // brightness is what an operator watches most
            return all_channels('L', "亮度值", 0, 255, number);
        case 1:
            return all_channels('Q', "电流(mA)", 0, 3300, [](int v) { return std::to_string(v) + ".0 mA"; });
        case 2:
            return all_channels('T', "模式", 0, 2, [](int v) {
                const char *names[] = {"常亮", "触发", "频闪"};
                return std::string(names[v]);
            });
        case 3: { // five to eight digits, so no value waits for the hold a four-digit one may need
            const int ch = value(0, 3);
            const int v = value(10000, 30000000);
            const bool on_time = value(0, 1) == 0;
            expect(ch, on_time ? "持续时间(us)" : "延迟时间(us)", std::to_string(v));
            return std::string(on_time ? "O" : "P") + char('A' + ch) + std::to_string(v);
        }
        case 5:
            return all_channels('G', "去抖(ms)", 0, 1000, number);
        case 6:
            return all_channels('W', "开启", 0, 1, [](int v) { return std::string(v == 0 ? "on" : "off"); });
        default: {
            const int v = value(0, 1);
            _expected["风扇状态"] = v ? "运行中" : "已停止";
            return "F" + field(v);
        }
        }
    }

    // Feeds `seconds` worth of bytes at `rate` in random pieces, then reports the time of the last
    // byte and what every control must show.
    void run(int fd, double rate, int seconds, int report_fd)
    {
        std::uniform_int_distribution<int> piece(1, 64);
        std::string pending;
        size_t sent = 0;
        bool winding_down = false;
        const qint64 start = monotonic_ns();
        const size_t total = size_t(rate * seconds);
        if (total == 0) // an idle link: nothing at all, then the one reply that is timed
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
        for (;;) {
            if (!winding_down && sent + pending.size() < total) {
                while (pending.size() < 64)
                    pending += next_reply();
            } else if (!winding_down) {
                // The stream ends on a brightness reply, whose arrival on screen is timed.
                while (_turn % 8 != 0 && _turn % 8 != 4)
                    pending += next_reply();
                pending += next_reply();
                winding_down = true;
            }
            if (pending.empty())
                break;
            const size_t size = std::min(pending.size(), size_t(piece(_random)));
            write_all(fd, pending.data(), size);
            pending.erase(0, size);
            sent += size;
            const qint64 wait = rate > 0 ? start + qint64(double(sent) / rate * 1e9) - monotonic_ns() : 0;
            if (wait > 0)
                std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
        }
        std::string report =
            "last " + std::to_string(monotonic_ns()) + " bytes " + std::to_string(sent) + "\n";
        for (const auto &[name, shown] : _expected)
            report += name + "\t" + shown + "\n";
        report += "end\n";
        write_all(report_fd, report.data(), report.size());
    }

private:
    int value(int low, int high) { return std::uniform_int_distribution<int>(low, high)(_random); }

    static std::string field(int number)
    {
        const std::string digits = std::to_string(number);
        return std::string(size_t(std::max<int>(0, 4 - int(digits.size()))), '0') + digits;
    }

    // A reply with a fresh value for every channel; `shown` is what the control then shows.
    std::string all_channels(char func, const char *control, int low, int high,
                             const std::function<std::string(int)> &shown)
    {
        std::string reply(1, func);
        for (int ch = 0; ch < 4; ++ch) {
            const int v = value(low, high);
            reply += char('A' + ch) + field(v);
            expect(ch, control, shown(v));
        }
        return reply;
    }

    void expect(int ch, const char *control, const std::string &shown)
    {
        _expected["CH" + std::to_string(ch + 1) + " " + control] = shown;
    }

    std::mt19937 _random;
    unsigned _turn = 0;
    std::map<std::string, std::string> _expected;
};

// How a control is looked for: among those on screen, or opening the notebook pages as the
// operator does to see the rest.
enum class Reach { OnScreen, OpeningPages };

template <typename Widget> Widget *reach(QWidget *window, const QString &name, Reach how)
{
    if (how == Reach::OpeningPages)
        return find_named_or_null<Widget>(window, name);
    const auto widgets = window->findChildren<Widget *>();
    for (Widget *widget : widgets) {
        if (widget->isVisible() && widget->accessibleName() == name)
            return widget;
    }
    return nullptr;
}

// What a control shows, in the words the feeder uses; nothing for a control not reached.
std::optional<QString> shown_by(QWidget *window, const QString &name, Reach how)
{
    if (auto *box = reach<QCheckBox>(window, name, how))
        return box->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
    if (auto *combo = reach<QComboBox>(window, name, how))
        return combo->currentText();
    if (auto *entry = reach<QLineEdit>(window, name, how))
        return entry->text();
    if (auto *label = reach<QLabel>(window, name, how))
        return label->text();
    return std::nullopt;
}

} // namespace

int main(int argc, char **argv)
{
    const Options options = parse(argc, argv);
    XServer x_server(57);
    setenv("QT_QPA_PLATFORM", "xcb", 1);

    int master = -1, slave = -1;
    char slave_name[256] = {};
    if (openpty(&master, &slave, slave_name, nullptr, nullptr) != 0)
        return 2;
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    int start_pipe[2], report_pipe[2];
    if (pipe(start_pipe) != 0 || pipe(report_pipe) != 0)
        return 2;

    // The feeder is forked before any thread or Qt object exists.
    const pid_t feeder = fork();
    if (feeder == 0) {
        ::close(slave);
        char go = 0;
        if (::read(start_pipe[0], &go, 1) != 1)
            std::_Exit(0);
        Feeder(options.seed).run(master, options.rate, options.seconds, report_pipe[1]);
        // The pseudo-terminal hangs up when its last master descriptor closes, and a hang-up
        // discards what the window has not read yet: stay until the window is done.
        pause();
        std::_Exit(0);
    }
    ::close(master);
    ::close(start_pipe[0]);
    ::close(report_pipe[1]);

    PaintTimingApplication app(argc, argv);
    RecordingDialogs dialogs;
    lc::console::LightControllerApp window(std::make_unique<lc::link::SerialComm>(), dialogs);
    window.show();
    window.connect_port(QString::fromLocal8Bit(slave_name));
    ::close(slave); // the window has its own descriptor now
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!dialogs.boxes.isEmpty()) {
        std::fprintf(stderr, "connect failed: %s\n", qPrintable(dialogs.boxes.front().text));
        return 2;
    }

    // A 20 ms timer stands for the operator's input: its longest gap is how long a click would
    // wait. Finer would mostly measure the timer's own wake-ups.
    QElapsedTimer since_tick;
    qint64 worst_gap_ms = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { worst_gap_ms = qMax(worst_gap_ms, since_tick.restart()); });

    QByteArray report;
    qint64 last_byte_ns = 0, shown_ns = 0;
    double cpu_at_last_byte = 0;
    qint64 paints_at_last_byte = 0;
    double painting_at_last_byte = 0;
    QMap<QString, QString> expected;
    QTimer watch; // after the last byte: how soon the last value is on screen
    QObject::connect(&watch, &QTimer::timeout, [&] {
        bool all = true;
        for (auto it = expected.cbegin(); it != expected.cend() && all; ++it)
            all = shown_by(&window, it.key(), Reach::OnScreen).value_or(it.value()) == it.value();
        if (all || monotonic_ns() - last_byte_ns > 2'000'000'000LL) {
            shown_ns = all ? monotonic_ns() : 0;
            watch.stop();
            QCoreApplication::quit();
        }
    });
    QSocketNotifier from_feeder(report_pipe[0], QSocketNotifier::Read);
    QObject::connect(&from_feeder, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t n = ::read(report_pipe[0], buffer, sizeof buffer);
        if (n > 0)
            report.append(buffer, n);
        if (!report.endsWith("end\n"))
            return;
        from_feeder.setEnabled(false); // the pipe stays readable at its end
        cpu_at_last_byte = process_cpu_seconds();
        paints_at_last_byte = app.paints;
        painting_at_last_byte = app.painting_seconds;
        const QList<QByteArray> lines = report.split('\n');
        last_byte_ns = lines.front().split(' ').value(1).toLongLong();
        for (const QByteArray &line : lines.mid(1)) {
            const QList<QByteArray> pair = line.split('\t');
            if (pair.size() == 2)
                expected.insert(QString::fromUtf8(pair[0]), QString::fromUtf8(pair[1]));
        }
        watch.start(1);
    });

    const double cpu_start = process_cpu_seconds();
    app.paints = 0;
    app.painting_seconds = 0;
    const qint64 wall_start = monotonic_ns();
    since_tick.start();
    if (options.rate > 0) // idle is measured without the timer, which would be all there is to measure
        ticker.start(TICK_MS);
    write_all(start_pipe[1], "g", 1);
    app.exec();
    const double seconds = double(last_byte_ns - wall_start) / 1e9;
    // The last reply of an idle run is not part of the idle time.

    // The pages not open show what was reported meanwhile when the operator opens them, once the
    // values still paced have had the 100 ms the last value may take.
    QTimer::singleShot(100, &app, &QCoreApplication::quit);
    app.exec();
    QStringList wrong;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QString shown =
            shown_by(&window, it.key(), Reach::OpeningPages).value_or(QStringLiteral("(no control)"));
        if (shown != it.value())
            wrong << it.key() + QStringLiteral(": ") + shown + QStringLiteral(" instead of ") + it.value();
    }
    const double share = 100.0 * (cpu_at_last_byte - cpu_start) / seconds;
    std::printf(
        "%.0f bytes/s for %.1f s: tool %.2f %% of one core, longest stall %lld ms, last value on screen "
        "%s after its last byte; %s\n",
        options.rate, seconds, share, static_cast<long long>(qMax<qint64>(0, worst_gap_ms - TICK_MS)),
        shown_ns
            ? qPrintable(QString::number((shown_ns - last_byte_ns) / 1e6, 'f', 1) + QStringLiteral(" ms"))
            : "NEVER",
        wrong.isEmpty() ? "every control shows the last value sent"
                        : qPrintable(QStringLiteral("WRONG: ") + wrong.join(QStringLiteral("; "))));
    std::printf("window painted %.1f times a second, %.1f ms of processor time a second\n",
                double(paints_at_last_byte) / seconds, 1000.0 * painting_at_last_byte / seconds);
    std::fflush(stdout);
    kill(feeder, SIGTERM);
    waitpid(feeder, nullptr, 0);
    if (!wrong.isEmpty()) // what the window received last, to tell a lost reply from a wrong one
        std::printf("log ends with:\n%s\n", qPrintable(log_text(window).right(400)));
    std::fflush(stdout);
    x_server.stop();
    std::_Exit(wrong.isEmpty() && shown_ns ? 0 : 1);
}
