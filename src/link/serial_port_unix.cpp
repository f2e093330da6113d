#include "link/serial_port.h"

#include <QCollator>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace lc::link {

namespace {

constexpr qsizetype READ_CHUNK = 4096;
constexpr int WRITE_WAIT_MS = 1000; // a full output queue must drain this fast at any baud

QString system_reason(int error)
{
    return qt_error_string(error);
}

std::optional<speed_t> speed_of(int baud)
{
    static constexpr std::pair<int, speed_t> SPEEDS[] = {
        {1200, B1200},     {2400, B2400},       {4800, B4800},       {9600, B9600},
        {19200, B19200},   {38400, B38400},     {57600, B57600},     {115200, B115200},
        {230400, B230400}, {460800, B460800},   {500000, B500000},   {576000, B576000},
        {921600, B921600}, {1000000, B1000000}, {1500000, B1500000}, {2000000, B2000000},
    };
    for (const auto &[rate, speed] : SPEEDS) {
        if (rate == baud)
            return speed;
    }
    return std::nullopt;
}

// Device links of serial drivers that register ports whether or not a UART is there: the 8250
// driver lists ttyS0 to ttyS31 on most PCs. Such a port reports the type "unknown" (0).
bool phantom_uart(const QString &tty)
{
    QFile type(QStringLiteral("/sys/class/tty/%1/type").arg(tty));
    if (!type.open(QIODevice::ReadOnly))
        return false;
    return type.readAll().trimmed() == "0";
}

} // namespace

struct SerialPort::System
{
    int fd = -1;
    int wake_read = -1;
    int wake_write = -1;

    ~System()
    {
        for (const int open_fd : {fd, wake_read, wake_write}) {
            if (open_fd >= 0)
                ::close(open_fd);
        }
    }
};

SerialPort::SerialPort(std::unique_ptr<System> system) : _system(std::move(system)) {}

SerialPort::~SerialPort() = default;

QList<PortEntry> SerialPort::available()
{
    // A terminal with a device behind it: USB and ACM adapters, on-board UARTs; virtual consoles
    // and pseudo-terminals have none.
    QStringList names;
    const QDir ttys(QStringLiteral("/sys/class/tty"));
    const QStringList entries = ttys.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QString &tty : entries) {
        if (!QFile::exists(ttys.filePath(tty + QStringLiteral("/device"))))
            continue;
        if (phantom_uart(tty))
            continue;
        names << tty;
    }
    QCollator numbers;
    numbers.setNumericMode(true);
    std::sort(names.begin(), names.end(), numbers);
    QList<PortEntry> ports;
    for (const QString &name : std::as_const(names))
        ports.append({name, {}});
    return ports;
}

std::unique_ptr<SerialPort> SerialPort::open(const QString &name, int baud, QString &error)
{
    // A bare name is a device of /dev, as the port list gives it.
    const QString path = name.contains(u'/') ? name : QStringLiteral("/dev/") + name;
    const std::optional<speed_t> speed = speed_of(baud);
    if (!speed) {
        error = system_reason(EINVAL);
        return nullptr;
    }
    auto system = std::make_unique<System>();
    system->fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (system->fd < 0) {
        error = system_reason(errno);
        return nullptr;
    }
    // TIOCEXCL keeps other programs out, but not one with administrator rights; the lock also
    // keeps out every program that locks its ports, whoever runs it.
    if (::flock(system->fd, LOCK_EX | LOCK_NB) != 0) {
        error = system_reason(errno == EWOULDBLOCK ? EBUSY : errno);
        return nullptr;
    }
    ::ioctl(system->fd, TIOCEXCL);
    termios tio{};
    if (::tcgetattr(system->fd, &tio) != 0) {
        error = system_reason(errno);
        return nullptr;
    }
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~tcflag_t(CSIZE | CSTOPB | PARENB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
    // A read returns at once with what is there; the reader waits in poll() instead.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, *speed);
    ::cfsetospeed(&tio, *speed);
    if (::tcsetattr(system->fd, TCSANOW, &tio) != 0) {
        error = system_reason(errno);
        return nullptr;
    }
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = system_reason(errno);
        return nullptr;
    }
    system->wake_read = wake[0];
    system->wake_write = wake[1];
    return std::unique_ptr<SerialPort>(new SerialPort(std::move(system)));
}

SerialPort::Read SerialPort::read(int timeout_ms)
{
    pollfd waits[] = {{_system->fd, POLLIN, 0}, {_system->wake_read, POLLIN, 0}};
    const int ready = ::poll(waits, 2, timeout_ms);
    if (ready < 0)
        return errno == EINTR ? Read{} : Read{{}, system_reason(errno)};
    if (waits[1].revents & POLLIN) {
        char drained[64];
        while (::read(_system->wake_read, drained, sizeof drained) > 0) {
        }
        return {};
    }
    if (waits[0].revents == 0)
        return {};
    Read result;
    char chunk[READ_CHUNK];
    for (;;) {
        const ssize_t got = ::read(_system->fd, chunk, sizeof chunk);
        if (got > 0) {
            result.bytes.append(chunk, got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno != EAGAIN)
            result.failure = system_reason(errno);
        else if (result.bytes.isEmpty() && (waits[0].revents & (POLLHUP | POLLERR | POLLNVAL)))
            result.failure = system_reason(EIO); // hung up with nothing left to read
        return result;
    }
}

void SerialPort::wake()
{
    const char one = 1;
    [[maybe_unused]] const ssize_t written = ::write(_system->wake_write, &one, 1);
}

void SerialPort::pause(int ms)
{
    pollfd woken{_system->wake_read, POLLIN, 0};
    if (::poll(&woken, 1, ms) > 0) {
        char drained[64];
        while (::read(_system->wake_read, drained, sizeof drained) > 0) {
        }
        wake(); // the read that follows ends at once as well
    }
}

std::optional<QString> SerialPort::write(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(_system->fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote >= 0) {
            done += wrote;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN)
            return system_reason(errno);
        pollfd room{_system->fd, POLLOUT, 0};
        const int ready = ::poll(&room, 1, WRITE_WAIT_MS);
        if (ready == 0)
            return system_reason(ETIMEDOUT);
        if (ready < 0 && errno != EINTR)
            return system_reason(errno);
    }
    return std::nullopt;
}

void SerialPort::wait_written(int timeout_ms)
{
    QElapsedTimer waited;
    waited.start();
    int queued = 0;
    while (::ioctl(_system->fd, TIOCOUTQ, &queued) == 0 && queued > 0 && !waited.hasExpired(timeout_ms))
        ::usleep(1000);
}

} // namespace lc::link
