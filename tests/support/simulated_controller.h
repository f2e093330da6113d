#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// The controller simulator as a child process on its own pseudo-terminal, with the frames it
// receives logged to a file the test reads.
class SimulatedController
{
public:
    SimulatedController(const QStringList &options, int seed);
    ~SimulatedController();

    bool started() const { return !_port.isEmpty(); }
    QString port() const { return _port; }
    int seed() const { return _seed; }
    // Frames received since the last call, one per entry.
    QStringList new_frames();
    // Ends the simulator at once, as a controller that loses power: its port goes away.
    void kill();

private:
    QTemporaryDir _dir;
    QProcess _process;
    QString _port;
    int _seed;
    qint64 _read_offset = 0;
};
