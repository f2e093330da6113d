// "light_controller_cli get all" against the controller simulator on a pseudo-terminal, wall time
// from fork to exit, process start included; "probe" (start plus one frame) beside it as the floor.
// Prints the median, the fastest and the slowest of 25 runs each, and the processor time.
// Goal: get all under 300 ms of wall time.
#include "child_run.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int RUNS = 25;

void measure(const char *name, const QByteArray &program, const QList<QByteArray> &arguments)
{
    run_child(program, arguments); // fills the caches before anything counts
    std::vector<double> wall, cpu;
    for (int i = 0; i < RUNS; ++i) {
        const ChildRun one = run_child(program, arguments);
        wall.push_back(one.wall_ms);
        cpu.push_back(one.cpu_ms);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("%-8s wall median %6.1f ms  fastest %6.1f ms  slowest %6.1f ms  processor median %5.1f ms\n",
                name, wall[RUNS / 2], wall.front(), wall.back(), cpu[RUNS / 2]);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QDir bin(QCoreApplication::applicationDirPath());
    QProcess sim;
    sim.start(bin.filePath(QStringLiteral("light_controller_sim")),
              {QStringLiteral("--seed"), QStringLiteral("1")});
    if (!sim.waitForStarted() || !sim.waitForReadyRead()) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }
    const QByteArray port = sim.readLine().trimmed();
    const QByteArray cli = bin.filePath(QStringLiteral("light_controller_cli")).toLocal8Bit();
    measure("get all", cli, {"--port", port, "get", "all"});
    measure("probe", cli, {"--port", port, "probe"});
    std::printf("(goal: get all under 300 ms)\n");
    sim.terminate();
    sim.waitForFinished();
    return 0;
}
