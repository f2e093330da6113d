#pragma once

#include <QString>

namespace lc::sim {

// The controller's end of a pseudo-terminal pair. The slave is kept open here as well: when the
// last other holder of the slave closes it, reads on the master fail with EIO (and polls report
// a hang-up) until someone opens it again, which would spin the event loop between clients.
class PseudoTerminal
{
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    // Raw mode at 115200 8N1, so the line discipline neither echoes nor turns CR into LF.
    bool open(QString *error);

    int master() const { return _master; } // non-blocking
    QString slave_path() const { return _slave_path; }

private:
    int _master = -1;
    int _slave = -1;
    QString _slave_path;
};

} // namespace lc::sim
