// "light_controller_cli get all" against the controller simulator on a pseudo-terminal, wall time
// from fork to exit, process start included; "probe" (start plus one frame) beside it as the floor.
// Prints the median, the fastest and the slowest of 25 runs each, and the processor time.
// Goal: get all under 300 ms of wall time.
#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int RUNS = 25;

struct Run
{
    double wall_ms;
    double cpu_ms;
};

Run run(const QByteArray &program, const QList<QByteArray> &arguments)
{
    std::vector<char *> argv{const_cast<char *>(program.constData())};
    for (const QByteArray &argument : arguments)
        argv.push_back(const_cast<char *>(argument.constData()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        execv(argv[0], argv.data());
        std::_Exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const double wall =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s ended with status %d\n", program.constData(), status);
        std::exit(1);
    }
    const double cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                       (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    return {wall, cpu};
}

void measure(const char *name, const QByteArray &program, const QList<QByteArray> &arguments)
{
    run(program, arguments); // fills the caches before anything counts
    std::vector<double> wall, cpu;
    for (int i = 0; i < RUNS; ++i) {
        const Run one = run(program, arguments);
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
