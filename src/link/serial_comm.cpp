#include "link/serial_comm.h"

#include "link/link_texts.h"
#include "link/serial_port.h"
#include "link/wire_codec.h"

#include <QElapsedTimer>
#include <QMetaObject>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

namespace lc::link {

// The thread that reads one open port. What it hands over goes to the owner's thread through its
// event loop; once stopped, nothing more of it arrives, also not what it posted just before.
class SerialComm::Reader
{
public:
    Reader(SerialComm *owner, std::shared_ptr<SerialPort> port)
        : _shared(std::make_shared<Shared>()), _port(std::move(port))
    {
        _shared->owner = owner;
        std::promise<void> left;
        _left = left.get_future();
        _thread = std::thread(&Reader::run, _shared, _port, std::move(left));
    }

    ~Reader()
    {
        {
            const std::lock_guard lock(_shared->mutex);
            _shared->owner = nullptr;
        }
        _shared->stop = true;
        _port->wake();
        // A port whose driver hangs must not hang the window: the thread then ends on its own,
        // holding what it uses.
        if (_left.wait_for(std::chrono::milliseconds(READER_EXIT_MS)) == std::future_status::ready)
            _thread.join();
        else
            _thread.detach();
    }

    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    // A frame goes out: its answer is gathered as soon as the line falls quiet.
    void sending() { _shared->sent_ms = now_ms(); }

private:
    struct Shared
    {
        std::mutex mutex;
        SerialComm *owner = nullptr; // written on the owner's thread only, under the mutex
        std::atomic<bool> stop = false;
        std::atomic<qint64> sent_ms = -ANSWER_MS; // when the last frame went out
    };

    static qint64 now_ms()
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }

    // Runs `call` on the owner's thread, unless the reader has been stopped by then.
    template <typename Call> static void post(const std::shared_ptr<Shared> &shared, Call call)
    {
        const std::lock_guard lock(shared->mutex);
        if (!shared->owner)
            return;
        QMetaObject::invokeMethod(
            shared->owner,
            [shared, call = std::move(call)] {
                if (SerialComm *owner = shared->owner)
                    catching([owner, &call] { call(*owner); }, owner->_handler_failure)();
            },
            Qt::QueuedConnection);
    }

    static void run(std::shared_ptr<Shared> shared, std::shared_ptr<SerialPort> port, std::promise<void> left)
    {
        while (!shared->stop) {
            SerialPort::Read first = port->read(-1);
            if (shared->stop)
                break;
            if (first.failure) {
                post(shared, [reason = *first.failure](SerialComm &owner) { owner._lost(reason); });
                break;
            }
            if (first.bytes.isEmpty())
                continue;
            QByteArray gathered = std::move(first.bytes);
            std::optional<QString> failure;
            QElapsedTimer since_first;
            since_first.start();
            while (!shared->stop) {
                const qint64 left_ms = SerialPort::GATHER_MS - since_first.elapsed();
                if (left_ms <= 0)
                    break;
                const bool answer_awaited = now_ms() - shared->sent_ms < ANSWER_MS;
                if (!answer_awaited)
                    port->pause(int(left_ms));
                SerialPort::Read more =
                    port->read(answer_awaited ? int(std::min<qint64>(SerialPort::QUIET_MS, left_ms)) : 0);
                gathered += more.bytes;
                failure = more.failure;
                if (failure || more.bytes.isEmpty() || !answer_awaited)
                    break;
            }
            post(shared, [gathered](SerialComm &owner) { owner._take(gathered); });
            if (failure) {
                post(shared, [reason = *failure](SerialComm &owner) { owner._lost(reason); });
                break;
            }
        }
        left.set_value();
    }

    std::shared_ptr<Shared> _shared;
    std::shared_ptr<SerialPort> _port;
    std::future<void> _left;
    std::thread _thread;
};

SerialComm::SerialComm(QObject *parent) : QObject(parent) {}

SerialComm::~SerialComm()
{
    disconnect();
}

QList<PortEntry> SerialComm::list_ports() const
{
    return SerialPort::available();
}

ConnectResult SerialComm::connect(const QString &port, int baud)
{
    disconnect(); // never leave an earlier port open and still feeding the callback
    QString error;
    std::unique_ptr<SerialPort> opened = SerialPort::open(port, baud, error);
    if (!opened)
        return {false, error};
    _port = std::move(opened);
    _open = true;
    _name = port;
    _baud = baud;
    _failure.reset();
    _reader = std::make_unique<Reader>(this, _port);
    return {true, {}};
}

bool SerialComm::reopen()
{
    if (!_open || !_failure)
        return false;
    QString error;
    std::unique_ptr<SerialPort> opened = SerialPort::open(_name, _baud, error);
    if (!opened)
        return false;
    _port = std::move(opened);
    _failure.reset();
    _reader = std::make_unique<Reader>(this, _port);
    return true;
}

void SerialComm::disconnect()
{
    _stop_reader();
    _port.reset();
    _open = false;
    _failure.reset();
}

bool SerialComm::is_connected() const
{
    return _open;
}

bool SerialComm::send(const QString &cmd)
{
    if (!_open)
        return false;
    const QByteArray bytes = encode_tx(cmd);
    if (_failure)
        throw SendError(texts::PORT_GONE.arg(*_failure).toStdString());
    _reader->sending();
    if (const std::optional<QString> error = _port->write(bytes))
        throw SendError(texts::WRITE_FAILED.arg(*error).toStdString());
    return true;
}

void SerialComm::wait_written(int timeout_ms)
{
    if (_port && !_failure)
        _port->wait_written(timeout_ms);
}

void SerialComm::set_recv_callback(RecvCallback callback)
{
    recv_callback = std::move(callback);
}

void SerialComm::set_failure_callback(FailureCallback callback)
{
    _failure_callback = std::move(callback);
}

void SerialComm::_take(const QByteArray &bytes)
{
    if (recv_callback)
        recv_callback(decode_rx(bytes));
}

void SerialComm::_lost(const QString &reason)
{
    if (_failure)
        return;
    _failure = reason;
    // The reader has left; the port is closed at once, while the window keeps its connection
    // until the operator ends it.
    _stop_reader();
    _port.reset();
    if (_failure_callback)
        _failure_callback(reason);
}

void SerialComm::_stop_reader()
{
    _reader.reset();
}

} // namespace lc::link
