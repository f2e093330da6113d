/*
 * Opens a pseudo-terminal master, derives the slave's name from it, then opens and configures the
 * slave. Failure to open, name or configure an end fills the error text and returns early.
 * Descriptors opened by then stay in the members until destruction.
 */
#include "light_controller_sim/pseudo_terminal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace lc::sim {

namespace {

QString last_error(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

bool make_raw(int fd)
{
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0)
        return false;
    ::cfmakeraw(&settings);
    // CLOCAL ignores modem status lines, and CREAD enables input.
    settings.c_cflag |= CLOCAL | CREAD;
    ::cfsetispeed(&settings, B115200);
    ::cfsetospeed(&settings, B115200);
    return ::tcsetattr(fd, TCSANOW, &settings) == 0;
}

} // namespace

PseudoTerminal::~PseudoTerminal()
{
    if (_slave >= 0)
        ::close(_slave);
    if (_master >= 0)
        ::close(_master);
}

bool PseudoTerminal::open(QString *error)
{
    // Without O_NOCTTY, a session leader lacking a controlling terminal could acquire this one.
    _master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (_master < 0 || ::grantpt(_master) != 0 || ::unlockpt(_master) != 0) {
        *error = last_error("posix_openpt");
        return false;
    }
    ::fcntl(_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(_master, F_SETFL, ::fcntl(_master, F_GETFL) | O_NONBLOCK);

    char name[128];
    if (::ptsname_r(_master, name, sizeof name) != 0) {
        *error = last_error("ptsname");
        return false;
    }
    _slave_path = QString::fromLocal8Bit(name);
    _slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    // make_raw leaves errno from its failing termios call, so one message serves both failures.
    if (_slave < 0 || !make_raw(_slave)) {
        *error = last_error(name);
        return false;
    }
    return true;
}

} // namespace lc::sim
