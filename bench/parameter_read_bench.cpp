// Reading every parameter of a controller: the simulator on a pseudo-terminal answers each frame
// 5 ms late, as a slow controller does, at 115200 baud. Prints the median, the fastest and the
// slowest of 15 reads and the values each read received. Goal: a read under 1 s.
#include "link/controller_link.h"
#include "link/parameter_transfer.h"
#include "link/serial_comm.h"
#include "simulated_controller.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace lc::link;

namespace {

constexpr int RUNS = 15;
constexpr int LATENCY_MS = 5;

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("LC_BIN_DIR"))
        qputenv("LC_BIN_DIR", QCoreApplication::applicationDirPath().toLocal8Bit());
    SimulatedController sim({QStringLiteral("--latency"), QString::number(LATENCY_MS)}, 1);
    ControllerLink link(std::make_unique<SerialComm>());
    if (!sim.started() || !link.open(sim.port(), 115200).ok) {
        std::fprintf(stderr, "no simulator\n");
        return 1;
    }
    ParameterTransfer transfer(
        link, [&link](const QString &frame) { return link.try_send(frame); },
        []() noexcept { std::abort(); });
    std::vector<double> times;
    int values = 0;
    for (int run = 0; run <= RUNS; ++run) {
        QEventLoop loop;
        QObject::connect(&transfer, &ParameterTransfer::read_finished, &loop, [&](const ReadReport &report) {
            values = report.values_read;
            loop.quit();
        });
        QElapsedTimer clock;
        clock.start();
        transfer.read_all();
        loop.exec();
        if (run > 0) // the first read fills the caches
            times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf(
        "read all (%d frames, %d values, latency %d ms): median %.0f ms, fastest %.0f ms, slowest %.0f ms\n",
        int(transfer.read_frames().size()), values, LATENCY_MS, times[times.size() / 2], times.front(),
        times.back());
    return 0;
}
