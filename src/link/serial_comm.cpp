#include "link/serial_comm.h"

#include "link/link_texts.h"
#include "link/port_name.h"
#include "link/wire_codec.h"

#include <QMetaEnum>
#include <QSerialPortInfo>

namespace lc::link {

SerialComm::SerialComm(QObject *parent) : QObject(parent)
{
    _gather.setInterval(GATHER_MS);
    // The handler-failure report is the one set when the timer fires, not when it was made.
    QObject::connect(&_gather, &QTimer::timeout, this,
                     [this] { catching([this] { _on_gathered(); }, _handler_failure)(); });
}

SerialComm::~SerialComm()
{
    disconnect();
}

QStringList SerialComm::list_ports() const
{
    QStringList names;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports)
        names << info.portName();
    return names;
}

ConnectResult SerialComm::connect(const QString &port, int baud)
{
    disconnect(); // never leave an earlier port open and still feeding the callback
    auto *opened = new QSerialPort(this);
#ifdef Q_OS_WIN
    opened->setPortName(windows_device_path(port));
#else
    opened->setPortName(port);
#endif
    opened->setBaudRate(baud);
    opened->setDataBits(QSerialPort::Data8);
    opened->setParity(QSerialPort::NoParity);
    opened->setStopBits(QSerialPort::OneStop);
    opened->setFlowControl(QSerialPort::NoFlowControl);
    if (!opened->open(QIODevice::ReadWrite)) {
        ConnectResult result{false, opened->errorString()};
        delete opened;
        return result;
    }
    ser = opened;
    _failure.reset();
    // QSerialPort reads into its buffer whenever its notifier fires; resting the notifier while
    // gathering leaves the bytes in the system's buffer until the next read every GATHER_MS.
    _read_notifier = nullptr;
    for (QSocketNotifier *notifier : ser->findChildren<QSocketNotifier *>()) {
        if (notifier->type() == QSocketNotifier::Read)
            _read_notifier = notifier;
    }
    QObject::connect(ser, &QSerialPort::readyRead, this,
                     catching([this] { _start_gathering(); }, _handler_failure));
    QObject::connect(
        ser, &QSerialPort::errorOccurred, this,
        catching([this](QSerialPort::SerialPortError error) { _on_error(error); }, _handler_failure));
    return {true, {}};
}

void SerialComm::disconnect()
{
    if (!ser)
        return;
    QSerialPort *closing = ser;
    ser = nullptr;
    _gather.stop();
    _failure.reset();
    QObject::disconnect(closing, nullptr, this, nullptr);
    closing->close();
    closing->deleteLater();
}

bool SerialComm::is_connected() const
{
    return ser && (_failure || ser->isOpen());
}

bool SerialComm::send(const QString &cmd)
{
    if (!is_connected())
        return false;
    const QByteArray bytes = encode_tx(cmd);
    if (_failure)
        throw SendError(texts::PORT_GONE.arg(*_failure).toStdString());
    if (ser->write(bytes) != bytes.size())
        throw SendError(texts::WRITE_FAILED.arg(ser->errorString()).toStdString());
    return true;
}

void SerialComm::wait_written(int timeout_ms)
{
    while (ser && !_failure && ser->isOpen() && ser->bytesToWrite() > 0 &&
           ser->waitForBytesWritten(timeout_ms)) {
    }
}

void SerialComm::set_recv_callback(RecvCallback callback)
{
    recv_callback = std::move(callback);
}

void SerialComm::set_failure_callback(FailureCallback callback)
{
    _failure_callback = std::move(callback);
}

void SerialComm::_start_gathering()
{
    if (_gather.isActive())
        return;
    if (_read_notifier)
        _read_notifier->setEnabled(false);
    _gather.start();
}

void SerialComm::_on_gathered()
{
    QByteArray bytes;
    bool quiet = true;
    if (ser && !_failure && _read_notifier) {
        // Pull what the system holds into the port's buffer. While more keeps coming one byte
        // stays there, as the port switches its notifier back on whenever that buffer runs empty;
        // the read that finds nothing new takes it.
        quiet = !ser->waitForReadyRead(0);
        if (!ser || _failure) // the port failed while it was asked
            return;
        bytes = quiet ? ser->readAll() : ser->read(ser->bytesAvailable() - 1);
    } else if (ser && !_failure) {
        bytes = ser->readAll();
        quiet = bytes.isEmpty();
    }
    if (quiet) {
        // The next byte wakes the window again.
        _gather.stop();
        if (_read_notifier)
            _read_notifier->setEnabled(true);
    }
    if (!bytes.isEmpty() && recv_callback)
        recv_callback(decode_rx(bytes));
}

void SerialComm::_on_error(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError || !ser || _failure)
        return;
    _failure = QStringLiteral("%1 (%2)").arg(
        ser->errorString(),
        QString::fromLatin1(QMetaEnum::fromType<QSerialPort::SerialPortError>().valueToKey(error)));
    // Qt keeps emitting ReadError/ResourceError without end on a port whose device went away,
    // so the port is closed at once; the handle stays so the window keeps its connected state.
    QObject::disconnect(ser, nullptr, this, nullptr);
    ser->close();
    if (_failure_callback)
        _failure_callback(*_failure);
}

} // namespace lc::link
