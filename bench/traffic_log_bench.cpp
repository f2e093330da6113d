// Traffic-log append cost: RX lines appended the way the receive path does, flushed after every
// line (the worst case: each line pays its own insertion and scroll), after 10 lines (about what
// one flush interval gathers at the link's full rate) and after 100 (a flood). Prints per-line
// p50/p99, the longest flush and the memory the log costs.
#include "console/traffic_log.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

using lc::console::TrafficLog;

static long rss_kib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

static void run(int lines, int lines_per_flush)
{
    TrafficLog log;
    log.resize(600, 300);
    log.show();
    QCoreApplication::processEvents();
    const long rss_before = rss_kib();
    const QString line = QStringLiteral("[RX] LA0100B0080C0255D0010\n");

    std::vector<double> per_line_us;
    per_line_us.reserve(lines / lines_per_flush + 1);
    double longest_turn_ms = 0;
    QElapsedTimer total;
    total.start();
    for (int done = 0; done < lines; done += lines_per_flush) {
        QElapsedTimer turn;
        turn.start();
        for (int i = 0; i < lines_per_flush; ++i)
            log.append_text(line);
        log.flush_pending(); // what the flush timer does
        const double ns = double(turn.nsecsElapsed());
        per_line_us.push_back(ns / 1000.0 / lines_per_flush);
        longest_turn_ms = std::max(longest_turn_ms, ns / 1e6);
    }
    const double seconds = total.nsecsElapsed() / 1e9;
    std::sort(per_line_us.begin(), per_line_us.end());
    const auto pct = [&](double p) { return per_line_us[size_t(p * (per_line_us.size() - 1))]; };
    std::printf("%8d lines, %4d per flush: p50 %.3f us/line, p99 %.3f us/line, longest flush %.2f ms, "
                "total %.2f s, log memory %.1f MiB\n",
                lines, lines_per_flush, pct(0.50), pct(0.99), longest_turn_ms, seconds,
                (rss_kib() - rss_before) / 1024.0);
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
    for (const char *lines : {"100000", "1000000"}) {
        for (const char *per_flush : {"1", "10", "100"}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(args[0], {QString::fromLatin1(lines), QString::fromLatin1(per_flush)});
            child.waitForFinished(-1);
        }
    }
    return 0;
}
