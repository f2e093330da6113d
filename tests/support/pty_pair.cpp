#include "pty_pair.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PtyPair::PtyPair()
{
    int slave = -1;
    char name[256] = {};
    if (openpty(&_master, &slave, name, nullptr, nullptr) != 0)
        return;
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    // The tool opens the slave by name; this descriptor is not needed by the test.
    ::close(slave);
    fcntl(_master, F_SETFL, fcntl(_master, F_GETFL) | O_NONBLOCK);
    // A program the test starts must not inherit the master: holding it, the program would never
    // see the hang-up when the test closes its end.
    fcntl(_master, F_SETFD, fcntl(_master, F_GETFD) | FD_CLOEXEC);
    _slave_path = QString::fromLocal8Bit(name);
}

PtyPair::~PtyPair()
{
    close_master();
}

void PtyPair::write(const QByteArray &bytes) const
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(_master, bytes.constData() + done, bytes.size() - done);
        if (n > 0)
            done += n;
        else
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

QByteArray PtyPair::read(int timeout_ms, int until) const
{
    QByteArray got;
    QDeadlineTimer deadline(timeout_ms);
    while (!deadline.hasExpired() && (until < 0 || got.size() < until)) {
        // The tool lives in this thread too: let its event loop run while we wait.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        pollfd fd{_master, POLLIN, 0};
        if (::poll(&fd, 1, 5) > 0 && (fd.revents & POLLIN)) {
            char buffer[4096];
            const ssize_t n = ::read(_master, buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, n);
        }
    }
    return got;
}

std::optional<termios> PtyPair::line_settings() const
{
    // On a pseudo-terminal's master the terminal calls act on the slave, so this is what the tool
    // set on its end.
    termios settings{};
    if (_master < 0 || tcgetattr(_master, &settings) != 0)
        return std::nullopt;
    return settings;
}

void PtyPair::close_master()
{
    if (_master >= 0)
        ::close(_master);
    _master = -1;
}
