// Start to window shown and closed again, against a yardstick: the tool (through the test launcher,
// which ends it with an exit request once its window is up and its event loop has turned once)
// and a one-label Qt Widgets program ended the same way, started in pairs on the same X display
// (Xvfb, started here when DISPLAY is not set). Prints the medians of wall time, processor time
// (user and system, all threads) and peak memory of each, and the tool's ratios.
// Goal: at most 1.3x the wall time, 2.0x the processor time and 1.8x the peak memory of the
// yardstick.
#include "child_run.h"
#include "x_server.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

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
    // The launcher ends the tool once its window is up; the yardstick ends the same way by itself.
    setenv("LIGHT_CONTROLLER_TEST_ACTION", "exit:0", 1);
    const QByteArray tool = bin.filePath(QStringLiteral("light_controller_test_launcher")).toLocal8Bit();
    const QByteArray yardstick = bin.filePath(QStringLiteral("startup_reference")).toLocal8Bit();
    constexpr int PAIRS = 15;
    run_child(tool); // fills the caches of both before anything counts
    run_child(yardstick);
    std::vector<double> wall[2], cpu[2], peak[2];
    for (int i = 0; i < PAIRS; ++i) {
        const ChildRun pair[2] = {run_child(tool), run_child(yardstick)};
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
    std::printf("tool / one-label        %5.2fx    %5.2fx     %5.2fx   "
                "(goal <= 1.3x wall, <= 2.0x processor, <= 1.8x memory)\n",
                median(wall[0]) / median(wall[1]), median(cpu[0]) / median(cpu[1]),
                median(peak[0]) / median(peak[1]));
    return 0;
}
