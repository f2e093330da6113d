/*
 * Starts the simulator, learns its port from the first line it prints, then follows the frame log
 * it writes into the temporary directory. A start that fails or prints nothing in time leaves the
 * port empty, which is what started() reports.
 */
#include "simulated_controller.h"

#include <QDir>
#include <QFile>

SimulatedController::SimulatedController(const QStringList &options, int seed) : _seed(seed)
{
    const QString program =
        QDir(qEnvironmentVariable("LC_BIN_DIR")).filePath(QStringLiteral("light_controller_sim"));
    _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _process.start(program, options + QStringList{QStringLiteral("--seed"), QString::number(seed),
                                                  QStringLiteral("--frames"),
                                                  _dir.filePath(QStringLiteral("frames"))});
    if (!_process.waitForStarted(5000))
        return;
    // Each pass may wait 5 s. The loop ends on a whole line, or when a wait times out or the
    // process ends.
    while (!_process.canReadLine() && _process.waitForReadyRead(5000)) {
    }
    _port = QString::fromLocal8Bit(_process.readLine().trimmed());
}

SimulatedController::~SimulatedController()
{
    _process.terminate();
    if (!_process.waitForFinished(3000))
        _process.kill();
}

QStringList SimulatedController::new_frames()
{
    QFile file(_dir.filePath(QStringLiteral("frames")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    file.seek(_read_offset);
    QByteArray text = file.readAll();
    // Without a newline lastIndexOf gives -1, so nothing is consumed; "ab\ncd" consumes 3 bytes.
    const qsizetype complete = text.lastIndexOf('\n') + 1; // a line still being written waits
    text.truncate(complete);
    _read_offset += complete;
    QStringList frames = QString::fromLatin1(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return frames;
}

void SimulatedController::kill()
{
    _process.kill();
    _process.waitForFinished(3000);
}
