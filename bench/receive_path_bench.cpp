// The whole receive path in the real window (RX log line, reassembly, dispatch, widget updates) at
// the link's physical limit: 115200 baud 8N1 carries 11 520 characters a second, about 550 replies
// of "LA0100B0080C0255D0010". Sixty seconds of that stream are fed in simulated time, one port read
// per event-loop turn, with the log's 50 ms flush run on the simulated clock. Prints the GUI
// thread's processor time as a share of the 60 s and checks that every reply reached the controls.
// Goal: at most 3 % of one core.
//
// A read every millisecond is the busiest a USB serial adapter gets (one read per USB frame);
// 16 ms is a common adapter default. The stream whose first channel alternates makes every reply
// change a control, which is both the costliest case and the one where each reply is counted.

#include "console/app/controller_session.h"
#include "console/app/frame_clock.h"
#include "console/app/light_controller_app.h"
#include "console/log/traffic_log.h"
#include "find_button.h"
#include "recording_dialogs.h"
#include "recording_link.h"
#include "window_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <cstdio>
#include <ctime>

using namespace lc::console;

namespace {

constexpr int STREAM_SECONDS = 60;
constexpr int CHARS_PER_SECOND = 115200 / 10; // 8N1: ten bits a character

double thread_cpu_seconds()
{
#if defined(CLOCK_THREAD_CPUTIME_ID)
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
#else
    return double(std::clock()) / CLOCKS_PER_SEC;
#endif
}

// Replies back to back; with alternate_ch1 the first channel takes 100 and 101 in turn, so every
// reply changes a control and can be counted where it lands.
QString reply_stream(bool alternate_ch1, qsizetype &replies)
{
    QString stream;
    stream.reserve(qsizetype(STREAM_SECONDS) * CHARS_PER_SECOND + 32);
    replies = 0;
    while (stream.size() < qsizetype(STREAM_SECONDS) * CHARS_PER_SECOND) {
        const bool odd = alternate_ch1 && replies % 2;
        stream += odd ? QStringLiteral("LA0101B0080C0255D0010") : QStringLiteral("LA0100B0080C0255D0010");
        ++replies;
    }
    return stream;
}

struct Result
{
    double cpu_seconds;
    double wall_seconds;
    qsizetype reads;
    qsizetype ch1_changes;
    bool final_values_shown;
    bool every_read_logged;
};

Result run(const QString &stream, int read_ms)
{
    auto fake = std::make_unique<RecordingLink>();
    fake->ports = {QStringLiteral("COM3")};
    RecordingLink *link = fake.get();
    RecordingDialogs dialogs;
    qint64 simulated_ms = 0; // the display's time: the reads' own
    LightControllerApp app(std::move(fake), dialogs, nullptr, [&] { return simulated_ms; });
    show_with_ports(app);
    find_button(&app, QStringLiteral("连接"))->click();
    link->sent.clear();
    find_button(&app, QStringLiteral("清空"))->click();
    auto *log = app.findChild<TrafficLog *>();
    QCoreApplication::processEvents();

    // Every reply reaches the state at once; the controls show the latest value at display rate.
    qsizetype ch1_changes = 0;
    QObject::connect(&session_of(app).state(), &lc::link::ControllerState::channel_changed,
                     [&](QChar func, int channel) { ch1_changes += func == u'L' && channel == 0; });

    qsizetype reads = 0;
    QElapsedTimer wall;
    wall.start();
    const double cpu_start = thread_cpu_seconds();
    // The fraction of a character a read leaves over is carried to the next, so the stream keeps
    // its exact rate and the cuts fall anywhere in a reply.
    FrameClock &clock = *app.findChild<FrameClock *>();
    for (qsizetype sent = 0, due = 0, next_frame_ms = FrameClock::FRAME_MS; sent < stream.size(); ++reads) {
        simulated_ms = (reads + 1) * read_ms;
        due += qsizetype(CHARS_PER_SECOND) * read_ms;
        const qsizetype length = qMin(due / 1000 - sent, stream.size() - sent);
        link->deliver(stream.mid(sent, length));
        sent += length;
        QCoreApplication::processEvents();
        if (simulated_ms >= next_frame_ms) { // the window's frame, on the simulated clock
            clock.tick();
            next_frame_ms += FrameClock::FRAME_MS;
        }
    }
    // The stream has stopped: what the controls and the log still hold shows.
    simulated_ms += 1000;
    clock.tick();
    QCoreApplication::processEvents();
    const double cpu = thread_cpu_seconds() - cpu_start;

    bool shown = true;
    const int last_ch1 = stream.endsWith(QStringLiteral("LA0101B0080C0255D0010")) ? 101 : 100;
    const int expected[] = {last_ch1, 80, 255, 10};
    for (int idx = 0; idx < 4; ++idx) {
        const QString ch = QStringLiteral("CH%1 ").arg(idx + 1);
        shown =
            shown && find_named<QSlider>(&app, ch + QStringLiteral("亮度"))->value() == expected[idx] &&
            find_named<QLabel>(&app, ch + QStringLiteral("亮度值"))->text() == QString::number(expected[idx]);
    }
    // One line per read.
    const bool logged = log->line_count() == reads && link->sent.isEmpty();
    return {cpu, wall.nsecsElapsed() / 1e9, reads, ch1_changes, shown, logged};
}

bool report(const char *name, bool alternate_ch1, int read_ms)
{
    qsizetype replies = 0;
    const QString stream = reply_stream(alternate_ch1, replies);
    const Result r = run(stream, read_ms);
    const double share = 100.0 * r.cpu_seconds / STREAM_SECONDS;
    // Each alternating reply changes the first channel's brightness in the state.
    const bool all_applied =
        r.final_values_shown && r.every_read_logged && (!alternate_ch1 || r.ch1_changes == replies);
    std::printf("%-24s %lld replies, %lld reads of %2d ms: GUI thread %.3f s processor (%.2f %% of one core, "
                "goal <= 3 %%), %.2f s wall; %s\n",
                name, static_cast<long long>(replies), static_cast<long long>(r.reads), read_ms,
                r.cpu_seconds, share, r.wall_seconds,
                all_applied ? "every reply applied" : "REPLIES MISSING");
    std::fflush(stdout);
    return all_applied && share <= 3.0;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    bool ok = report("same reply", false, 1);
    ok = report("same reply", false, 16) && ok;
    ok = report("CH1 alternating 100/101", true, 1) && ok;
    ok = report("CH1 alternating 100/101", true, 16) && ok;
    return ok ? 0 : 1;
}
