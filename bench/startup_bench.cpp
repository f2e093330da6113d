// Start to window shown: runs the real program until its window is up and its event loop has
// turned once (it then ends itself through an exit request), and reports the wall time per run.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString program = QDir(QCoreApplication::applicationDirPath())
                                .filePath(QStringLiteral("light_controller_test_launcher"));
    constexpr int RUNS = 20;
    std::vector<double> ms;
    for (int i = 0; i < RUNS; ++i) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LIGHT_CONTROLLER_TEST_ACTION"), QStringLiteral("exit:0"));
        process.setProcessEnvironment(env);
        QElapsedTimer timer;
        timer.start();
        process.start(program, {});
        process.waitForFinished(10000);
        ms.push_back(timer.nsecsElapsed() / 1e6);
        if (process.exitCode() != 0) {
            std::fprintf(stderr, "run %d ended with status %d\n", i, process.exitCode());
            return 1;
        }
    }
    std::sort(ms.begin(), ms.end());
    std::printf(
        "start to window shown and first loop turn, %d runs: min %.1f ms, median %.1f ms, max %.1f ms\n",
        RUNS, ms.front(), ms[RUNS / 2], ms.back());
    return 0;
}
