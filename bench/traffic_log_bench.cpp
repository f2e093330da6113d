// Traffic-log cost: RX lines appended through the log pane the way the receive path does, flushed
// into the view after every line (the worst case: each line pays its own scroll-range update),
// after 10 lines (about what one flush interval gathers at the link's full rate) and after 100 (a
// flood). Prints per-line p50/p99, the longest flush, the memory the log costs, one repaint at that
// length, the save (how long the window is held, how long until the file is written) and the
// memory left after clearing.
#include "console/app/frame_clock.h"
#include "console/log/log_pane.h"
#include "console/log/traffic_log.h"

#include "recording_dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using lc::console::LogPane;
using lc::console::TrafficLog;

static double rss_mib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong() / 1024.0;
    }
    return -1;
}

static double ms_since(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

static void run(int lines, int lines_per_flush)
{
    RecordingDialogs dialogs;
    lc::console::FrameClock clock;
    LogPane pane(dialogs, clock);
    pane.resize(600, 400);
    pane.show();
    auto *log = pane.findChild<TrafficLog *>();
    QCoreApplication::processEvents();
    const QString line = QStringLiteral("[RX] LA0100B0080C0255D0010\n");
    // Filled before the memory is first read: at ten million flushes the timings alone take 76 MiB.
    std::vector<double> per_line_us(size_t((lines + lines_per_flush - 1) / lines_per_flush));
    const double rss_before = rss_mib();
    double longest_flush_ms = 0;
    // The window paints once per flush whatever the log's length; that is measured on its own below.
    pane.setUpdatesEnabled(false);
    QElapsedTimer total;
    total.start();
    for (size_t flush = 0; flush < per_line_us.size(); ++flush) {
        QElapsedTimer turn;
        turn.start();
        for (int i = 0; i < lines_per_flush; ++i)
            pane._log(line);
        log->flush_pending(); // what the flush timer does
        // What the flush leaves to the event loop (the scroll area's queued reaction to the new
        // range), delivered as the loop would between two flushes; left to pile up, a million of
        // them would be measured as the log's memory.
        QCoreApplication::sendPostedEvents();
        const double ns = double(turn.nsecsElapsed());
        per_line_us[flush] = ns / 1000.0 / lines_per_flush;
        longest_flush_ms = std::max(longest_flush_ms, ns / 1e6);
    }
    const double seconds = total.nsecsElapsed() / 1e9;
    std::sort(per_line_us.begin(), per_line_us.end());
    const auto pct = [&](double p) { return per_line_us[size_t(p * double(per_line_us.size() - 1))]; };
    const double rss_full = rss_mib();
    pane.setUpdatesEnabled(true);

    log->viewport()->repaint(); // the glyphs' first drawing is not the log's cost
    QElapsedTimer paint;
    paint.start();
    constexpr int REPAINTS = 20;
    for (int n = 0; n < REPAINTS; ++n)
        log->viewport()->repaint();
    const double paint_ms = ms_since(paint) / REPAINTS;

    QTemporaryDir dir;
    dialogs.save_answer = dir.filePath(QStringLiteral("log.txt"));
    QElapsedTimer save;
    save.start();
    pane.save_log();
    const double save_held_ms = ms_since(save);
    while (log->line_count() == lines && dialogs.boxes.isEmpty())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double save_ms = ms_since(save);
    const bool saved_whole = QFileInfo(dialogs.save_answer).size() == qint64(line.size()) * lines - 1;

    pane.clear_log();
    const double rss_cleared = rss_mib();

    std::printf("%9d lines, %3d per flush: p50 %.3f us/line, p99 %.3f us/line, longest flush %.2f ms, "
                "total %.2f s, log memory %.1f MiB (%.1f B/line), process %.1f MiB, repaint %.2f ms, "
                "save holds the window %.1f ms, written in %.0f ms%s, left after clearing %.1f MiB\n",
                lines, lines_per_flush, pct(0.50), pct(0.99), longest_flush_ms, seconds,
                rss_full - rss_before, (rss_full - rss_before) * 1024 * 1024 / lines, rss_full, paint_ms,
                save_held_ms, save_ms, saved_whole ? "" : " (FILE INCOMPLETE)", rss_cleared - rss_before);
    std::fflush(stdout);
}

// Each configuration runs in a process of its own, so the memory figures do not share a heap.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3) {
        run(args[1].toInt(), args[2].toInt());
        return 0;
    }
    for (const char *lines : {"100000", "1000000", "10000000"}) {
        for (const char *per_flush : {"1", "10", "100"}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(args[0], {QString::fromLatin1(lines), QString::fromLatin1(per_flush)});
            child.waitForFinished(-1);
        }
    }
    return 0;
}
