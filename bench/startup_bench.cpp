// Start to window shown and closed again, against a yardstick: the tool (through the test launcher,
// which ends it with an exit request once its window is up and its event loop has turned once)
// and a one-label Qt Widgets program ended the same way, started in pairs on the same X display
// (Xvfb, started here when DISPLAY is not set). Prints the medians of wall time, processor time
// (user and system, all threads) and peak memory of each, and the tool's ratios.
// Goal: at most 1.1x the wall time and 1.6x the processor time of the yardstick.
#include "x_server.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

namespace {

struct Run
{
    double wall_ms;
    double cpu_ms;
    double peak_mib;
};

Run run(const QString &program)
{
    const QByteArray path = program.toLocal8Bit();
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setenv("LIGHT_CONTROLLER_TEST_ACTION", "exit:0", 1);
        execl(path.constData(), path.constData(), nullptr);
        std::_Exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const double wall =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s ended with status %d\n", path.constData(), status);
        std::exit(1);
    }
    const double cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                       (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    return {wall, cpu, usage.ru_maxrss / 1024.0};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    XServer x_server(58);
    setenv("QT_QPA_PLATFORM", "xcb", 0);
    QCoreApplication app(argc, argv);
    const QDir bin(QCoreApplication::applicationDirPath());
    const QString tool = bin.filePath(QStringLiteral("light_controller_test_launcher"));
    const QString yardstick = bin.filePath(QStringLiteral("startup_reference"));
    constexpr int PAIRS = 15;
    run(tool); // fills the caches of both before anything counts
    run(yardstick);
    std::vector<double> wall[2], cpu[2], peak[2];
    for (int i = 0; i < PAIRS; ++i) {
        const Run pair[2] = {run(tool), run(yardstick)};
        for (int which = 0; which < 2; ++which) {
            wall[which].push_back(pair[which].wall_ms);
            cpu[which].push_back(pair[which].cpu_ms);
            peak[which].push_back(pair[which].peak_mib);
        }
    }
    std::printf("median of %d pairs     wall      processor  peak memory\n", PAIRS);
    const char *names[2] = {"tool", "one-label program"};
    for (int which = 0; which < 2; ++which)
        std::printf("%-22s %6.1f ms  %6.1f ms  %5.1f MiB\n", names[which], median(wall[which]),
                    median(cpu[which]), median(peak[which]));
    std::printf(
        "tool / one-label        %5.2fx    %5.2fx     %5.2fx   (goal <= 1.1x wall, <= 1.6x processor)\n",
        median(wall[0]) / median(wall[1]), median(cpu[0]) / median(cpu[1]),
        median(peak[0]) / median(peak[1]));
    return 0;
}
